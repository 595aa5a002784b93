/*
 * Builds a message-board tab with two pages on the shared message tab widget. The reading page
 * holds the list of entries, the chosen message and the New, Reply and Refresh buttons. The
 * composing page holds heading and message parts, each a read-only display box over Chinese,
 * pinyin and English input boxes. Typing reaches the BoardCompose state m_compose through
 * PinyinBox callbacks for the Chinese boxes and through this object's event filter for the pinyin
 * and English boxes. showDrafts then copies that state back into the display boxes and the post
 * buttons' enabled state, while posting and refreshing go through the owner's Hooks.
 */
#include "chat/classroom/ui/BoardTab.h"

#include "chat/protocol/CodeStringDecoders.h"
#include "input/ui/PinyinBox.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "widgets/AppendOnlyBox.h"
#include "widgets/ChatWindowParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace chat::classroom {

using widgets::named;

BoardTab::BoardTab(platform::Window& window, QTabWidget* msgTab, const char* refreshName, Hooks hooks,
                   input::CharacterIndex& index)
    : QObject(&window)
    , m_window(window)
    , m_msgTab(msgTab)
    , m_hooks(std::move(hooks))
{
    // Both pages must exist first: chineseBox needs headingLabel and the Chinese boxes, and the
    // filter needs the other boxes.
    buildReading(refreshName);
    buildComposing();
    // Each Chinese box writes into its own draft: one for the heading, one for the message.
    m_headingInput = chineseBox(txtHeadingChinese, m_compose.heading, index);
    m_messageInput = chineseBox(TxtChineseMessage, m_compose.message, index);
    // Keys in these four boxes go through eventFilter to pinyinKey or englishKey.
    for (QLineEdit* box : {TxtHeadingPinyin, TxtMsgPinyin, TxtHeadingText, TxtMsgEng})
        box->installEventFilter(this);

    connect(Lista, &QListWidget::currentRowChanged, this, &BoardTab::showChosen);
    connect(NewMsg, &QPushButton::clicked, this, &BoardTab::NewMsg_Click);
    connect(Replymsg, &QPushButton::clicked, this, &BoardTab::Replymsg_Click);
    // Refresh drops only the shown message text and leaves any draft in progress untouched.
    connect(RefreshButton, &QPushButton::clicked, this, [this] {
        // The compose area stays as it is: only the list is asked for again.
        TxtMsg->clear();
        if (m_hooks.refresh)
            m_hooks.refresh();
    });
    connect(CmdSubject, &QPushButton::clicked, this, &BoardTab::CmdSubject_Click);
    connect(CmdReply, &QPushButton::clicked, this, &BoardTab::CmdReply_Click);
    // Brings the display boxes and button states in line with the empty compose state at start.
    showDrafts();
}

void BoardTab::buildReading(const char* refreshName)
{
    m_reading = new QWidget;
    auto* v = new QVBoxLayout(m_reading);
    v->setContentsMargins(0, 0, 0, 0);
    Lista = named<QListWidget>(m_reading, "Lista");
    // The window's colours paint the list; the chosen line must still stand out.
    QPalette chosen = Lista->palette();
    // A fixed dark blue highlight with white text.
    chosen.setColor(QPalette::Highlight, QColor(0, 0, 128));
    chosen.setColor(QPalette::HighlightedText, Qt::white);
    Lista->setPalette(chosen);
    TxtMsg = named<QTextEdit>(m_reading, "TxtMsg");
    TxtMsg->setReadOnly(true);
    TxtMsg->setAcceptRichText(false);
    NewMsg = named<QPushButton>(m_reading, "NewMsg", QStringLiteral("New"));
    Replymsg = named<QPushButton>(m_reading, "Replymsg", QStringLiteral("Reply"));
    // The caller chooses the refresh button's object name.
    RefreshButton = named<QPushButton>(m_reading, refreshName, QStringLiteral("Refresh Message Board"));
    // The list takes three parts of the height and the message two.
    v->addWidget(Lista, 3);
    v->addWidget(TxtMsg, 2);
    v->addLayout(widgets::buttonRow(nullptr, {NewMsg, Replymsg, RefreshButton}));
}

void BoardTab::buildComposing()
{
    m_composing = new QWidget;
    auto* v = new QVBoxLayout(m_composing);
    v->setContentsMargins(0, 0, 0, 0);
    headingLabel = named<QLabel>(m_composing, "headingLabel");
    headingLabel->setAutoFillBackground(true);
    headingLabel->setMinimumHeight(28);
    headingLabel->setTextFormat(Qt::PlainText);
    v->addWidget(headingLabel);

    // A part's frame: its display box over its Chinese, pinyin and English boxes.
    using Box = std::pair<QLineEdit**, const char*>;
    // Returns the frame together with its column layout, so the caller can add rows below the
    // boxes, as the Message part does with its buttons.
    auto part = [this](const char* name, const QString& caption, QWidget* display, std::array<Box, 3> boxes) {
        static const QString captions[] = {QStringLiteral("Chinese"), QStringLiteral("Pinyin"),
                                           QStringLiteral("English")};
        auto* frame = named<QGroupBox>(m_composing, name, caption);
        auto* column = new QVBoxLayout(frame);
        column->addWidget(display, 1);
        auto* row = new QHBoxLayout;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            *boxes[i].first = named<QLineEdit>(frame, boxes[i].second);
            row->addWidget(widgets::captionedAbove(frame, captions[i], *boxes[i].first), 1, Qt::AlignBottom);
        }
        column->addLayout(row);
        return std::pair{frame, column};
    };

    TxtHeading = named<QLineEdit>(m_composing, "TxtHeading");
    // The heading needs no further rows, so only its frame is kept.
    v->addWidget(part("Frame1a", QStringLiteral("Heading"), TxtHeading,
                      {Box{&txtHeadingChinese, "txtHeadingChinese"}, Box{&TxtHeadingPinyin, "TxtHeadingPinyin"},
                       Box{&TxtHeadingText, "TxtHeadingText"}})
                     .first);
    TxtMessage = named<QPlainTextEdit>(m_composing, "TxtMessage");
    const auto [message, column] = part("Frame2a", QStringLiteral("Message"), TxtMessage,
                                        {Box{&TxtChineseMessage, "TxtChineseMessage"},
                                         Box{&TxtMsgPinyin, "TxtMsgPinyin"}, Box{&TxtMsgEng, "TxtMsgEng"}});
    // The post buttons belong to the Message frame and sit under its boxes.
    CmdSubject = named<QPushButton>(message, "CmdSubject", QStringLiteral("New Subject"));
    CmdReply = named<QPushButton>(message, "CmdReply", QStringLiteral("Reply"));
    column->addLayout(widgets::buttonRow(nullptr, {CmdSubject, CmdReply}));
    v->addWidget(message, 1);

    // The display boxes mirror the code; only the input boxes add to them.
    TxtHeading->setReadOnly(true);
    TxtMessage->setReadOnly(true);
    // The pinyin boxes only grow at the end, because pinyinKey rebuilds their text from the draft
    // on every key.
    for (QLineEdit* box : {TxtHeadingPinyin, TxtMsgPinyin}) {
        widgets::makeAppendOnly(box);
        box->setMaxLength(BoardDraft::kMaxCharacters);
    }
    // Every input box shares the draft's character limit.
    for (QLineEdit* box : {txtHeadingChinese, TxtChineseMessage, TxtHeadingText, TxtMsgEng})
        box->setMaxLength(BoardDraft::kMaxCharacters);
}

input::PinyinBox* BoardTab::chineseBox(QLineEdit* box, BoardDraft& draft, input::CharacterIndex& index)
{
    // compose and takeBack edit the given draft and redraw at once; hideWindow hides the whole
    // window.
    input::PinyinInputMethod::Io io;
    io.compose = [this, &draft](const QString& shown, const QString& code) {
        draft.add(shown, code);
        showDrafts();
    };
    io.takeBack = [this, &draft] {
        draft.eraseLast();
        showDrafts();
    };
    io.hideWindow = [this] { m_window.hide(); };
    // Both Chinese boxes use headingLabel as their label and the board's input policy.
    return new input::PinyinBox(box, headingLabel, input::PinyinBoxPolicy::board(), std::move(io), index);
}

bool BoardTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are intercepted; a true result swallows the key.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (watched == TxtHeadingPinyin)
        return pinyinKey(m_compose.heading, TxtHeadingPinyin, key);
    if (watched == TxtMsgPinyin)
        return pinyinKey(m_compose.message, TxtMsgPinyin, key);
    if (watched == TxtHeadingText)
        return englishKey(m_compose.heading, TxtHeadingText, key);
    if (watched == TxtMsgEng)
        return englishKey(m_compose.message, TxtMsgEng, key);
    return QObject::eventFilter(watched, event);
}

// A pinyin box: the digits 1 to 4 add tone marks, other characters
// themselves, each with its item; Backspace takes the last one back; Enter
// moves the pinyin into the display box.
bool BoardTab::pinyinKey(BoardDraft& draft, QLineEdit* box, const QKeyEvent& key)
{
    // Caret keys return false so the box moves its own cursor; other keys that add nothing are
    // swallowed; a typed key passes only its first character.
    switch (widgets::appendKeyOf(key)) {
    case widgets::AppendKey::Enter: draft.showPinyin(); break;
    case widgets::AppendKey::Backspace: draft.erasePinyin(); break;
    case widgets::AppendKey::Caret: return false;
    case widgets::AppendKey::Other: return true;
    case widgets::AppendKey::Typed: draft.typePinyin(key.text()[0]); break;
    }
    // The redraw sets the box's text from the draft, and the caret is then put back at its end.
    showDrafts();
    box->setCursorPosition(int(box->text().size()));
    return true;
}

// An English box: Enter adds its word to the part.
bool BoardTab::englishKey(BoardDraft& draft, QLineEdit* box, const QKeyEvent& key)
{
    // Any other key is left to the line edit, so the English boxes edit normally.
    if (widgets::appendKeyOf(key) != widgets::AppendKey::Enter)
        return false;
    // The box keeps its text when the draft refuses the word.
    if (draft.addWord(box->text()))
        box->clear();
    showDrafts();
    // The owner can make Enter in the English heading box jump to the Chinese message box.
    if (box == TxtHeadingText && m_hooks.headingEnterMovesFocus)
        TxtChineseMessage->setFocus();
    return true;
}

void BoardTab::showDrafts()
{
    TxtHeading->setText(m_compose.heading.display());
    TxtHeadingPinyin->setText(m_compose.heading.pinyin());
    // Comparing first stops an unchanged message from resetting the cursor; after a change the
    // view moves to the end.
    if (TxtMessage->toPlainText() != m_compose.message.display()) {
        TxtMessage->setPlainText(m_compose.message.display());
        TxtMessage->moveCursor(QTextCursor::End);
    }
    TxtMsgPinyin->setText(m_compose.message.pinyin());
    CmdSubject->setEnabled(m_compose.canPostSubject());
    CmdReply->setEnabled(m_compose.canPostReply());
}

void BoardTab::emptyInputs()
{
    // Tells each Chinese box's engine that its text is now empty at position 0, before the boxes
    // themselves are cleared.
    for (auto* input : {m_headingInput, m_messageInput})
        input->engine().textChanged(QString(), 0);
    for (QLineEdit* box : {txtHeadingChinese, TxtChineseMessage, TxtHeadingText, TxtMsgEng})
        box->clear();
    headingLabel->clear();
}

void BoardTab::openCompose()
{
    emptyInputs();
    showDrafts();
    // The compose page is shown only after its boxes are emptied and in step with the draft.
    m_msgTab->setCurrentWidget(m_composing);
    txtHeadingChinese->setFocus();
}

void BoardTab::NewMsg_Click()
{
    m_compose.startNew();
    openCompose();
}

void BoardTab::Replymsg_Click()
{
    // With no row chosen, or a row outside the entries, the key is empty and startReply decides
    // whether to refuse.
    const int row = Lista->currentRow();
    const QString key = row >= 0 && row < int(m_entries.size()) ? m_entries[std::size_t(row)].key : QString();
    const auto started = m_compose.startReply(key);
    // Any result other than Started is shown as the text that refusal() gives for it, and the
    // compose page stays closed.
    if (started != BoardCompose::ReplyStart::Started) {
        tell(BoardCompose::refusal(started));
        return;
    }
    openCompose();
}

void BoardTab::CmdSubject_Click()
{
    post(false);
}

void BoardTab::CmdReply_Click()
{
    post(true);
}

void BoardTab::post(bool reply)
{
    // A part that cannot be posted is ignored here even when the button was clicked.
    if (!(reply ? m_compose.canPostReply() : m_compose.canPostSubject()))
        return;
    QString error;
    // A missing post hook counts as a failed post; the hook's error text goes to the teacher.
    if (!m_hooks.post || !m_hooks.post(m_compose, reply, &error)) {
        tell(error);
        return;
    }
    // Only after a successful post are the draft marked as posted and the input boxes emptied.
    m_compose.posted();
    emptyInputs();
    showDrafts();
}

void BoardTab::tell(const QString& text)
{
    // Without a dialogs service the text is not shown.
    if (m_window.context().dialogs)
        m_window.context().dialogs->message(&m_window, QStringLiteral("Brushtalk"), text);
}

void BoardTab::showEntries(std::vector<BoardEntry> entries)
{
    m_entries = std::move(entries);
    QStringList lines;
    lines.reserve(qsizetype(m_entries.size()));
    for (const BoardEntry& e : m_entries)
        lines << e.text;
    // Blocks currentRowChanged so filling the list does not run showChosen; the list ends with no
    // row chosen and no message shown.
    const QSignalBlocker quiet(Lista);
    Lista->clear();
    Lista->addItems(lines);
    Lista->setCurrentRow(-1);
    TxtMsg->clear();
}

void BoardTab::showChosen()
{
    const int row = Lista->currentRow();
    if (row < 0 || row >= int(m_entries.size()))
        return;
    // The stored message passes through protocol::tecken before it is shown.
    TxtMsg->setPlainText(protocol::tecken(m_entries[std::size_t(row)].message));
}

QList<QWidget*> BoardTab::chineseBoxes() const
{
    // The tab's widgets that show Chinese text; otherBoxes returns the two English boxes.
    return {Lista,
            TxtMsg,
            headingLabel,
            TxtHeading,
            TxtMessage,
            txtHeadingChinese,
            TxtChineseMessage,
            TxtHeadingPinyin,
            TxtMsgPinyin};
}

QList<QWidget*> BoardTab::otherBoxes() const
{
    return {TxtHeadingText, TxtMsgEng};
}

} // namespace chat::classroom
