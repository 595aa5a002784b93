/*
 * Builds a chat window's board: a reading page with the list, the chosen message and its buttons,
 * and a composing page with heading and message parts, all tied to one BoardCompose. Chinese boxes
 * reach the drafts through PinyinBox callbacks, and pinyin and English boxes through the event
 * filter. Each change to a draft ends in showDrafts, which copies display and pinyin text into the
 * read-only boxes and enables the post buttons. Posting and refreshing go through the window's
 * hooks, showEntries fills the list, and showChosen shows the chosen message decoded.
 */
#include "chat/common/ui/BoardTab.h"

#include "chat/common/ui/BoardTabControls.h"
#include "chat/common/ui/RefusalNotice.h"
#include "platform/OutsideText.h"
#include "platform/ui/PlainLabel.h"

#include "chat/protocol/CodeStringDecoders.h"
#include "input/ui/PinyinBox.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "widgets/AppendOnlyBox.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"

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

namespace chat::common {

using widgets::named;

BoardTab::BoardTab(platform::Window& window, QTabWidget* msgTab, const char* refreshName, Hooks hooks,
                   input::CharacterIndex& index)
    : QObject(&window)
    , m_ui(std::make_unique<Controls>())
    , m_window(window)
    , m_msgTab(msgTab)
    , m_hooks(std::move(hooks))
    , m_fullNotice(new RefusalNotice(window))
{
    // Both pages are built first, because the Chinese boxes wrap line edits that must already
    // exist.
    buildReading(refreshName);
    buildComposing();
    m_headingInput = chineseBox(m_ui->txtHeadingChinese, m_compose.heading, index);
    m_messageInput = chineseBox(m_ui->TxtChineseMessage, m_compose.message, index);
    // Key presses on these four boxes pass through eventFilter first, which routes them to
    // pinyinKey or englishKey.
    for (QLineEdit* box : {m_ui->TxtHeadingPinyin, m_ui->TxtMsgPinyin, m_ui->TxtHeadingText, m_ui->TxtMsgEng})
        box->installEventFilter(this);

    connect(m_ui->Lista, &QListWidget::currentRowChanged, this, &BoardTab::showChosen);
    connect(m_ui->NewMsg, &QPushButton::clicked, this, &BoardTab::NewMsg_Click);
    connect(m_ui->Replymsg, &QPushButton::clicked, this, &BoardTab::Replymsg_Click);
    connect(m_ui->RefreshButton, &QPushButton::clicked, this, [this] {
        // Only the list is asked for again: the compose area, the list and
        // the chosen message stay until the board comes.
        if (m_hooks.refresh)
            m_hooks.refresh();
    });
    connect(m_ui->CmdSubject, &QPushButton::clicked, this, &BoardTab::CmdSubject_Click);
    connect(m_ui->CmdReply, &QPushButton::clicked, this, &BoardTab::CmdReply_Click);
    // The post buttons start disabled, since the mode is still None.
    showDrafts();
}

BoardTab::~BoardTab() = default;

void BoardTab::buildReading(const char* refreshName)
{
    m_reading = new QWidget;
    auto* v = new QVBoxLayout(m_reading);
    v->setContentsMargins(0, 0, 0, 0);
    m_ui->Lista = named<QListWidget>(m_reading, "Lista");
    // The window's colours paint the list; its chosen line is navy wherever
    // that stands out from them.
    widgets::preferSelection(m_ui->Lista, QColor(0, 0, 128));
    m_ui->TxtMsg = named<QTextEdit>(m_reading, "TxtMsg");
    m_ui->TxtMsg->setReadOnly(true);
    m_ui->TxtMsg->setAcceptRichText(false);
    m_ui->NewMsg = named<QPushButton>(m_reading, "NewMsg", QStringLiteral("New"));
    m_ui->Replymsg = named<QPushButton>(m_reading, "Replymsg", QStringLiteral("Reply"));
    m_ui->RefreshButton = named<QPushButton>(m_reading, refreshName, QStringLiteral("Refresh Message Board"));
    v->addWidget(m_ui->Lista, 3);
    v->addWidget(m_ui->TxtMsg, 2);
    // The sign takes the room left of the buttons, empty while there is
    // none, so nothing moves when it comes and goes; a long one is cut, and
    // read whole as its tool tip.
    m_ui->lblBoardWait = named<platform::PlainLabel>(m_reading, "lblBoardWait");
    // An ignored horizontal size lets the sign shrink to the room that is left rather than widen
    // the row.
    m_ui->lblBoardWait->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    v->addLayout(widgets::buttonRow(m_ui->lblBoardWait, {m_ui->NewMsg, m_ui->Replymsg, m_ui->RefreshButton}));
}

void BoardTab::showWaiting(const QString& text)
{
    m_ui->lblBoardWait->setText(text);
    m_ui->lblBoardWait->setToolTip(platform::plainTip(text));
}

void BoardTab::buildComposing()
{
    m_composing = new QWidget;
    auto* v = new QVBoxLayout(m_composing);
    v->setContentsMargins(0, 0, 0, 0);
    m_ui->headingLabel = named<platform::PlainLabel>(m_composing, "headingLabel");
    m_ui->headingLabel->setAutoFillBackground(true);
    m_ui->headingLabel->setMinimumHeight(28);
    v->addWidget(m_ui->headingLabel);

    // A part's frame: its display box over its Chinese, pinyin and English boxes.
    using Box = std::pair<QLineEdit**, const char*>;
    // part creates the three input boxes through the pointers it is given, so m_ui's fields are
    // set as a side effect. It returns the frame and its column so the message part can add a
    // button row.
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

    m_ui->TxtHeading = named<QLineEdit>(m_composing, "TxtHeading");
    v->addWidget(part("Frame1a", QStringLiteral("Heading"), m_ui->TxtHeading,
                      {Box{&m_ui->txtHeadingChinese, "txtHeadingChinese"},
                       Box{&m_ui->TxtHeadingPinyin, "TxtHeadingPinyin"}, Box{&m_ui->TxtHeadingText, "TxtHeadingText"}})
                     .first);
    m_ui->TxtMessage = named<QPlainTextEdit>(m_composing, "TxtMessage");
    const auto [message, column] = part("Frame2a", QStringLiteral("Message"), m_ui->TxtMessage,
                                        {Box{&m_ui->TxtChineseMessage, "TxtChineseMessage"},
                                         Box{&m_ui->TxtMsgPinyin, "TxtMsgPinyin"}, Box{&m_ui->TxtMsgEng, "TxtMsgEng"}});
    m_ui->CmdSubject = named<QPushButton>(message, "CmdSubject", QStringLiteral("New Subject"));
    m_ui->CmdReply = named<QPushButton>(message, "CmdReply", QStringLiteral("Reply"));
    column->addLayout(widgets::buttonRow(nullptr, {m_ui->CmdSubject, m_ui->CmdReply}));
    v->addWidget(message, 1);

    // The display boxes mirror the code; only the input boxes add to them.
    m_ui->TxtHeading->setReadOnly(true);
    m_ui->TxtMessage->setReadOnly(true);
    for (QLineEdit* box :
         {m_ui->txtHeadingChinese, m_ui->TxtChineseMessage, m_ui->TxtHeadingPinyin, m_ui->TxtMsgPinyin}) {
        widgets::makeAppendOnly(box);
        box->setMaxLength(BoardDraft::kMaxCharacters);
    }
    // The English boxes are only capped, so a word can be edited freely until Enter adds it.
    for (QLineEdit* box : {m_ui->TxtHeadingText, m_ui->TxtMsgEng})
        box->setMaxLength(BoardDraft::kMaxCharacters);
}

input::PinyinBox* BoardTab::chineseBox(QLineEdit* box, BoardDraft& draft, input::CharacterIndex& index)
{
    input::PinyinInputMethod::Io io;
    // compose returns whether the draft took the character; a full part tells the student and
    // changes nothing.
    io.compose = [this, &draft](const QString& shown, const QString& code) {
        if (!draft.add(shown, code)) {
            tellFull(draft);
            return false;
        }
        showDrafts();
        return true;
    };
    io.takeBack = [this, &draft] {
        // takeBack removes the last item of any kind, waiting pinyin first.
        draft.eraseLast();
        showDrafts();
    };
    io.hideWindow = [this] { m_window.hide(); };
    return new input::PinyinBox(box, m_ui->headingLabel, input::PinyinBoxPolicy::board(), std::move(io), index);
}

bool BoardTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Only key presses on the four filtered boxes are handled here; everything else takes the
    // default path.
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (watched == m_ui->TxtHeadingPinyin)
        return pinyinKey(m_compose.heading, m_ui->TxtHeadingPinyin, key);
    if (watched == m_ui->TxtMsgPinyin)
        return pinyinKey(m_compose.message, m_ui->TxtMsgPinyin, key);
    if (watched == m_ui->TxtHeadingText)
        return englishKey(m_compose.heading, m_ui->TxtHeadingText, key);
    if (watched == m_ui->TxtMsgEng)
        return englishKey(m_compose.message, m_ui->TxtMsgEng, key);
    return QObject::eventFilter(watched, event);
}

// A pinyin box: the digits 1 to 4 add tone marks, other characters
// themselves, each with its item; Backspace takes the last one back; Enter
// moves the pinyin into the display box.
bool BoardTab::pinyinKey(BoardDraft& draft, QLineEdit* box, const QKeyEvent& key)
{
    switch (widgets::appendKeyOf(key)) {
    case widgets::AppendKey::Enter: draft.showPinyin(); break;
    case widgets::AppendKey::Backspace: draft.erasePinyin(); break;
    // A Caret key goes on to the box itself; Other keys are swallowed and change nothing.
    case widgets::AppendKey::Caret: return false;
    case widgets::AppendKey::Other: return true;
    case widgets::AppendKey::Typed:
        // The first character of the key's text is the one typed; a full part refuses it and tells
        // the student.
        if (!draft.typePinyin(key.text()[0]))
            tellFull(draft);
        break;
    }
    showDrafts();
    // The box has just been rewritten from the draft, so the cursor goes back to its end for the
    // next character.
    box->setCursorPosition(int(box->text().size()));
    return true;
}

// An English box: Enter adds its word to the part.
bool BoardTab::englishKey(BoardDraft& draft, QLineEdit* box, const QKeyEvent& key)
{
    // Other keys return false, so the English box edits its text normally.
    if (widgets::appendKeyOf(key) != widgets::AppendKey::Enter)
        return false;
    // A refused word stays in the box, so nothing typed is lost.
    if (draft.addWord(box->text()))
        box->clear();
    else
        tellFull(draft);
    showDrafts();
    // Only the heading's English box moves focus on, and only when the hook asks for it.
    if (box == m_ui->TxtHeadingText && m_hooks.headingEnterMovesFocus)
        m_ui->TxtChineseMessage->setFocus();
    return true;
}

void BoardTab::showDrafts()
{
    m_ui->TxtHeading->setText(m_compose.heading.display());
    m_ui->TxtHeadingPinyin->setText(m_compose.heading.pinyin());
    // The message box is reset only when its text differs, so an unchanged draft keeps its scroll
    // place. After a reset the cursor goes to the end so the newest text shows.
    if (m_ui->TxtMessage->toPlainText() != m_compose.message.display()) {
        m_ui->TxtMessage->setPlainText(m_compose.message.display());
        m_ui->TxtMessage->moveCursor(QTextCursor::End);
    }
    m_ui->TxtMsgPinyin->setText(m_compose.message.pinyin());
    m_ui->CmdSubject->setEnabled(m_compose.canPostSubject());
    m_ui->CmdReply->setEnabled(m_compose.canPostReply());
}

void BoardTab::emptyInputs()
{
    // Each Chinese box's engine is told its text is now empty before the boxes themselves are
    // cleared.
    for (auto* input : {m_headingInput, m_messageInput})
        input->engine().textChanged(QString(), 0);
    for (QLineEdit* box : {m_ui->txtHeadingChinese, m_ui->TxtChineseMessage, m_ui->TxtHeadingText, m_ui->TxtMsgEng})
        box->clear();
    m_ui->headingLabel->clear();
}

void BoardTab::openCompose()
{
    emptyInputs();
    showDrafts();
    // The window may hold the page inside a page of its own.
    for (int i = 0; i < m_msgTab->count(); ++i)
        if (QWidget* page = m_msgTab->widget(i); page == m_composing || page->isAncestorOf(m_composing))
            m_msgTab->setCurrentIndex(i);
    m_ui->txtHeadingChinese->setFocus();
}

void BoardTab::NewMsg_Click()
{
    m_compose.startNew();
    openCompose();
}

void BoardTab::Replymsg_Click()
{
    const int row = m_ui->Lista->currentRow();
    // A row outside m_entries, or no row chosen, gives an empty key, which startReply refuses as
    // NoRowChosen.
    const QString key = row >= 0 && row < int(m_entries.size()) ? m_entries[std::size_t(row)].key : QString();
    const auto started = m_compose.startReply(key);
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
    // The mode and both parts are checked again here, so a click posts only a draft its button
    // allows.
    if (!(reply ? m_compose.canPostReply() : m_compose.canPostSubject()))
        return;
    QString error;
    // Without a post hook, or when the hook fails, the draft stays in the boxes and whatever error
    // the hook set, possibly empty, is shown.
    if (!m_hooks.post || !m_hooks.post(m_compose, reply, &error)) {
        tell(error);
        return;
    }
    // posted empties the drafts and emptyInputs the boxes around them; showDrafts then disables
    // the post buttons again because both parts are empty.
    m_compose.posted();
    emptyInputs();
    showDrafts();
}

void BoardTab::tell(const QString& text)
{
    // Without a dialogs service, nothing is shown.
    if (m_window.context().dialogs)
        m_window.context().dialogs->message(&m_window, QStringLiteral("Brushtalk"), text);
}

void BoardTab::tellFull(const BoardDraft& draft)
{
    // The part is told apart by address, so the heading draft gets the heading wording.
    m_fullNotice->tell(BoardDraft::fullText(&draft == &m_compose.heading));
}

void BoardTab::showEntries(std::vector<BoardEntry> entries)
{
    m_entries = std::move(entries);
    QStringList lines;
    lines.reserve(qsizetype(m_entries.size()));
    for (const BoardEntry& e : m_entries)
        lines << e.text;
    // Signals are blocked so that refilling the list doesn't call showChosen; with no row chosen,
    // the message box is emptied too.
    const QSignalBlocker quiet(m_ui->Lista);
    m_ui->Lista->clear();
    m_ui->Lista->addItems(lines);
    m_ui->Lista->setCurrentRow(-1);
    m_ui->TxtMsg->clear();
}

void BoardTab::showChosen()
{
    const int row = m_ui->Lista->currentRow();
    // A row past m_entries leaves the message shown as it was.
    if (row < 0 || row >= int(m_entries.size()))
        return;
    // The stored message is a CodeString and is decoded by protocol::tecken before it is shown.
    m_ui->TxtMsg->setPlainText(protocol::tecken(m_entries[std::size_t(row)].message));
}

QList<QWidget*> BoardTab::chineseBoxes() const
{
    return {m_ui->Lista,
            m_ui->TxtMsg,
            m_ui->headingLabel,
            m_ui->TxtHeading,
            m_ui->TxtMessage,
            m_ui->txtHeadingChinese,
            m_ui->TxtChineseMessage,
            m_ui->TxtHeadingPinyin,
            m_ui->TxtMsgPinyin};
}

QList<QWidget*> BoardTab::otherBoxes() const
{
    return {m_ui->TxtHeadingText, m_ui->TxtMsgEng};
}

QList<QWidget*> BoardTab::labelStrips() const
{
    return {m_ui->headingLabel};
}

} // namespace chat::common
