/*
 * The teacher's server window builds its widgets, creates the ChatServer and then a TeacherChat on
 * it, and wires the widgets to both. The teacher's chat lines, renames and pen actions go through
 * TeacherChat, which decides the recipients; the pane lines it returns are shown here. The server
 * calls back into the hooks below to show students' lines, names, drawings, status and the user
 * list. onLoad applies the stored settings, makes the teacher entry 0 and then starts listening;
 * onQueryUnload saves the nickname and character set.
 */
#include "chat/server/ui/frmMain.h"

#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/ServerRoster.h"
#include "chat/client/ui/ToneBox.h"
#include "chat/protocol/Arguments.h"
#include "chat/protocol/CodeItems.h"
#include "input/CharacterIndex.h"
#include "input/ui/PinyinBox.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FontRow.h"
#include "widgets/SpeechPanel.h"
#include "windows/HelpWindow.h"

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
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace chat::server {

using platform::OleColor;

frmMain::frmMain(platform::AppContext& context) : frmMain(context, ChatServerOptions{}) {}

frmMain::frmMain(platform::AppContext& context, ChatServerOptions options)
    : windows::ChatServerWindow(context)
    , m_record(ServerSettings::defaults())
{
    // build() must come first: the server takes txtNick's text as the teacher's starting name, and
    // TeacherChat keeps a reference to that server, so it is created after it.
    build();
    m_server = std::make_unique<ChatServer>(*this, txtNick->text(), options);
    m_teacher = std::make_unique<TeacherChat>(*m_server);
    // These are the boxes that take the Chinese font and the other font; the classroom adds more
    // through addChineseFontBox and addOtherFontBox.
    m_chineseBoxes = {txtChinaChat, TextBox3, TextBox7, TextBox8, TextBox9, Txtpinyin, Text2, Label5, Label19};
    m_otherBoxes = {txtChat, TxtMe, TextBox2, TextBox6, Text4, lstUsers};
    buildBoard();
    buildTests();
    // Wiring comes after m_teacher exists, because the connected lambdas call it.
    wire();
    wireDrawing();
    wireSettings();
}

frmMain::~frmMain()
{
    // The board's service goes before the server whose dispatcher calls it.
    m_server->dispatcher().setBoardHandler(nullptr);
}

void frmMain::wire()
{
    auto& index = input::characterIndex();
    // In the Chinese tab, Enter in the pinyin box sends through SendChat_Click, the same path as
    // the Send button.
    auto chinese = input::PinyinBox::lineTarget(TextBox3, &m_chinaChatCode);
    chinese.send = [this] { SendChat_Click(); };
    chinese.hideWindow = [this] { hide(); };
    m_chineseInput = new input::PinyinBox(TextBox2, Label5, input::PinyinBoxPolicy::serverChat(), chinese, index);

    auto multi = input::PinyinBox::lineTarget(TextBox8, &m_multiChatCode);
    multi.hideWindow = [this] { hide(); };
    m_multiInput = new input::PinyinBox(TextBox6, Label19, input::PinyinBoxPolicy::serverMultiChat(), multi, index);

    // Enter in the pinyin chat box does not send.
    new client::ToneBox(Text2, &m_pinyinChatCode, [](bool) {});
    // In the multi tab, Enter in the tone box appends its text to the composed line after a space
    // and clears the box, ready for the next syllable.
    new client::ToneBox(TextBox9, &m_multiChatCode, [this](bool) {
        TextBox8->setText(TextBox8->text() + u' ' + TextBox9->text());
        TextBox9->clear();
    });
    // A typed word adds its code item to m_multiChatCode and its text to the shown line, so the
    // code and the text grow together.
    connect(Text4, &QLineEdit::returnPressed, this, [this] {
        m_multiChatCode += protocol::code::wordItem(Text4->text());
        TextBox8->setText(TextBox8->text() + u' ' + Text4->text());
        Text4->clear();
    });

    // " Server "
    connect(cmdServer, &QPushButton::clicked, this, &frmMain::startServer);
    connect(TxtMe->lineEdit(), &QLineEdit::returnPressed, this, &frmMain::sendChatLine);
    connect(Command8, &QPushButton::clicked, TxtMe, &QComboBox::clearEditText);
    connect(Command1, &QPushButton::clicked, txtChat, &QPlainTextEdit::clear);
    connect(txtNick, &QLineEdit::returnPressed, this, &frmMain::renameTeacher);
    connect(Command18, &QPushButton::clicked, this,
            [this] { windows::ShowHelpWindow(context(), QStringLiteral("\\server.rtf")); });
    // Only the button turning on acts; each radio switch fires toggled on both buttons.
    connect(ChooseSend[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_teacher->sendToAll();
    });
    // Choosing one recipient takes the user list's current row as the choice and moves SSTab1 to
    // its second page.
    connect(ChooseSend[1], &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        m_teacher->sendToEntry(lstUsers->currentRow());
        SSTab1->setCurrentIndex(1);
    });
    connect(lstUsers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { userClicked(lstUsers->row(item)); });

    // The chat tabs.
    connect(SendChat, &QPushButton::clicked, this, &frmMain::SendChat_Click);
    // The code buffer is cleared along with the shown line, and the engine is reset to empty text
    // at position 0, so no old candidates or code remain.
    connect(Command14, &QPushButton::clicked, this, [this] {
        TextBox2->clear();
        m_chineseInput->engine().textChanged(QString(), 0);
        TextBox3->clear();
        m_chinaChatCode.clear();
    });
    connect(Command13, &QPushButton::clicked, txtChinaChat, &QTextEdit::clear);
    connect(Command6, &QPushButton::clicked, this, &frmMain::Command6_Click);
    connect(Command12, &QPushButton::clicked, this, [this] {
        Text2->clear();
        m_pinyinChatCode.clear();
    });
    connect(Command11, &QPushButton::clicked, Txtpinyin, &QTextEdit::clear);
    connect(Command10, &QPushButton::clicked, this, &frmMain::Command10_Click);
    connect(Command20, &QPushButton::clicked, this, [this] {
        TextBox8->clear();
        TextBox6->clear();
        m_multiInput->engine().textChanged(QString(), 0);
        TextBox9->clear();
        Text4->clear();
        m_multiChatCode.clear();
    });
    connect(Command19, &QPushButton::clicked, TextBox7, &QTextEdit::clear);

    // The date and time fill status panels 5 and 6 at once through showNow, then refresh every
    // second.
    auto* clock = new QTimer(this);
    clock->setInterval(1000);
    const auto showNow = [this] {
        const QDateTime now = QDateTime::currentDateTime();
        StatusBar1[5]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
        StatusBar1[6]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    };
    connect(clock, &QTimer::timeout, this, showNow);
    showNow();
    clock->start();
}

void frmMain::wireDrawing()
{
    picME->installEventFilter(this);
    txtWidth->installEventFilter(this);
    // m_strokeStarts is set by a press on the pad, and std::exchange reads and clears it. So after
    // a press followed by three pieces, the first piece sends strokeStart with its start point,
    // and the next two are sent as pieces.
    connect(picME, &widgets::DrawingPad::strokePiece, this, [this](int x1, int y1, int x2, int y2) {
        if (std::exchange(m_strokeStarts, false))
            m_teacher->strokeStart(txtWidth->text(), x1, y1);
        else
            m_teacher->strokePiece(x1, y1, x2, y2);
    });
    // The picked colour goes to the pad and the swatch, and its stored colour number goes to
    // everyone.
    connect(pCol, &widgets::ColorPalette::picked, this, [this](const QColor& c) {
        picME->setPenColor(c);
        Shape3->setFillColor(OleColor::fromQColor(c));
        m_teacher->penColor(OleColor::fromQColor(c).stored());
    });
    connect(txtWidth, &QLineEdit::textChanged, this, &frmMain::setPenWidthText);
    // Setting the text fires setPenWidthText, which applies and sends the width. The swatch is
    // value × 15 twips square, for example 4 → 60 twips.
    connect(Slider1, &QSlider::valueChanged, this, [this](int value) {
        txtWidth->setText(QString::number(value));
        const int side = platform::twipsToPixels(this, value * 15);
        Shape3->setFixedSize(side, side);
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        picME->clear();
        m_teacher->clearPad();
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Deferring selectAll to the event loop lets the click's own cursor placement happen first, so
    // the selection is not undone.
    if (watched == txtWidth && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)) {
        // A click or the focus selects the whole width, ready to be typed over.
        QTimer::singleShot(0, txtWidth, &QLineEdit::selectAll);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // The width is applied at the press, so a width typed but not yet accepted by
        // setPenWidthText still shapes the new stroke.
        if (watched == picME) {
            // A stroke takes the width box's pen first; a width the pad
            // cannot take leaves the old one.
            if (const auto w = TeacherChat::penWidthOf(txtWidth->text()))
                picME->setPenWidth(*w);
            m_strokeStarts = true;
        }
        // The pressed mini box becomes the one whose label userClicked sets.
        for (int i = 0; i < kMiniBoxes; ++i)
            if (watched == StudentPicMini[i])
                m_selectedMiniBox = i;
    }
    // The base class still sees every event; this filter only observes.
    return windows::ChatServerWindow::eventFilter(watched, event);
}

void frmMain::onLoad()
{
    setWindowTitle(QStringLiteral("Brushtalk v2.0 - Running on ") + QHostInfo::localHostName());
    lblST->setText(QStringLiteral("Idle"));
    StatusBar1[2]->setText(QHostInfo::localHostName());
    StatusBar1[3]->setText(QStringLiteral("IP: ") + widgets::localIpAddress());
    setTestTable(QStringLiteral("List1"));

    QString error;
    // If loading fails, m_record keeps the defaults set in the constructor, and the error shows in
    // the status bar.
    if (auto record = ServerSettings::load(context().folder.path(), &error))
        m_record = *record;
    else
        showSettingsError(error);
    const ServerSettings::Record design = ServerSettings::defaults();
    using F = ServerSettings::Field;
    // A field stored as null falls back to its design default.
    auto field = [&](F f) { return m_record[f].isNull() ? design[f] : m_record[f]; };
    auto fontOf = [&](F name, F size, F bold, F underline) {
        return widgets::FontRow::storedFont(m_dialogFont, field(name), field(size), field(bold), field(underline));
    };
    // Each font is built on the current m_dialogFont and stored there just before the call that
    // follows it, so each set must come before its call.
    m_dialogFont = fontOf(F::ChineseFontName, F::ChineseFontSize, F::ChineseBold, F::ChineseUnderline);
    ChineseFont();
    m_dialogFont = fontOf(F::OtherFontName, F::OtherFontSize, F::OtherBold, F::OtherUnderline);
    NormalFont();
    // A colour that does not parse as a number falls back to the design value.
    auto colorField = [&](F f) {
        bool ok = false;
        const qlonglong v = field(f).toLongLong(&ok);
        return ok ? OleColor::fromStored(v) : OleColor::fromStored(design[f].toLongLong());
    };
    Shape1->setFillColor(colorField(F::BackColor));
    Shape2->setFillColor(colorField(F::TextColor));
    if (ServerSettings::isTraditional(m_record[F::CharacterSet]))
        Option1->setChecked(true);
    else
        setCharacterSet(false);
    if (const QString nick = m_record[F::Nickname].toString(); !nick.isEmpty())
        txtNick->setText(nick);
    // m_nickTag holds the last accepted name, which a refused rename and restoreTeacherNick put
    // back into txtNick.
    m_nickTag = txtNick->text();
    m_teacher->setPreviousNick(txtNick->text());
    OcxColors();
    SSTab1->setCurrentIndex(0);
    MsgTab->setCurrentIndex(0);
    openClassroom();
    openBoard();

    m_speech->start(nullptr);

    // The teacher is entry 0 before any student can connect.
    m_server->setTeacherNick(txtNick->text());
    m_server->setTeacherAddress(widgets::localIpAddress());
    showUserList(m_server->users().entries());
    startServer();
}

void frmMain::onQueryUnload()
{
    m_record[ServerSettings::Nickname] = txtNick->text();
    // The character set is stored as 1 when Option1 (traditional) is checked, else 0.
    m_record[ServerSettings::CharacterSet] = Option1->isChecked() ? 1 : 0;
    save(ServerSettings::closingFields());
    m_speech->release();
}

void frmMain::setTestTable(const QString& table)
{
    m_testTable = table;
    Lbldb->setText(QStringLiteral("Test file = ") + table);
    // In onLoad this runs before openClassroom, so at that point the table name is only stored and
    // shown.
    if (m_classroom)
        m_classroom->engine().setListTable(table);
}

void frmMain::startServer()
{
    // A true result needs nothing more. Without a dialogs service a failure stays silent;
    // otherwise the teacher sees the listen error and the button caption to press again.
    if (m_server->pressServerButton() || !context().dialogs)
        return;
    context().dialogs->message(this, QStringLiteral("Brushtalk"),
                               QStringLiteral("The chat server cannot listen for students: %1\n\nAnother program may "
                                              "be using the port. Close it and press \"%2\" again.")
                                   .arg(m_server->listenError(), m_server->serverCaption()),
                               platform::Dialogs::Icon::Warning);
}

void frmMain::save(const QList<ServerSettings::Field>& fields)
{
    QString error;
    // A failed save only reports in status panel 4; the window closes regardless.
    if (!ServerSettings::save(context().folder.path(), m_record, fields, &error))
        showSettingsError(error);
}

void frmMain::showSettingsError(const QString& error)
{
    StatusBar1[4]->setText(QStringLiteral("Settings: ") + error);
}

// ---- the classroom's hooks

void frmMain::installTestPanel(QWidget* panel)
{
    TestPage->layout()->addWidget(panel);
}

void frmMain::installBoardPage(int page, QWidget* content)
{
    if (QWidget* p = MsgTab->widget(page))
        p->layout()->addWidget(content);
}

void frmMain::addChineseFontBox(QWidget* box)
{
    m_chineseBoxes << box;
    box->setFont(txtChinaChat->font());
}

void frmMain::addOtherFontBox(QWidget* box)
{
    m_otherBoxes << box;
    box->setFont(txtChat->font());
}

// ---- what the engine shows

void frmMain::appendToPane(Pane pane, const QString& text)
{
    // Each pane moves the focus to its tab's input box, except the multi pane, which takes the
    // focus itself.
    switch (pane) {
    case Pane::Chat: widgets::appendToPane(txtChat, text); break;
    case Pane::Chinese:
        widgets::appendToPane(txtChinaChat, text);
        TextBox2->setFocus();
        break;
    case Pane::Pinyin:
        widgets::appendToPane(Txtpinyin, text);
        Text2->setFocus();
        break;
    case Pane::Multi:
        widgets::appendToPane(TextBox7, text);
        TextBox7->setFocus();
        break;
    }
}

// The row is kept by position. Entries are only emptied, never removed, so a rebuilt list keeps
// the same row under the same place.
void frmMain::showUserList(const QStringList& entries)
{
    const int row = lstUsers->currentRow();
    lstUsers->clear();
    lstUsers->addItems(entries);
    if (row >= 0 && row < lstUsers->count())
        lstUsers->setCurrentRow(row);
}

void frmMain::setStudentName(int socket, const QString& name)
{
    // Only sockets below kMiniBoxes have a label and a mini pad; other sockets are ignored here.
    if (socket >= 0 && socket < kMiniBoxes)
        LblStudent[socket]->setText(name);
}

void frmMain::resetStudent(int socket)
{
    if (socket >= 0 && socket < kMiniBoxes) {
        LblStudent[socket]->clear();
        StudentPicMini[socket]->clear();
    }
    // The studentLeft hook is optional and is called for every socket, with or without a mini box.
    if (studentLeft)
        studentLeft(socket);
}

void frmMain::restoreTeacherNick()
{
    txtNick->setText(m_nickTag);
}

void frmMain::clearTeacherPads()
{
    picME->clear();
    picOther->clear();
}

void frmMain::drawStudentLine(int socket, const QLineF& full, const Pen& fullPen, const QLineF& mini,
                              const Pen& miniPen)
{
    // The full-size line always goes to picOther; the mini copy only when the socket has a mini
    // pad.
    picOther->drawLine(full, fullPen.width, widgets::colorOf(OleColor::fromStored(fullPen.color)));
    if (socket >= 0 && socket < kMiniBoxes)
        StudentPicMini[socket]->drawLine(mini, miniPen.width, widgets::colorOf(OleColor::fromStored(miniPen.color)));
}

void frmMain::clearStudentDrawing(int socket)
{
    picOther->clear();
    if (socket >= 0 && socket < kMiniBoxes)
        StudentPicMini[socket]->clear();
}

void frmMain::setStatus(const QString& text)
{
    lblST->setText(text);
}

void frmMain::setServerCaption(const QString& caption)
{
    cmdServer->setText(caption);
}

// ---- the teacher's sends

void frmMain::sendChatLine()
{
    const QString line = TxtMe->currentText();
    // "/clear" only empties the local pane: it is not sent and not kept in the history.
    if (line == QStringLiteral("/clear")) {
        txtChat->clear();
        TxtMe->clearEditText();
        TxtMe->setFocus();
        return;
    }
    // The line joins the combo's history whether or not TeacherChat delivered it.
    appendToPane(Pane::Chat, m_teacher->chatLine(txtNick->text(), line));
    TxtMe->addItem(line);
    TxtMe->clearEditText();
    TxtMe->setFocus();
}

void frmMain::SendChat_Click()
{
    // The code and the shown line are cleared together after each send, so the next line starts
    // from nothing.
    widgets::appendToPane(txtChinaChat, m_teacher->chineseChat(txtNick->text(), m_chinaChatCode, TextBox3->text()));
    m_chinaChatCode.clear();
    TextBox3->clear();
    TextBox2->setFocus();
}

void frmMain::Command6_Click()
{
    widgets::appendToPane(Txtpinyin, m_teacher->pinyinChat(txtNick->text(), m_pinyinChatCode, Text2->text()));
    Text2->clear();
    m_pinyinChatCode.clear();
    Text2->setFocus();
}

void frmMain::Command10_Click()
{
    widgets::appendToPane(TextBox7, m_teacher->multiChat(txtNick->text(), m_multiChatCode, TextBox8->text()));
    TextBox8->clear();
    m_multiChatCode.clear();
    TextBox6->setFocus();
}

void frmMain::renameTeacher()
{
    const TeacherChat::Rename r = m_teacher->rename(txtNick->text());
    // A refused name puts back the last accepted one; an accepted one refreshes the list, because
    // entry 0 has changed.
    if (!r.done) {
        appendToPane(Pane::Chat, QStringLiteral("Nick Colission Detected.\r\n"));
        txtNick->setText(m_nickTag);
        return;
    }
    m_nickTag = r.nick;
    txtNick->setText(r.nick);
    showUserList(m_server->users().entries());
    appendToPane(Pane::Chat, r.paneLine);
}

void frmMain::userClicked(int entry)
{
    // A row with no item names nobody, and the label is left empty.
    const QString name = lstUsers->item(entry) ? lstUsers->item(entry)->text() : QString();
    LblStudent[m_selectedMiniBox]->setText(name);
    // The mini box label changes either way; the recipient changes only while the one-recipient
    // option is on.
    if (!ChooseSend[1]->isChecked())
        return;
    Lblusers->setText(QStringLiteral("Sending to user: ") + name);
    m_teacher->sendToEntry(entry);
}

void frmMain::setPenWidthText(const QString& text)
{
    // Text above the maximum is replaced by the maximum. That fires textChanged again, and the
    // send happens in that second call. For example, "500" becomes the maximum and is then
    // applied.
    if (protocol::leadingNumber(text) > TeacherChat::kMaxPenWidth) {
        txtWidth->setText(QString::number(TeacherChat::kMaxPenWidth));
        return;
    }
    const auto width = TeacherChat::penWidthOf(text);
    // No leading number, or one below 1, changes nothing and sends nothing.
    if (!width)
        return;
    picME->setPenWidth(*width);
    {
        // Blocking the slider keeps its valueChanged from rewriting what the teacher is typing;
        // without it, "3.6" would round to 4 and the box would read "4".
        const QSignalBlocker quiet(Slider1);
        Slider1->setValue(*width);
    }
    // The typed text itself, not the rounded width, is what everyone is sent.
    m_teacher->penWidth(text);
}

} // namespace chat::server
