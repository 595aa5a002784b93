/*
 * Builds the Translator tab: a framed TilePageView with its scroll bar, the two page lines, and
 * two rows of buttons wired to a PageTranslator that attach creates. Until attach runs, every
 * button handler finds no translator and returns. The translator's signals drive the view's
 * repaint, the scroll range, the lines and the scroll to a tile. Dictionary changes wait in
 * m_words, m_characters and m_dictionariesChanged until the translator is idle. The tile area is
 * placed either by placeArea or by a host through placeTileArea, as m_areaPlacedByHost chooses,
 * and the controls panel always follows under the frame.
 */
#include "translator/ui/TranslatorTab.h"

#include "platform/Clipboard.h"
#include "platform/Database.h"
#include "platform/ui/TwipsLayout.h"
#include "translator/LazyWordIndex.h"
#include "translator/ui/PageLines.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TileScroll.h"
#include "translator/ui/TranslatorTabControls.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace translator {

namespace {

// Creates a button owned by parent and gives it an object name, so each control can be looked up
// by name.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TranslatorTab::TranslatorTab(platform::Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Controls>())
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("translatorTab"));
    m_ui->OuterPict = new QFrame(this);
    m_ui->OuterPict->setObjectName(QStringLiteral("OuterPict"));
    m_ui->OuterPict->setFrameShape(QFrame::Box);
    m_ui->innerpict = new TilePageView(m_ui->OuterPict);
    m_ui->innerpict->setObjectName(QStringLiteral("innerpict"));
    // The view starts inside the frame's border. followScrollBar later moves it up and down as the
    // bar's value changes.
    m_ui->innerpict->move(m_ui->OuterPict->frameWidth(), m_ui->OuterPict->frameWidth());
    m_ui->VBar = new QScrollBar(Qt::Vertical, this);
    m_ui->VBar->setObjectName(QStringLiteral("VBar"));
    // The bar's width is fixed in twips and converted for this screen. It stays hidden until a
    // layout finds that the page outgrows the frame.
    m_ui->VBar->resize(platform::twipsToPixels(this, 255), m_ui->VBar->height());
    m_ui->VBar->hide();
    followScrollBar(m_ui->VBar, m_ui->OuterPict, m_ui->innerpict);
    // The tab watches the frame's resizes and moves so that it can regroup the tiles and re-place
    // the controls (see eventFilter).
    m_ui->OuterPict->installEventFilter(this);

    m_controls = new QWidget(this);
    m_ui->Txtpinyin = makePageLine("Txtpinyin", m_controls);
    m_ui->Txtpinyin->setPlaceholderText(QStringLiteral("pinyin"));
    m_ui->TxtTranslPage = makePageLine("TxtTranslPage", m_controls);
    m_ui->TxtTranslPage->setPlaceholderText(QStringLiteral("translation"));
    m_ui->BtnSpeakStop = button(QStringLiteral("Stop"), "BtnSpeakStop", m_controls);
    m_ui->BtnBackward = button(QStringLiteral("<---"), "BtnBackward", m_controls);
    m_ui->BtnBackward->setToolTip(QStringLiteral("Backward"));
    m_ui->CmdStartManual = button(QStringLiteral("Start"), "CmdStartManual", m_controls);
    m_ui->BtnForward = button(QStringLiteral("--->"), "BtnForward", m_controls);
    m_ui->BtnForward->setToolTip(QStringLiteral("Forward"));
    m_ui->CmdBuild = button(QStringLiteral("Paste page"), "CmdBuild", m_controls);
    m_ui->CmdSpeakTrans = button(QStringLiteral("Speak with translation, automatic"), "CmdSpeakTrans", m_controls);
    m_ui->CmdSpeakAll = button(QStringLiteral("Speak all -no translation, automatic"), "CmdSpeakAll", m_controls);
    m_ui->Command23 = button(QStringLiteral("Save"), "Command23", m_controls);

    auto* lines = new QHBoxLayout;
    lines->addWidget(m_ui->Txtpinyin, 1);
    lines->addWidget(m_ui->TxtTranslPage, 2);
    // Two rows of buttons: the window is too narrow for all on one.
    auto* reading = new QHBoxLayout;
    for (QPushButton* b : {m_ui->BtnSpeakStop, m_ui->BtnBackward, m_ui->CmdStartManual, m_ui->BtnForward})
        reading->addWidget(b);
    reading->addSpacing(12);
    reading->addWidget(m_ui->CmdBuild);
    reading->addWidget(m_ui->Command23);
    reading->addStretch();
    auto* automatic = new QHBoxLayout;
    automatic->addWidget(m_ui->CmdSpeakTrans);
    automatic->addWidget(m_ui->CmdSpeakAll);
    automatic->addStretch();
    auto* column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(2);
    column->addLayout(lines);
    column->addLayout(reading);
    column->addLayout(automatic);

    // There is no page until attach, so the view paints only its background and ignores presses.
    m_ui->innerpict->setPage(nullptr);
    connect(m_ui->innerpict, &TilePageView::tileClicked, this, [this](int index) {
        if (m_translator)
            m_translator->clickTile(index);
    });
    connect(m_ui->CmdBuild, &QPushButton::clicked, this, &TranslatorTab::paste);
    // step wraps a PageTranslator member so that each button calls it only when a translator
    // exists; the bool it returns is dropped.
    auto step = [this](bool (PageTranslator::*action)()) {
        return [this, action] {
            if (m_translator)
                (m_translator.get()->*action)();
        };
    };
    connect(m_ui->CmdStartManual, &QPushButton::clicked, this, step(&PageTranslator::start));
    connect(m_ui->BtnForward, &QPushButton::clicked, this, step(&PageTranslator::forward));
    connect(m_ui->BtnBackward, &QPushButton::clicked, this, step(&PageTranslator::backward));
    connect(m_ui->CmdSpeakTrans, &QPushButton::clicked, this, step(&PageTranslator::speakWithTranslation));
    connect(m_ui->CmdSpeakAll, &QPushButton::clicked, this, step(&PageTranslator::speakAll));
    connect(m_ui->BtnSpeakStop, &QPushButton::clicked, this, [this] {
        if (m_translator)
            m_translator->stop();
    });
    // Save reaches the host only when the translator returns a non-empty message.
    connect(m_ui->Command23, &QPushButton::clicked, this, [this] {
        if (!m_translator)
            return;
        const SaveResult result = m_translator->save();
        if (!result.message.isEmpty())
            emit message(result.message);
    });
    // Speak all's marking stops once its button loses the focus.
    m_ui->CmdSpeakAll->installEventFilter(this);
}

TranslatorTab::~TranslatorTab()
{
    // The view reads the translator's page; let it go first.
    m_ui->innerpict->setPage(nullptr);
}

void TranslatorTab::attach(platform::SpeechEngine& voice, const platform::Database* words,
                           const platform::Database* characters, const platform::Database* lists)
{
    // The view lets go of the old page before the old translator is destroyed, since it holds a
    // plain pointer into it.
    m_ui->innerpict->setPage(nullptr);
    m_translator.reset();
    m_words = words;
    m_characters = characters;
    m_dictionariesChanged = false;
    // The new index is made before the translator, which only receives a plain pointer to it, so
    // m_index keeps it alive. The pending flag is cleared because these databases are now the ones
    // in use.
    m_index = std::make_unique<LazyWordIndex>(words, characters);
    m_translator = std::make_unique<PageTranslator>(TranslatorVariant::translatorTab(), voice,
                                                    TranslatorData{nullptr, words, characters, lists, m_index.get()});
    // Settings made before attach were kept in members and are handed on here, so their order
    // relative to attach does not matter.
    m_translator->setSimplified(m_simplified);
    m_translator->setSpeakFlags(m_speakFlags);
    m_translator->setListTable(m_listTable);
    PageTranslator* t = m_translator.get();
    m_ui->innerpict->setPage(&t->page());
    // A new page changes the view's height, so the scroll range is recomputed. A host that places
    // the area is told, so that it can show or hide the bar.
    connect(t, &PageTranslator::pageChanged, this, [this] {
        m_ui->innerpict->pageChanged();
        SetTileScrollRange();
        if (m_areaPlacedByHost)
            emit tileAreaChanged();
    });
    connect(t, &PageTranslator::marksChanged, m_ui->innerpict, &TilePageView::marksChanged);
    connect(t, &PageTranslator::linesChanged, this, &TranslatorTab::showLines);
    connect(t, &PageTranslator::scrollToTile, this, &TranslatorTab::scrollToTile);
    // Dictionaries that arrived during a step are taken as soon as the translator stops being
    // busy.
    connect(t, &PageTranslator::busyChanged, this, [this](bool busy) {
        if (!busy)
            takeDictionaries();
    });
    // Sets the range once for the empty page.
    SetTileScrollRange();
}

void TranslatorTab::setDictionaries(const platform::Database* words, const platform::Database* characters)
{
    m_words = words;
    m_characters = characters;
    m_dictionariesChanged = true;
    // The change is applied now if the translator is idle; otherwise it stays pending for the
    // busyChanged handler.
    takeDictionaries();
}

void TranslatorTab::takeDictionaries()
{
    // Nothing happens without a pending change or a translator, and nothing happens while a step
    // runs.
    if (!m_dictionariesChanged || !m_translator || m_translator->isBusy())
        return;
    // The old index goes only once the translator no longer reads it.
    if (auto index = m_translator->useDictionaries(m_words, m_characters)) {
        // useDictionaries hands back the new index only when it succeeds. When it hands back none,
        // the flag stays set and a later call tries again.
        m_index = std::move(index);
        m_dictionariesChanged = false;
    }
}

void TranslatorTab::setSimplified(bool simplified)
{
    // Kept even without a translator, so that attach can apply it.
    m_simplified = simplified;
    if (m_translator)
        m_translator->setSimplified(simplified);
}

void TranslatorTab::setSpeakFlags(int flags)
{
    m_speakFlags = flags;
    if (m_translator)
        m_translator->setSpeakFlags(flags);
}

void TranslatorTab::setListTable(const QString& table)
{
    m_listTable = table;
    if (m_translator)
        m_translator->setListTable(table);
}

void TranslatorTab::setColors(const QColor& back, const QColor& fore)
{
    m_ui->innerpict->setColors(back, fore);
}

void TranslatorTab::setChineseFamily(const QString& family)
{
    m_ui->innerpict->setChineseFamily(family);
}

void TranslatorTab::paste()
{
    // A second paste while one runs is ignored.
    if (!m_translator || m_pasting)
        return;
    // m_pasting turns away a nested paste while this one runs.
    m_pasting = true;
    // The clipboard read is capped at the page's tile limit. Without a clipboard watcher, an empty
    // rich text is pasted.
    const PasteResult result = m_translator->pasteClipboard(m_clipboard ? m_clipboard->richText(TilePage::kMaxTiles)
                                                                        : platform::ClipboardRichText());
    m_pasting = false;
    if (result.truncated)
        emit message(PageTranslator::cutMessage());
}

void TranslatorTab::showLines()
{
    // Connected only in attach, so m_translator is set whenever this runs.
    showPageLines(*m_translator, m_ui->Txtpinyin, m_ui->TxtTranslPage);
}

void TranslatorTab::scrollToTile(int index)
{
    translator::scrollToTile(m_ui->VBar, m_ui->innerpict, index);
}

TranslatorTab::TileAreaSize TranslatorTab::tileAreaSize() const
{
    // All values are in pixels, read straight from the widgets.
    return {m_ui->OuterPict->height(), m_ui->OuterPict->frameWidth(), m_ui->innerpict->height(), m_ui->VBar->width()};
}

void TranslatorTab::placeTileArea(const QRect& frame, const std::optional<QRect>& bar)
{
    // The bar's visibility follows the host's choice, not the page height. The range is then
    // recomputed for the new frame height.
    m_ui->OuterPict->setGeometry(frame);
    if (bar) {
        m_ui->VBar->setGeometry(*bar);
        m_ui->VBar->show();
    } else {
        m_ui->VBar->hide();
    }
    SetTileScrollRange();
}

void TranslatorTab::SetTileScrollRange()
{
    // When the tab places the area itself and the need for the bar no longer matches its
    // visibility, the area is laid out again so the bar appears or disappears. A host learns of
    // the change through tileAreaChanged instead.
    const bool needed = setScrollRange(m_ui->VBar, m_ui->OuterPict, m_ui->innerpict);
    if (!m_areaPlacedByHost && needed != m_ui->VBar->isVisibleTo(this))
        placeArea();
}

void TranslatorTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An area placed by a host is left alone here; the controls always follow the frame.
    if (!m_areaPlacedByHost)
        placeArea();
    placeControls();
}

void TranslatorTab::placeArea()
{
    // Left 50, top 8; the frame leaves room under it for the controls.
    const int margin = platform::twipsToPixels(this, 50);
    // The frame takes what is left after the top offset and the controls' preferred height plus a
    // margin. For example, a 400-pixel tab with 80-pixel controls and a 3-pixel margin gives 400 -
    // 8 - 83 = 309.
    const int below = m_controls->sizeHint().height() + margin;
    const int height = std::max(1, this->height() - 8 - below);
    int width = std::max(1, this->width() - 2 * margin);
    // The bar is needed when the page is taller than the frame's inside. Its width then comes off
    // the frame, and the bar stands at the frame's right edge with the same height.
    const bool needed = m_ui->innerpict->height() > height - 2 * m_ui->OuterPict->frameWidth();
    if (needed) {
        width -= m_ui->VBar->width();
        m_ui->VBar->setGeometry(margin + width, 8, m_ui->VBar->width(), height);
    }
    m_ui->VBar->setVisible(needed);
    m_ui->OuterPict->setGeometry(margin, 8, width, height);
}

void TranslatorTab::placeControls()
{
    const int margin = platform::twipsToPixels(this, 50);
    // The controls start just below the frame and fill the rest of the tab.
    const int top = m_ui->OuterPict->geometry().bottom() + 1;
    m_controls->setGeometry(margin, top, std::max(1, width() - 2 * margin), std::max(0, height() - top));
}

bool TranslatorTab::eventFilter(QObject* watched, QEvent* event)
{
    // Any resize or move of the frame, whether by the tab or by a host, regroups the tiles to the
    // frame's inner width and re-places the controls. Only a resize changes the frame's height,
    // and so the range.
    if (watched == m_ui->OuterPict && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        m_ui->innerpict->setPageWidth(m_ui->OuterPict->width() - 2 * m_ui->OuterPict->frameWidth());
        if (event->type() == QEvent::Resize)
            SetTileScrollRange();
        placeControls();
    } else if (watched == m_ui->CmdSpeakAll && event->type() == QEvent::FocusOut && m_translator) {
        // Leaving speak-all mode does not consume the focus event; it still goes on.
        m_translator->leaveSpeakAllMode();
    }
    // The base result is returned, so the watched widgets still receive every event.
    return QWidget::eventFilter(watched, event);
}

} // namespace translator
