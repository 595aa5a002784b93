/*
 * A small, always-on-top window that reads copied text aloud. A clipboard poll pastes each new
 * text onto a one-row tile strip and starts the manual reading, and navy caption labels act as
 * buttons. ensureTranslator creates the PageTranslator lazily once a voice exists and wires it to
 * the view, the bar, the lines and the speech session, while dictionary changes from the program
 * state wait until the translator is idle. onLoad opens the list database, lays out, starts the
 * voice and makes the poll; onUnload releases the poll, the translator and the voice in that
 * order. Whether the poll takes texts is decided again on each change of visibility, minimising,
 * pasting or busy state.
 */
#include "translator/ui/frmkina.h"

#include "dictionary/DictionaryFiles.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardConsumer.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/SpeechSession.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "translator/LazyWordIndex.h"
#include "translator/PageTranslator.h"
#include "translator/TileLayout.h"
#include "translator/ui/PageLines.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TileScroll.h"
#include "translator/ui/frmkinaControls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace translator {

namespace {

// The background of the window, the frame, the tile view and the captions.
const QColor kNavy(0x00, 0x00, 0x80);

// Below this the frame's one row needs no bar: the page may be two rows
// high before the bar shows.
constexpr int kBarSlackTwips = 650;

QLabel* captionLabel(const char* name, const QString& caption, QWidget* parent, double left, double width)
{
    // Caption labels stand in for buttons: eventFilter turns a left release inside one into a
    // click and colours it red on hover.
    auto* label = new platform::PlainLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, kNavy);
    // Until the first hover the captions keep the desktop's highlight-text colour.
    p.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::HighlightedText));
    label->setPalette(p);
    label->setMouseTracking(true);
    // All captions share the strip's top and height; only left and width differ, in twips.
    platform::place(label, left, 1005, width, 255);
    return label;
}

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The strip's widths were made for a small 8-point face; the desktop's
// face may be wider, so the captions share the largest size at which each
// fits its label.
void fitCaptions(const std::array<QLabel*, 7>& labels)
{
    QFont f = labels.front()->font();
    // Steps down from 8 to 5 points by halves, and the first size at which every text fits its
    // label's width and the font's height fits its label's height wins. If none fits, the loop
    // ends with 5 points set.
    for (double size = 8; size >= 5; size -= 0.5) {
        f.setPointSizeF(size);
        const QFontMetrics metrics(f);
        if (std::all_of(labels.begin(), labels.end(), [&](const QLabel* label) {
                return metrics.horizontalAdvance(label->text()) <= label->width()
                       && metrics.height() <= label->height();
            }))
            break;
    }
    for (QLabel* label : labels)
        label->setFont(f);
}

} // namespace

frmkina::frmkina(platform::AppContext& context)
    : windows::AutoTranslatorWindow(context)
    , m_ui(std::make_unique<Controls>())
    , m_speech(std::make_unique<platform::SpeechSession>(context.speechFactory))
{
    setObjectName(QStringLiteral("frmkina"));
    setWindowTitle(caption());
    // Fixed single border with a minimise box, above every other window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The size is fixed in twips and converted for this screen's DPI.
    setFixedSize(platform::twipsToPixels(this, 10560), platform::twipsToPixels(this, 1230));
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, kNavy);
    setPalette(back);

    m_ui->OuterPict = new QFrame(this);
    m_ui->OuterPict->setObjectName(QStringLiteral("OuterPict"));
    m_ui->OuterPict->setFrameShape(QFrame::NoFrame);
    m_ui->OuterPict->setAutoFillBackground(true);
    m_ui->OuterPict->setPalette(back);
    // The window filters the frame, the view, the pinyin line and the captions. Resizes regroup
    // the tiles, mouse moves reset the hover colours, and releases on a caption become clicks.
    m_ui->OuterPict->installEventFilter(this);
    m_ui->innerpict = new TilePageView(m_ui->OuterPict);
    m_ui->innerpict->setObjectName(QStringLiteral("innerpict"));
    m_ui->innerpict->setColors(kNavy, Qt::white);
    m_ui->innerpict->setChineseFamily(QStringLiteral("MS Song"));
    m_ui->innerpict->setMouseTracking(true);
    m_ui->innerpict->installEventFilter(this);
    // There is no page until the first paste creates the translator.
    m_ui->innerpict->setPage(nullptr);
    m_ui->VBar = new QScrollBar(Qt::Vertical, this);
    m_ui->VBar->setObjectName(QStringLiteral("VBar"));
    m_ui->VBar->resize(platform::twipsToPixels(this, 255), m_ui->VBar->height());
    m_ui->VBar->hide();
    followScrollBar(m_ui->VBar, m_ui->OuterPict, m_ui->innerpict);

    m_ui->Txtpinyin = makePageLine("Txtpinyin", this);
    platform::place(m_ui->Txtpinyin, 0, 600, 4335, 405);
    m_ui->Txtpinyin->setMouseTracking(true);
    m_ui->Txtpinyin->installEventFilter(this);
    m_ui->TxtTranslPage = makePageLine("TxtTranslPage", this);
    platform::place(m_ui->TxtTranslPage, 4320, 615, 6290, 400);
    // A new translation turns every caption back to white, clearing any hover red.
    connect(m_ui->TxtTranslPage, &QLineEdit::textChanged, this, &frmkina::ResetHoverColors);
    // Never shown; SelectSpokenText only sets a selection on it.
    m_ui->TextBox100 = makePageLine("TextBox100", this);
    m_ui->TextBox100->hide();

    m_ui->CmdBuild = captionLabel("CmdBuild", QStringLiteral("Paste page"), this, 0, 1095);
    m_ui->CmdSpeakTrans =
        captionLabel("CmdSpeakTrans", QStringLiteral("Speak with translation, automatic"), this, 1080, 2895);
    m_ui->CmdSpeakAll =
        captionLabel("CmdSpeakAll", QStringLiteral("Speak all -no translation, automatic"), this, 3960, 2775);
    m_ui->BtnSpeakStop = captionLabel("BtnSpeakStop", QStringLiteral("Stop"), this, 6720, 855);
    m_ui->CmdStartManual = captionLabel("CmdStartManual", QStringLiteral("Start manual"), this, 7560, 1095);
    m_ui->BtnForward = captionLabel("BtnForward", QStringLiteral("     --->"), this, 8640, 735);
    m_ui->Label2 = captionLabel("Label2", QStringLiteral("Save entry"), this, 9360, 1215);
    // Fitting runs after every caption is placed, since it compares each text with its label's
    // width.
    fitCaptions(captionLabels());
    for (QLabel* label : captionLabels())
        label->installEventFilter(this);

    connect(m_ui->innerpict, &TilePageView::tileClicked, this, [this](int index) {
        if (m_translator)
            m_translator->clickTile(index);
    });

    // The program's state: the character set chosen now, and its dictionaries
    // as they are now (taken between steps).
    platform::ProgramState& state = context.state;
    // A change of character set reaches an existing translator at once; a new translator reads it
    // from the state when created.
    connect(&state, &platform::ProgramState::simplifiedCharactersChanged, this, [this](bool simplified) {
        if (m_translator)
            m_translator->setSimplified(simplified);
    });
    connect(&state, &platform::ProgramState::dictionariesChanged, this, [this] {
        m_dictionariesChanged = true;
        // Marked pending and taken at once if the translator is idle, otherwise when its step
        // ends.
        takeDictionaries();
    });
}

frmkina::~frmkina()
{
    // The view reads the translator's page; let it go first.
    m_ui->innerpict->setPage(nullptr);
}

std::array<QLabel*, 7> frmkina::captionLabels() const
{
    return {m_ui->CmdBuild, m_ui->CmdSpeakTrans,  m_ui->CmdSpeakAll, m_ui->BtnSpeakStop,
            m_ui->Label2,   m_ui->CmdStartManual, m_ui->BtnForward};
}

platform::SpeechEngine* frmkina::voice() const
{
    return m_speech->voice();
}

bool frmkina::isSpeaking() const
{
    return m_speech->isSpeaking();
}

bool frmkina::isPaused() const
{
    return m_speech->isPaused();
}

void frmkina::onLoad()
{
    // Every opening makes "List1" the current list for the whole program.
    context().state.setCurrentListTable(dictionary::defaultListTable());
    // Opened before the voice starts, so it exists by the time ensureTranslator passes it to the
    // translator.
    Data1 = platform::Database::open(context().folder.file(dictionary::studyListFile()), nullptr);
    Form_Resize();

    QString error;
    // Without a voice the failure is shown and no poll is made, so copies are never taken.
    if (!startVoice(&error)) {
        startFailure(error);
        return;
    }
    if (context().clipboard) {
        // The poll's textArrived drives Timer1_Timer, and updatePoll switches the poll on and off.
        m_poll = std::make_unique<platform::ClipboardConsumer>(*context().clipboard,
                                                               std::chrono::milliseconds(kPollMilliseconds));
        connect(m_poll.get(), &platform::ClipboardConsumer::textArrived, this, &frmkina::Timer1_Timer);
    }
    updatePoll();
}

bool frmkina::startVoice(QString* error)
{
    platform::SpeechSession& speech = *m_speech;
    if (!speech.start(error, platform::SpeechSession::StartLevels::Voice))
        return false;
    // The main window's rate as it is now; later changes do not reach this voice.
    speech.setRate(context().state.speech().rate());
    speech.choosePreferredVoice();
    // When a spoken stream ends, the hidden box's selection is cleared.
    connect(&speech, &platform::SpeechSession::streamEnded, this, [this] { SelectSpokenText(0, 0); });
    // A voice change moves the main window's voice, not this one.
    connect(&speech, &platform::SpeechSession::voiceChanged, this,
            [this](int, const QString& description) { context().state.speech().selectVoice(description); });
    return true;
}

void frmkina::startFailure(const QString& description)
{
    context().dialogs->message(this, platform::SpeechSession::startFailureTitle(),
                               platform::SpeechSession::startFailureText(description));
    // The session is released before the optional terminate callback ends the program with code 1.
    m_speech->release();
    if (context().terminate)
        context().terminate(1);
}

void frmkina::onUnload()
{
    // The poll goes first, so no text arrives during teardown. The view drops its page before the
    // translator that owns it is destroyed, and the voice the translator speaks with is released
    // last.
    m_poll.reset();
    m_ui->innerpict->setPage(nullptr);
    m_translator.reset();
    m_speech->release();
}

PageTranslator* frmkina::ensureTranslator()
{
    // There is no translator without a voice, so every caption that needs one does nothing until
    // startVoice has succeeded.
    if (!voice())
        return nullptr;
    if (m_translator) {
        // An existing translator first takes any pending dictionaries, if it is idle.
        takeDictionaries();
        return m_translator.get();
    }
    const platform::ProgramState& state = context().state;
    m_dictionariesChanged = false;
    // The index is built before the translator, which only receives a pointer to it; m_index keeps
    // it alive.
    m_index = std::make_unique<LazyWordIndex>(state.wordDictionary(), state.characterDatabase());
    m_translator = std::make_unique<PageTranslator>(
        TranslatorVariant::autoTranslator(), *voice(),
        TranslatorData{nullptr, state.wordDictionary(), state.characterDatabase(), Data1.get(), m_index.get()});
    m_translator->setListTable(dictionary::defaultListTable());
    m_translator->setSimplified(simplified());
    PageTranslator* t = m_translator.get();
    m_ui->innerpict->setPage(&t->page());
    // A paste changes the page's height, so the window decides again whether the bar shows and
    // resets its range.
    connect(t, &PageTranslator::pageChanged, this, [this] {
        m_ui->innerpict->pageChanged();
        Form_Resize();
    });
    connect(t, &PageTranslator::marksChanged, m_ui->innerpict, &TilePageView::marksChanged);
    connect(t, &PageTranslator::linesChanged, this, &frmkina::showLines);
    connect(t, &PageTranslator::scrollToTile, this,
            [this](int index) { scrollToTile(m_ui->VBar, m_ui->innerpict, index); });
    // Busy changes switch the poll on or off, and an idle translator picks up any pending
    // dictionaries.
    connect(t, &PageTranslator::busyChanged, this, &frmkina::updatePoll);
    connect(t, &PageTranslator::busyChanged, this, [this](bool busy) {
        if (!busy)
            takeDictionaries();
    });
    // The session's speaking flag follows the translator, and its paused state is kept as it is.
    connect(t, &PageTranslator::speakingChanged, m_speech.get(),
            [speech = m_speech.get()](bool speaking) { speech->setSpeakState(speaking, speech->isPaused()); });
    return t;
}

void frmkina::takeDictionaries()
{
    if (!m_dictionariesChanged || !m_translator || m_translator->isBusy())
        return;
    const platform::ProgramState& state = context().state;
    // The old index goes only once the translator no longer reads it.
    if (auto index = m_translator->useDictionaries(state.wordDictionary(), state.characterDatabase())) {
        m_index = std::move(index);
        m_dictionariesChanged = false;
    }
}

bool frmkina::simplified() const
{
    return context().state.simplifiedCharacters();
}

// --- the clipboard poll ---

bool frmkina::takesClipboardTexts() const
{
    // Unseen or minimised, a copied text waits on the clipboard; so does one
    // that comes while a paste or a spoken step is under way.
    return m_pollOn && voice() && isVisible() && !isMinimized() && !m_pasting
           && !(m_translator && m_translator->isBusy());
}

void frmkina::updatePoll()
{
    // No poll exists when there is no clipboard watcher or the voice failed to start.
    if (m_poll)
        m_poll->setEnabled(takesClipboardTexts());
}

void frmkina::setClipboardPoll(bool enabled)
{
    m_pollOn = enabled;
    // The flag is one of the conditions that takesClipboardTexts checks.
    updatePoll();
}

void frmkina::Timer1_Timer()
{
    // Checked again because the state may have changed since the poll fired.
    if (!takesClipboardTexts())
        return;
    // Paste, then start, so a copied text is read from its beginning as soon as it arrives.
    CmdBuild_Click();
    // Pending events run once; one of them may close the window.
    const QPointer<frmkina> alive(this);
    QCoreApplication::processEvents();
    // Starts only if the window survived the pending events.
    if (alive)
        CmdStartManual_Click();
}

void frmkina::CmdBuild_Click()
{
    PageTranslator* t = ensureTranslator();
    // Without a translator, or during a paste, the click does nothing.
    if (!t || m_pasting)
        return;
    m_pasting = true;
    // The poll stops during the paste, since takesClipboardTexts checks m_pasting, and is switched
    // again after it.
    updatePoll();
    // The caption is reset, so a cut message left by an earlier paste goes away.
    setWindowTitle(caption());
    platform::Clipboard* clipboard = context().clipboard;
    const PasteResult pasted =
        t->pasteClipboard(clipboard ? clipboard->richText(TilePage::kMaxTiles) : platform::ClipboardRichText());
    // Told on the caption: a box would stop every copy that is read aloud.
    if (pasted.truncated)
        setWindowTitle(caption() + QStringLiteral(" - ") + PageTranslator::cutMessage());
    // Pasted once: the next copy is the next page. A secret is never emptied.
    if (clipboard)
        clipboard->empty();
    m_pasting = false;
    updatePoll();
}

void frmkina::CmdStartManual_Click()
{
    if (PageTranslator* t = ensureTranslator())
        t->start();
}

void frmkina::captionClicked(QLabel* label)
{
    // Paste, start and save have their own paths. The other captions need the translator, which
    // ensureTranslator creates on first use.
    if (label == m_ui->CmdBuild)
        return CmdBuild_Click();
    if (label == m_ui->CmdStartManual)
        return CmdStartManual_Click();
    if (label == m_ui->Label2)
        return saveEntry();
    PageTranslator* t = ensureTranslator();
    if (!t)
        return;
    if (label == m_ui->CmdSpeakTrans)
        t->speakWithTranslation();
    else if (label == m_ui->CmdSpeakAll)
        t->speakAll();
    else if (label == m_ui->BtnSpeakStop)
        t->stop();
    else if (label == m_ui->BtnForward)
        t->forward();
}

void frmkina::saveEntry()
{
    PageTranslator* t = ensureTranslator();
    if (!t)
        return;
    // No message box here; only a failure is told, on the caption.
    const SaveResult result = t->save();
    // The caption carries the message when there is one, and the plain caption otherwise.
    setWindowTitle(result.message.isEmpty() ? caption() : caption() + QStringLiteral(" - ") + result.message);
}

void frmkina::showLines()
{
    // Runs only from the translator's linesChanged, so m_translator exists.
    showPageLines(*m_translator, m_ui->Txtpinyin, m_ui->TxtTranslPage);
}

// --- speaking state ---

void frmkina::SelectSpokenText(qint32 start, qint32 length)
{
    m_ui->TextBox100->setSelection(start, length);
}

// --- layout ---

void frmkina::Form_Resize()
{
    // Layout is skipped while minimised; changeEvent lays out again on restore.
    if (isMinimized())
        return;
    const int tile = platform::twipsToPixels(this, TileLayout::kTileTwips);
    int width = this->width();
    // The frame is one tile high, and the bar shows only when the page exceeds the slack by more
    // than a tile. For example, with a 30-pixel tile and a 43-pixel slack, a 60-pixel page gives
    // 17, so no bar, while a 90-pixel page gives 47, which needs one.
    const bool needed = m_ui->innerpict->height() - platform::twipsToPixels(this, kBarSlackTwips) > tile;
    if (needed)
        width -= m_ui->VBar->width();
    // The frame spans the width that is left, at the window's top.
    m_ui->OuterPict->setGeometry(0, 0, width, tile);
    if (needed)
        m_ui->VBar->setGeometry(width, 0, m_ui->VBar->width(), tile);
    m_ui->VBar->setVisible(needed);
    SetTileScrollRange();
}

void frmkina::SetTileScrollRange()
{
    // The result is unused here, because Form_Resize has already decided whether the bar shows.
    setScrollRange(m_ui->VBar, m_ui->OuterPict, m_ui->innerpict);
}

void frmkina::CleanUp()
{
    // Changing the flag hides a shown window; it stays where it was.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown)
        show();
}

// --- hover colours and events ---

void frmkina::ResetHoverColors()
{
    for (QLabel* label : captionLabels())
        setTextColor(label, Qt::white);
}

bool frmkina::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_ui->OuterPict) {
        if (type == QEvent::Resize)
            m_ui->innerpict->setPageWidth(m_ui->OuterPict->width());
        else if (type == QEvent::MouseButtonRelease)
            ResetHoverColors();
    } else if (watched == m_ui->innerpict || watched == m_ui->Txtpinyin) {
        if (type == QEvent::MouseMove)
            ResetHoverColors();
    } else if (auto* label = qobject_cast<QLabel*>(watched)) {
        if (type == QEvent::MouseMove || type == QEvent::Enter) {
            // Hovering a caption makes it the only red one.
            ResetHoverColors();
            setTextColor(label, Qt::red);
        } else if (type == QEvent::MouseButtonPress) {
            return true; // the release on the label is its click
        } else if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                   && label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            captionClicked(label);
            return true;
        }
    }
    // All other events pass on to the base window's filter.
    return windows::AutoTranslatorWindow::eventFilter(watched, event);
}

void frmkina::showEvent(QShowEvent* event)
{
    windows::AutoTranslatorWindow::showEvent(event);
    // Centred on the screen when first shown.
    if (!m_placed) {
        // Centred on the first show only; later shows keep the position.
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Being shown may let the poll take texts again.
    updatePoll();
}

void frmkina::hideEvent(QHideEvent* event)
{
    windows::AutoTranslatorWindow::hideEvent(event);
    // A hidden window stops taking copied texts.
    updatePoll();
}

void frmkina::changeEvent(QEvent* event)
{
    windows::AutoTranslatorWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Minimising or restoring lays the window out again and switches the poll.
        Form_Resize();
        updatePoll();
    }
}

} // namespace translator
