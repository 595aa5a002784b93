#include "translator/ui/TranslatorTab.h"

#include "platform/Clipboard.h"
#include "platform/ClipboardBackend.h"
#include "platform/Database.h"
#include "platform/ui/TwipsLayout.h"
#include "translator/WordIndex.h"
#include "translator/ui/PageLines.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TileScroll.h"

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

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TranslatorTab::TranslatorTab(std::unique_ptr<platform::ClipboardBackend> clipboard, QWidget* parent)
    : QWidget(parent)
    , m_clipboard(std::make_unique<platform::Clipboard>(std::move(clipboard)))
{
    OuterPict = new QFrame(this);
    OuterPict->setObjectName(QStringLiteral("OuterPict"));
    OuterPict->setFrameShape(QFrame::Box);
    innerpict = new TilePageView(OuterPict);
    innerpict->setObjectName(QStringLiteral("innerpict"));
    innerpict->move(OuterPict->frameWidth(), OuterPict->frameWidth());
    VBar = new QScrollBar(Qt::Vertical, this);
    VBar->setObjectName(QStringLiteral("VBar"));
    VBar->resize(platform::twipsToPixels(this, 255), VBar->height());
    VBar->hide();
    followScrollBar(VBar, OuterPict, innerpict);
    OuterPict->installEventFilter(this);

    m_controls = new QWidget(this);
    Txtpinyin = makePageLine("Txtpinyin", m_controls);
    Txtpinyin->setPlaceholderText(QStringLiteral("pinyin"));
    TxtTranslPage = makePageLine("TxtTranslPage", m_controls);
    TxtTranslPage->setPlaceholderText(QStringLiteral("translation"));
    BtnSpeakStop = button(QStringLiteral("Stop"), "BtnSpeakStop", m_controls);
    BtnBackward = button(QStringLiteral("<---"), "BtnBackward", m_controls);
    BtnBackward->setToolTip(QStringLiteral("Backward"));
    CmdStartManual = button(QStringLiteral("Start"), "CmdStartManual", m_controls);
    BtnForward = button(QStringLiteral("--->"), "BtnForward", m_controls);
    BtnForward->setToolTip(QStringLiteral("Forward"));
    CmdBuild = button(QStringLiteral("Paste page"), "CmdBuild", m_controls);
    CmdSpeakTrans = button(QStringLiteral("Speak with translation, automatic"), "CmdSpeakTrans", m_controls);
    CmdSpeakAll = button(QStringLiteral("Speak all -no translation, automatic"), "CmdSpeakAll", m_controls);
    Command23 = button(QStringLiteral("Save"), "Command23", m_controls);

    auto* lines = new QHBoxLayout;
    lines->addWidget(Txtpinyin, 1);
    lines->addWidget(TxtTranslPage, 2);
    // Two rows of buttons: the window is too narrow for all on one.
    auto* reading = new QHBoxLayout;
    for (QPushButton* b : {BtnSpeakStop, BtnBackward, CmdStartManual, BtnForward})
        reading->addWidget(b);
    reading->addSpacing(12);
    reading->addWidget(CmdBuild);
    reading->addWidget(Command23);
    reading->addStretch();
    auto* automatic = new QHBoxLayout;
    automatic->addWidget(CmdSpeakTrans);
    automatic->addWidget(CmdSpeakAll);
    automatic->addStretch();
    auto* column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(2);
    column->addLayout(lines);
    column->addLayout(reading);
    column->addLayout(automatic);

    innerpict->setPage(nullptr);
    connect(innerpict, &TilePageView::tileClicked, this, [this](int index) {
        if (m_translator)
            m_translator->clickTile(index);
    });
    connect(CmdBuild, &QPushButton::clicked, this, &TranslatorTab::paste);
    auto step = [this](bool (PageTranslator::*action)()) {
        return [this, action] {
            if (m_translator)
                (m_translator.get()->*action)();
        };
    };
    connect(CmdStartManual, &QPushButton::clicked, this, step(&PageTranslator::start));
    connect(BtnForward, &QPushButton::clicked, this, step(&PageTranslator::forward));
    connect(BtnBackward, &QPushButton::clicked, this, step(&PageTranslator::backward));
    connect(CmdSpeakTrans, &QPushButton::clicked, this, step(&PageTranslator::speakWithTranslation));
    connect(CmdSpeakAll, &QPushButton::clicked, this, step(&PageTranslator::speakAll));
    connect(BtnSpeakStop, &QPushButton::clicked, this, [this] {
        if (m_translator)
            m_translator->stop();
    });
    connect(Command23, &QPushButton::clicked, this, [this] {
        if (!m_translator)
            return;
        const SaveResult result = m_translator->save();
        if (!result.message.isEmpty())
            emit message(result.message);
    });
    // Speak all's marking stops once its button loses the focus.
    CmdSpeakAll->installEventFilter(this);
}

TranslatorTab::~TranslatorTab()
{
    // The view reads the translator's page; let it go first.
    innerpict->setPage(nullptr);
}

void TranslatorTab::attach(platform::SpeechEngine& voice, const platform::Database* words,
                           const platform::Database* characters, const platform::Database* lists)
{
    innerpict->setPage(nullptr);
    m_translator.reset();
    m_index = std::make_unique<WordIndex>(words ? WordIndex::build(*words) : WordIndex());
    m_translator = std::make_unique<PageTranslator>(TranslatorVariant::translatorTab(), voice,
                                                    TranslatorData{m_index.get(), words, characters, lists});
    m_translator->setSimplified(m_simplified);
    m_translator->setListTable(m_listTable);
    PageTranslator* t = m_translator.get();
    innerpict->setPage(&t->page());
    connect(t, &PageTranslator::pageChanged, this, [this] {
        innerpict->pageChanged();
        SetTileScrollRange();
    });
    connect(t, &PageTranslator::marksChanged, innerpict, &TilePageView::marksChanged);
    connect(t, &PageTranslator::linesChanged, this, &TranslatorTab::showLines);
    connect(t, &PageTranslator::scrollToTile, this, &TranslatorTab::scrollToTile);
    SetTileScrollRange();
}

void TranslatorTab::setSimplified(bool simplified)
{
    m_simplified = simplified;
    if (m_translator)
        m_translator->setSimplified(simplified);
}

void TranslatorTab::setListTable(const QString& table)
{
    m_listTable = table;
    if (m_translator)
        m_translator->setListTable(table);
}

void TranslatorTab::setColors(const QColor& back, const QColor& fore)
{
    innerpict->setColors(back, fore);
}

void TranslatorTab::setChineseFamily(const QString& family)
{
    innerpict->setChineseFamily(family);
}

void TranslatorTab::paste()
{
    // A second paste while one runs is ignored.
    if (!m_translator || m_pasting)
        return;
    m_pasting = true;
    const auto& content = m_clipboard->current();
    m_translator->paste(content ? content->rtf : QByteArray());
    m_pasting = false;
}

void TranslatorTab::showLines()
{
    showPageLines(*m_translator, Txtpinyin, TxtTranslPage);
}

void TranslatorTab::scrollToTile(int index)
{
    translator::scrollToTile(VBar, innerpict, index);
}

void TranslatorTab::SetTileScrollRange()
{
    const bool needed = setScrollRange(VBar, OuterPict, innerpict);
    if (!m_areaPlacedByHost && needed != VBar->isVisibleTo(this))
        placeArea();
}

void TranslatorTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_areaPlacedByHost)
        placeArea();
    placeControls();
}

void TranslatorTab::placeArea()
{
    // Left 50, top 8; the frame leaves room under it for the controls.
    const int margin = platform::twipsToPixels(this, 50);
    const int below = m_controls->sizeHint().height() + margin;
    const int height = std::max(1, this->height() - 8 - below);
    int width = std::max(1, this->width() - 2 * margin);
    const bool needed = innerpict->height() > height - 2 * OuterPict->frameWidth();
    if (needed) {
        width -= VBar->width();
        VBar->setGeometry(margin + width, 8, VBar->width(), height);
    }
    VBar->setVisible(needed);
    OuterPict->setGeometry(margin, 8, width, height);
}

void TranslatorTab::placeControls()
{
    const int margin = platform::twipsToPixels(this, 50);
    const int top = OuterPict->geometry().bottom() + 1;
    m_controls->setGeometry(margin, top, std::max(1, width() - 2 * margin), std::max(0, height() - top));
}

bool TranslatorTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OuterPict && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        innerpict->setPageWidth(OuterPict->width() - 2 * OuterPict->frameWidth());
        if (event->type() == QEvent::Resize)
            SetTileScrollRange();
        placeControls();
    } else if (watched == CmdSpeakAll && event->type() == QEvent::FocusOut && m_translator) {
        m_translator->leaveSpeakAllMode();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace translator
