/*
 * Runs the teacher's chat-server window. It builds the controls, makes the teacher room and hands
 * it the test tab, then routes the teacher's chat lines, chat-tab sends, strokes, user choice,
 * nickname and server button to the room's teacher and server objects. The methods under the hook
 * and engine headings are what the room calls to install panels, show received lines, redraw
 * student pads and refresh the user list. The room must exist before wire(), which connects to its
 * notes, and only openRoom attaches the test tab to the engine. An application-wide event filter
 * keeps the Caps/Num panels and the stroke state current.
 */
#include "chat/classroom/ui/frmMain.h"

#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/ServerRoster.h"
#include "chat/classroom/ui/TestTab.h"
#include "chat/classroom/ui/frmMainControls.h"
#include "chat/common/ui/ChatSettingsTab.h"
#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/ChineseChatTab.h"
#include "chat/common/ui/LineBound.h"
#include "chat/common/ui/MultiChatTab.h"
#include "chat/common/ui/PenSettings.h"
#include "chat/common/ui/PinyinChatTab.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/Limits.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"
#include "widgets/DrawingPad.h"
#include "widgets/FittedLabel.h"
#include "widgets/SpeechPanel.h"
#include "windows/HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHostInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <optional>
#include <utility>

namespace chat::classroom {

using platform::OleColor;

frmMain::frmMain(platform::AppContext& context, const RoomMaker& makeRoom)
    : windows::ChatServerWindow(context)
    , m_ui(std::make_unique<Controls>())
    , m_record(server::ServerSettings::defaults())
{
    // build() runs first, since the font lists below read the chat tabs' boxes.
    build();
    using List = common::ChatSettingsTab::FontList;
    m_settings->setFontBoxes(List::Chinese,
                             m_chinese->chineseBoxes() + m_multi->chineseBoxes() + m_pinyin->chineseBoxes());
    m_settings->setFontBoxes(List::Other, QList<QWidget*>{m_ui->txtChat, m_ui->TxtMe} + m_chinese->otherBoxes()
                                              + m_multi->otherBoxes() + QList<QWidget*>{m_ui->lstUsers});
    buildBoard();
    buildTests();
    // The room is made only after buildTests, because it takes the test tab by reference, and
    // before wire(), which connects to its notes.
    m_room = makeRoom(*this, *m_testTab);
    m_room->server().setTeacherNick(m_ui->txtNick->text());
    common::boundChatLines(*this, m_ui->TxtMe, {m_chinese, m_pinyin, m_multi});
    // Every key that reaches the window may have been a lock key.
    qApp->installEventFilter(this);
    wire();
    wireDrawing();
    wireSettings();
}

frmMain::~frmMain()
{
    // The room goes before the window closes, and closing moves the focus
    // out of the test tab's question box.
    m_testTab->detach();
}

void frmMain::wire()
{
    // The chat tabs: Ctrl+Space in a Chinese box hides the window once the
    // traditional set is loaded.
    connect(m_chinese, &common::ChineseChatTab::sendRequested, this, &frmMain::SendChat_Click);
    connect(m_chinese, &common::ChineseChatTab::hideRequested, this, &QWidget::hide);
    connect(m_pinyin, &common::PinyinChatTab::sendRequested, this, &frmMain::Command6_Click);
    connect(m_multi, &common::MultiChatTab::sendRequested, this, &frmMain::Command10_Click);
    connect(m_multi, &common::MultiChatTab::hideRequested, this, &QWidget::hide);

    // " Server "
    connect(m_ui->cmdServer, &QPushButton::clicked, this, &frmMain::startServer);
    connect(m_ui->TxtMe->lineEdit(), &QLineEdit::returnPressed, this, &frmMain::sendChatLine);
    connect(m_ui->Command8, &QPushButton::clicked, m_ui->TxtMe, &QComboBox::clearEditText);
    connect(m_ui->Command1, &QPushButton::clicked, m_ui->txtChat, &QPlainTextEdit::clear);
    connect(m_ui->txtNick, &QLineEdit::returnPressed, this, &frmMain::renameTeacher);
    connect(m_ui->Command18, &QPushButton::clicked, this,
            [this] { windows::ShowHelpWindow(context(), QStringLiteral("\\server.rtf")); });
    // Only the button that turns on acts; the toggled-off signal of the other button is ignored,
    // so each switch sends one request.
    connect(m_ui->ChooseSend[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_room->teacher().sendToAll();
    });
    connect(m_ui->ChooseSend[1], &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_room->teacher().sendToChosen();
        // The label says whom the lines now reach: the choice she made,
        // whatever holds its place now.
        showRecipient();
        m_ui->SSTab1->setCurrentIndex(1);
    });
    // The teacher chooses with a click (again on the chosen entry too, to
    // name another mini box) or with the keys, which select. Taking the
    // focus chooses nobody; Qt would mark a first row current then, which
    // reads as chosen, so with nothing selected no row stays marked.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == m_ui->lstUsers && m_ui->lstUsers->selectedItems().isEmpty())
            m_ui->lstUsers->selectionModel()->clearCurrentIndex();
    });
    // A click on a new row raises both this signal and the selection signal, so userChosen can run
    // twice for the same row.
    connect(m_ui->lstUsers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { userChosen(m_ui->lstUsers->row(item)); });
    connect(m_ui->lstUsers, &QListWidget::itemSelectionChanged, this, [this] {
        if (const QList<QListWidgetItem*> picked = m_ui->lstUsers->selectedItems(); !picked.isEmpty())
            userChosen(m_ui->lstUsers->row(picked.first()));
    });
    // Notes from the room go straight to the status bar's note panel.
    connect(&m_room->notes(), &StatusNotes::changed, this, &frmMain::showNote);

    // The clock writes the date to panel 5 and the time to panel 6 every second. showNow runs once
    // first so neither panel is empty during the first second.
    auto* clock = new QTimer(this);
    clock->setInterval(1000);
    const auto showNow = [this] {
        const QDateTime now = QDateTime::currentDateTime();
        m_ui->StatusBar1[5]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
        m_ui->StatusBar1[6]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    };
    connect(clock, &QTimer::timeout, this, showNow);
    showNow();
    clock->start();
}

void frmMain::wireDrawing()
{
    m_ui->picME->installEventFilter(this);
    m_ui->txtWidth->installEventFilter(this);
    // m_strokeStarts is set by a mouse press on the pad (see eventFilter), and std::exchange reads
    // it and clears it. The first piece after a press therefore sends strokeStart with the width
    // text and the piece's start point, and each later piece of that drag sends strokePiece.
    connect(m_ui->picME, &widgets::DrawingPad::strokePiece, this, [this](int x1, int y1, int x2, int y2) {
        if (std::exchange(m_strokeStarts, false))
            m_room->teacher().strokeStart(m_ui->txtWidth->text(), x1, y1);
        else
            m_room->teacher().strokePiece(x1, y1, x2, y2);
    });
    common::connectPenSettings(this, {m_ui->picME, m_ui->pCol, m_ui->txtWidth, m_ui->Slider1, m_ui->Shape3},
                               [this](qint32 color) { m_room->teacher().penColor(color); });
    // Typing a width goes through setPenWidthText, which also moves the slider and tells the room.
    connect(m_ui->txtWidth, &QLineEdit::textChanged, this, &frmMain::setPenWidthText);
    connect(m_ui->cmdClear, &QPushButton::clicked, this, [this] {
        m_ui->picME->clear();
        m_room->teacher().clearPad();
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the whole application, so the window check keeps key events in other
    // top-level windows from refreshing these panels.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        showKeyLocks();
    if (watched == m_ui->txtWidth
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)) {
        // A click or the focus selects the whole width, ready to be typed over.
        QTimer::singleShot(0, m_ui->txtWidth, &QLineEdit::selectAll);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_ui->picME) {
            // A stroke takes the width box's pen first; a width the pad
            // cannot take leaves the old one.
            if (const auto w = server::TeacherChat::penWidthOf(m_ui->txtWidth->text()))
                m_ui->picME->setPenWidth(*w);
            m_strokeStarts = true;
        }
        // A press on mini box i makes it the box that userChosen names next; presses elsewhere
        // keep the earlier choice.
        for (int i = 0; i < kMiniBoxes; ++i)
            if (watched == m_ui->StudentPicMini[i])
                m_selectedMiniBox = i;
    }
    // Nothing is swallowed here: every event goes on to the base window's filter, whose answer is
    // returned.
    return windows::ChatServerWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event)
{
    windows::ChatServerWindow::changeEvent(event);
    // The locks may have changed while another window had the keys, so they are read again
    // whenever this window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showKeyLocks();
}

// Panels 1 and 2: "CAPS" and "NUM", greyed while the lock is off, empty
// where the desktop does not tell.
void frmMain::showKeyLocks()
{
    // If there is no key-lock reader, or read() returns no value, both panels are blanked and
    // greyed. Otherwise each caption shows and is enabled only while its lock is on: Caps on and
    // Num off gives "CAPS" enabled and "NUM" greyed.
    const std::optional<platform::KeyLocks> locks =
        context().keyLocks ? context().keyLocks->read() : std::optional<platform::KeyLocks>();
    const std::pair<QLabel*, bool> panels[] = {{m_ui->StatusBar1[0], locks && locks->capsLock},
                                               {m_ui->StatusBar1[1], locks && locks->numLock}};
    const QString captions[] = {QStringLiteral("CAPS"), QStringLiteral("NUM")};
    for (std::size_t i = 0; i < 2; ++i) {
        panels[i].first->setText(locks ? captions[i] : QString());
        panels[i].first->setEnabled(panels[i].second);
    }
}

void frmMain::onLoad()
{
    setWindowTitle(QStringLiteral("Brushtalk v2.0 - Running on ") + QHostInfo::localHostName());
    m_ui->lblST->setText(QStringLiteral("Idle"));
    m_ui->StatusBar1[2]->setText(QHostInfo::localHostName());
    m_ui->StatusBar1[3]->setText(QStringLiteral("IP: ") + widgets::localIpAddress());
    showKeyLocks();
    setTestTable(QStringLiteral("List1"));

    loadSettings();
    // A stored nickname replaces the one in the box only when it is not empty.
    if (const QString nick = m_record[server::ServerSettings::Nickname].toString(); !nick.isEmpty())
        m_ui->txtNick->setText(nick);
    // m_nickTag holds the last accepted nickname; a refused rename and restoreTeacherNick put it
    // back.
    m_nickTag = m_ui->txtNick->text();
    m_room->teacher().setPreviousNick(m_ui->txtNick->text());
    m_ui->SSTab1->setCurrentIndex(0);
    m_ui->MsgTab->setCurrentIndex(0);
    // openRoom attaches the test tab and reads the board tables before the server starts
    // listening.
    openRoom();

    m_speech->start(nullptr);

    // The teacher is entry 0 before any student can connect.
    m_room->server().setTeacherNick(m_ui->txtNick->text());
    m_room->server().setTeacherAddress(widgets::localIpAddress());
    showUserList(m_room->server().users().entries());
    startServer();
}

void frmMain::onQueryUnload()
{
    m_record[server::ServerSettings::Nickname] = m_ui->txtNick->text();
    // The character set is stored as 1 for traditional and 0 otherwise; only the fields named by
    // closingFields are saved.
    m_record[server::ServerSettings::CharacterSet] = m_settings->traditional() ? 1 : 0;
    save(server::ServerSettings::closingFields());
    m_speech->release();
}

void frmMain::setTestTable(const QString& table)
{
    m_ui->Lbldb->setText(QStringLiteral("Test file = ") + table);
    m_room->setListTable(table);
}

void frmMain::openRoom()
{
    m_room->open();
    // classroom() may be null; the test tab then stays unattached and its buttons do nothing.
    if (Classroom* c = m_room->classroom())
        m_testTab->attach(c->engine(), c->panel());
    // Every board change rereads the tables, and the direct call loads them once now.
    connect(m_room.get(), &TeacherRoom::boardChanged, this, &frmMain::ReadTables);
    ReadTables();
}

void frmMain::showNote(const QString& text)
{
    m_ui->StatusNote->setFullText(text);
}

void frmMain::startServer()
{
    // When pressServerButton returns true there is nothing to report, and without a dialogs
    // service a failure goes unshown. The message fills %1 with the listen error and %2 with the
    // button's current caption.
    if (m_room->server().pressServerButton() || !context().dialogs)
        return;
    context().dialogs->message(this, QStringLiteral("Brushtalk"),
                               QStringLiteral("The chat server cannot listen for students: %1\n\nAnother program may "
                                              "be using the port. Close it and press \"%2\" again.")
                                   .arg(m_room->server().listenError(), m_room->server().serverCaption()),
                               platform::Dialogs::Icon::Warning);
}

// ---- the classroom's hooks

QString& frmMain::chinaChatCode()
{
    // Unlike the two methods below, this one returns a modifiable reference, so the caller can
    // change the Chinese tab's code in place.
    return m_chinese->code();
}

const QString& frmMain::pinyinChatCode() const
{
    return m_pinyin->code();
}

const QString& frmMain::multiChatCode() const
{
    return m_multi->code();
}

void frmMain::installTestPanel(QWidget* panel)
{
    // TestPage must already have a layout; the panel is appended to it.
    m_ui->TestPage->layout()->addWidget(panel);
}

void frmMain::installBoardPage(int page, QWidget* content)
{
    // A page number MsgTab does not have yields no widget, and the content is then not added.
    if (QWidget* p = m_ui->MsgTab->widget(page))
        p->layout()->addWidget(content);
}

void frmMain::addChineseFontBox(QWidget* box)
{
    m_settings->addFontBox(common::ChatSettingsTab::FontList::Chinese, box);
}

void frmMain::addOtherFontBox(QWidget* box)
{
    m_settings->addFontBox(common::ChatSettingsTab::FontList::Other, box);
}

// ---- what the engine shows

void frmMain::appendToPane(server::Pane pane, const QString& text)
{
    // Only the plain chat pane is written here; each of the three chat tabs shows its own received
    // text.
    switch (pane) {
    case server::Pane::Chat: common::appendToPane(m_ui->txtChat, text); break;
    case server::Pane::Chinese: m_chinese->showReceived(text); break;
    case server::Pane::Pinyin: m_pinyin->showReceived(text); break;
    case server::Pane::Multi: m_multi->showReceived(text); break;
    }
}

void frmMain::showUserList(const QStringList& entries)
{
    // Rebuilding is no choice of the teacher's, and moves nothing she sees:
    // the rows change in place, the scroll stays, and the row marked is the
    // one she chose while it is still hers.
    QListWidget* list = m_ui->lstUsers;
    // Blocking the list's signals keeps the rebuild from raising itemSelectionChanged, which would
    // call userChosen and choose a recipient.
    const QSignalBlocker quiet(list);
    const int scrolledTo = list->verticalScrollBar()->value();
    // Rows are retitled in place and surplus rows are dropped from the end. With 3 entries and 5
    // rows, rows 0 to 2 get the new text and rows 4 and then 3 are deleted.
    for (int i = 0; i < int(entries.size()); ++i) {
        if (QListWidgetItem* row = list->item(i))
            row->setText(entries[i]);
        else
            list->addItem(entries[i]);
    }
    while (list->count() > int(entries.size()))
        delete list->takeItem(list->count() - 1);
    // setCurrentRow runs only when the marked row is not already current and selected. A marked
    // entry that is negative or past the last row clears both the selection and the current row,
    // so no row looks chosen.
    if (const int marked = m_room->teacher().markedEntry(); marked >= 0 && marked < list->count()) {
        if (list->currentRow() != marked || !list->item(marked)->isSelected())
            list->setCurrentRow(marked);
    } else {
        list->clearSelection();
        list->selectionModel()->clearCurrentIndex();
    }
    list->verticalScrollBar()->setValue(scrolledTo);
    showRecipient();
}

void frmMain::setStudentName(int socket, const QString& name)
{
    // Only sockets below kMiniBoxes have a mini box; names for other sockets are dropped.
    if (socket >= 0 && socket < kMiniBoxes)
        m_ui->LblStudent[socket]->setName(name);
}

void frmMain::resetStudent(int socket)
{
    if (socket >= 0 && socket < kMiniBoxes) {
        m_ui->LblStudent[socket]->setFullText({});
        m_ui->StudentPicMini[socket]->clear();
    }
    // The room hears of the departure for every socket, even one without a mini box.
    m_room->studentLeft(socket);
}

void frmMain::restoreTeacherNick()
{
    m_ui->txtNick->setText(m_nickTag);
}

void frmMain::clearTeacherPads()
{
    m_ui->picME->clear();
    m_ui->picOther->clear();
}

// Strokes travel in the pads' own twips; the server bounds them by this size.
static_assert(widgets::DrawingPad::kWidthTwips == protocol::kPadWidthTwips
              && widgets::DrawingPad::kHeightTwips == protocol::kPadHeightTwips);

void frmMain::drawStudentLine(int socket, const QLineF& full, const server::Pen& fullPen, const QLineF& mini,
                              const server::Pen& miniPen)
{
    // Every student's line goes to the large pad, and the mini copy with its own pen goes only to
    // a socket that has a mini box. Pen colours arrive as stored OLE values and are converted
    // first.
    m_ui->picOther->drawLine(full, fullPen.width, widgets::colorOf(OleColor::fromStored(fullPen.color)));
    if (socket >= 0 && socket < kMiniBoxes)
        m_ui->StudentPicMini[socket]->drawLine(mini, miniPen.width,
                                               widgets::colorOf(OleColor::fromStored(miniPen.color)));
}

void frmMain::clearStudentDrawing(int socket)
{
    m_ui->picOther->clear();
    if (socket >= 0 && socket < kMiniBoxes)
        m_ui->StudentPicMini[socket]->clear();
}

void frmMain::setStatus(const QString& text)
{
    m_ui->lblST->setText(text);
}

void frmMain::setServerCaption(const QString& caption)
{
    m_ui->cmdServer->setText(caption);
}

// ---- the teacher's sends

void frmMain::sendChatLine()
{
    const QString line = m_ui->TxtMe->currentText();
    // "/clear" is handled here and never reaches the room: it empties the chat pane and the input
    // box.
    if (line == QStringLiteral("/clear")) {
        m_ui->txtChat->clear();
        m_ui->TxtMe->clearEditText();
        m_ui->TxtMe->setFocus();
        return;
    }
    const server::TeacherChat::Sent sent = m_room->teacher().chatLine(m_ui->txtNick->text(), line);
    // The pane line is shown whether or not the line was delivered.
    appendToPane(server::Pane::Chat, sent.paneLine);
    // A delivered line joins the combo box's list for reuse; an undelivered one stays in the box,
    // and the recipient label is refreshed.
    if (sent.delivered) {
        m_ui->TxtMe->addItem(line);
        m_ui->TxtMe->clearEditText();
    } else {
        showRecipient();
    }
    m_ui->TxtMe->setFocus();
}

void frmMain::sendFrom(common::ChatTab& tab, TeacherSend send)
{
    tab.finishLine();
    // `send` is a pointer to the TeacherChat method that sends, so all three chat tabs share this
    // path.
    const server::TeacherChat::Sent sent = (m_room->teacher().*send)(m_ui->txtNick->text(), tab.code(), tab.line());
    tab.appendLine(sent.paneLine);
    // A line that reached no one stays, ready to go to whom the teacher chooses.
    if (sent.delivered)
        tab.clearLine();
    else
        showRecipient();
    tab.focusInput();
}

void frmMain::SendChat_Click()
{
    sendFrom(*m_chinese, &server::TeacherChat::chineseChat);
}

void frmMain::Command6_Click()
{
    sendFrom(*m_pinyin, &server::TeacherChat::pinyinChat);
}

void frmMain::Command10_Click()
{
    sendFrom(*m_multi, &server::TeacherChat::multiChat);
}

void frmMain::renameTeacher()
{
    const server::TeacherChat::Rename r = m_room->teacher().rename(m_ui->txtNick->text());
    // A refused rename reports the collision in the chat pane and puts back the last accepted
    // nickname.
    if (!r.done) {
        appendToPane(server::Pane::Chat, QStringLiteral("Nick Colission Detected.\r\n"));
        m_ui->txtNick->setText(m_nickTag);
        return;
    }
    // The accepted name is r.nick, which may differ from what was typed, so both the box and
    // m_nickTag take it, and the user list is redrawn to show it.
    m_nickTag = r.nick;
    m_ui->txtNick->setText(r.nick);
    showUserList(m_room->server().users().entries());
    appendToPane(server::Pane::Chat, r.paneLine);
}

void frmMain::userChosen(int entry)
{
    // An entry with no row, such as -1, gives an empty name. The name goes to the mini box pressed
    // last (m_selectedMiniBox), and then the room records the choice.
    const QString name = m_ui->lstUsers->item(entry) ? m_ui->lstUsers->item(entry)->text() : QString();
    m_ui->LblStudent[m_selectedMiniBox]->setName(name);
    m_room->teacher().choose(entry);
    showRecipient();
}

void frmMain::showRecipient()
{
    // Choosing "Send to all" again leaves the label as it was.
    if (!m_ui->ChooseSend[1]->isChecked())
        return;
    const server::TeacherChat::Label label = m_room->teacher().recipientLabel();
    m_ui->Lblusers->setFullText(label.before, label.name, label.after);
}

void frmMain::setPenWidthText(const QString& text)
{
    // A leading number above kMaxPenWidth is replaced by the maximum. setText emits textChanged
    // again, so this method runs once more with the maximum and takes the normal path below.
    if (protocol::leadingNumber(text) > protocol::kMaxPenWidth) {
        m_ui->txtWidth->setText(QString::number(protocol::kMaxPenWidth));
        return;
    }
    const auto width = server::TeacherChat::penWidthOf(text);
    // Text that penWidthOf cannot read leaves the pad, the slider and the room as they were.
    if (!width)
        return;
    m_ui->picME->setPenWidth(*width);
    {
        // Blocking the slider's signals means setting it here raises no valueChanged.
        const QSignalBlocker quiet(m_ui->Slider1);
        m_ui->Slider1->setValue(*width);
    }
    // The room gets the raw text, not the parsed width.
    m_room->teacher().penWidth(text);
}

} // namespace chat::classroom
