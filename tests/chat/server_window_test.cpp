// The teacher's chat window over loopback with scripted students: its load,
// every sender and the recipient rule, drawing both ways, the mini boxes,
// rename, students' names (markup, long, named like the recipient label's
// states) shown as typed without moving the window, fonts and colours with
// the stored record, a port in use, a full class and a listening socket
// that fails.
#include "ComposeSupport.h"
#include "PadTestSupport.h"
#include "PaneBoundSupport.h"
#include "ServerWindowSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/TestPanel.h"
#include "chat/server/ServerSettings.h"
#include "platform/ui/KeyLocks.h"
#include "support/CaptionChecks.h"
#include "support/GlyphChecks.h"
#include "support/QStringPrinter.h"
#include "support/WindowShots.h"
#include "support/WrittenOrder.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FontRow.h"
#include "widgets/SpeechPanel.h"
#include "widgets/ToneVowelFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <vector>

using namespace chattest;
using chat::server::ServerSettings;
using testsupport::control;
using F = chat::server::ServerSettings::Field;

namespace {

class ServerWindow : public ::testing::Test {
public: // the tables' rows drive it too
    void SetUp() override
    {
        for (const char* nick : {"Ann", "Bo", "Cy"}) {
            m_students.push_back(std::make_unique<ScriptedStudent>(m_teacher.port(), QString::fromLatin1(nick)));
            ASSERT_TRUE(waitUntil(
                [&] { return control<QListWidget>(w(), "lstUsers")->count() == int(m_students.size()) + 1; }));
        }
        for (auto& st : m_students)
            ASSERT_TRUE(st->client.waitForText("Cy"));
        forget();
    }
    chat::classroom::frmMain& w() { return *m_teacher.window; }
    QListWidget* users() { return control<QListWidget>(w(), "lstUsers"); }
    // Lblusers as the teacher can read it whole (printable where a check fails).
    std::string label() { return chattest::readWhole(control<QLabel>(w(), "Lblusers")).toStdString(); }
    // Ann, Bo and Cy (0 to 2), then whoever joined since, in that order.
    Client& student(int k) { return m_students[k]->client; }
    // Every student whose connection is open.
    std::vector<Client*> present()
    {
        std::vector<Client*> open;
        for (auto& st : m_students)
            if (st->client.socket.state() == QAbstractSocket::ConnectedState)
                open.push_back(&st->client);
        return open;
    }
    void forget()
    {
        for (Client* c : present())
            c->take();
    }
    // Waits until every student in `reached` holds `text`, then lets the
    // others' sockets drain and checks they did not get it.
    void expectOnly(const QByteArray& text, const std::vector<Client*>& reached)
    {
        for (Client* c : reached)
            EXPECT_TRUE(c->waitForText(text)) << "a student lacks " << text.toStdString();
        // A marker to all after it: once it arrives, anything earlier has too.
        m_teacher.window->room().server().sendToEvery("\x01marker;x\r\n");
        const std::vector<Client*> open = present();
        for (std::size_t k = 0; k < m_students.size(); ++k) {
            Client* c = &student(int(k));
            if (std::ranges::find(open, c) == open.end())
                continue;
            ASSERT_TRUE(c->waitForText("marker"));
            const bool wanted = std::ranges::find(reached, c) != reached.end();
            EXPECT_EQ(c->received.contains(text), wanted) << "student " << k << ": " << text.toStdString();
        }
        forget();
    }
    void expectOnly(const QByteArray& text, std::initializer_list<int> reached)
    {
        std::vector<Client*> clients;
        for (int k : reached)
            clients.push_back(&student(k));
        expectOnly(text, clients);
    }
    void chooseStudent(int entry)
    {
        control<QRadioButton>(w(), "ChooseSend", 1)->setChecked(true);
        users()->setCurrentRow(entry);
        emit users()->itemClicked(users()->item(entry));
    }

    // The class changing: student k leaves, a newcomer joins (into the
    // first free place), student k takes a new name.
    void leave(int k)
    {
        const QString name = users()->item(k + 1)->text();
        student(k).send(chat::protocol::build(chat::protocol::MessageId::Closed));
        ASSERT_TRUE(waitUntil([&] { return users()->item(k + 1)->text().isEmpty(); })) << name.toStdString();
        ASSERT_TRUE(waitUntil([&] { return student(k).socket.state() == QAbstractSocket::UnconnectedState; }));
    }
    // The newcomer is students' last; row, when given, is the entry it must take.
    void join(const QString& nick, int row = -1)
    {
        m_students.push_back(std::make_unique<ScriptedStudent>(m_teacher.port(), nick));
        ASSERT_TRUE(m_students.back()->client.waitForText(chat::protocol::joinMessage(nick)));
        if (row >= 0) {
            ASSERT_EQ(users()->item(row)->text(), nick);
        }
        forget();
    }
    void rename(int k, const QString& nick)
    {
        student(k).send(chat::protocol::build(chat::protocol::MessageId::ChNick, nick));
        ASSERT_TRUE(waitUntil([&] { return users()->findItems(nick, Qt::MatchExactly).size() == 1; }));
    }

    // The teacher's own hands on the shown window: a tab, a recipient
    // option (on " Server "), a row of the list (on " Calligraphy"), a
    // chat line typed and entered.
    void showWindow()
    {
        w().show();
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
    void showTab(int tab)
    {
        auto* tabs = control<QTabWidget>(w(), "SSTab1");
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
        ASSERT_EQ(tabs->currentIndex(), tab);
    }
    void clickOption(int option)
    {
        showTab(0);
        auto* button = control<QRadioButton>(w(), "ChooseSend", option);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        ASSERT_TRUE(button->isChecked());
    }
    void clickRow(int row)
    {
        showTab(1);
        QTest::mouseClick(users()->viewport(), Qt::LeftButton, {},
                          users()->visualItemRect(users()->item(row)).center());
    }
    void say(const QString& line)
    {
        showTab(0);
        auto* me = control<QComboBox>(w(), "TxtMe");
        me->setFocus();
        me->setEditText(line);
        QTest::keyClick(me, Qt::Key_Return); // where a key goes while the box has the focus
    }

    TeacherMachine m_teacher;
    std::vector<std::unique_ptr<ScriptedStudent>> m_students;
};

// what a student receives, the conversation that shows it, the echo there
// and the box that holds the line until it goes.
struct TeacherSend {
    const char* name;
    std::function<void(chat::classroom::frmMain&)> send;
    QByteArray wire;
    std::function<QString(chat::classroom::frmMain&)> pane;
    QString echo;
    std::function<QString(chat::classroom::frmMain&)> line;
};

std::vector<TeacherSend> teacherSends()
{
    const auto text = [](const char* box) { return [box](auto& w) { return control<QLineEdit>(w, box)->text(); }; };
    return {
        {"chat",
         [](auto& w) {
             auto* me = control<QComboBox>(w, "TxtMe");
             me->setEditText("hi all");
             emit me->lineEdit()->returnPressed();
         },
         "\x01"
         "chat;Teacher :hi all\r\n",
         [](auto& w) { return control<QPlainTextEdit>(w, "txtChat")->toPlainText(); }, "Teacher :hi all\n",
         [](auto& w) { return control<QComboBox>(w, "TxtMe")->currentText(); }},
        {"pinyin",
         [](auto& w) {
             QTest::keyClicks(control<QLineEdit>(w, "Text2"), "ma3");
             control<QPushButton>(w, "Command6")->click();
         },
         "\x01pinyin;Teacher :\x03m:\x03"
         "a:&H306:\r\n",
         [](auto& w) { return control<QTextEdit>(w, "Txtpinyin")->toPlainText(); }, utf16(u"Teacher :ma\u0306\n"),
         text("Text2")},
        {"multi",
         [](auto& w) {
             QTest::keyClicks(control<QLineEdit>(w, "Text4"), "ok");
             QTest::keyClick(control<QLineEdit>(w, "Text4"), Qt::Key_Return);
             control<QPushButton>(w, "Command10")->click();
         },
         "\x01multichat;Teacher : \x02ok:\r\n",
         [](auto& w) { return control<QTextEdit>(w, "TextBox7")->toPlainText(); }, "Teacher:  ok\n", text("TextBox8")},
        {"chinese",
         [](auto& w) {
             QTest::keyClicks(control<QLineEdit>(w, "TextBox2"), "ni");
             QTest::keyClick(control<QLineEdit>(w, "TextBox2"), Qt::Key_1);
             control<QPushButton>(w, "SendChat")->click();
         },
         "\x01"
         "chinachat;Teacher:20320:\r",
         [](auto& w) { return control<QTextEdit>(w, "txtChinaChat")->toPlainText(); }, utf16(u"Teacher:\u4f60\n"),
         text("TextBox3")},
    };
}

TEST_F(ServerWindow, EverySenderFollowsTheRecipientRule)
{
    const std::vector<TeacherSend> cases = teacherSends();
    struct Choice {
        const char* name;
        int entry; // -1: send to all
        std::initializer_list<int> reached;
    };
    const Choice choices[]{{"all", -1, {0, 1, 2}}, {"entry 2", 2, {1}}, {"the teacher's own entry", 0, {}}};
    for (const Choice& choice : choices) {
        if (choice.entry < 0)
            control<QRadioButton>(w(), "ChooseSend", 0)->setChecked(true);
        else
            chooseStudent(choice.entry);
        for (const TeacherSend& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " to " + choice.name);
            c.send(w());
            expectOnly(c.wire, choice.reached);
            EXPECT_TRUE(c.pane(w()).endsWith(c.echo)) << c.pane(w()).toStdString();
        }
    }
    EXPECT_TRUE(w().pinyinChatCode().isEmpty());
    EXPECT_TRUE(w().multiChatCode().isEmpty());
    EXPECT_TRUE(w().chinaChatCode().isEmpty());
    EXPECT_EQ(control<QComboBox>(w(), "TxtMe")->count(), 3); // the history keeps every line sent

    // "/clear" empties the pane and sends nothing; "/Clear" is a line.
    control<QRadioButton>(w(), "ChooseSend", 0)->setChecked(true);
    control<QComboBox>(w(), "TxtMe")->setEditText("/clear");
    emit control<QComboBox>(w(), "TxtMe")->lineEdit()->returnPressed();
    EXPECT_TRUE(control<QPlainTextEdit>(w(), "txtChat")->toPlainText().isEmpty());
    control<QComboBox>(w(), "TxtMe")->setEditText("/Clear");
    emit control<QComboBox>(w(), "TxtMe")->lineEdit()->returnPressed();
    expectOnly("\x01"
               "chat;Teacher :/Clear\r\n",
               {0, 1, 2});
}

// At the opening size, the label in every state while one recipient is to
// be chosen: nobody, a student with a nickname of the longest kind there
// and gone, and her empty place. What it says of the choice stays readable
// (the name gives way), the whole text is its tool tip, and the window
// keeps its size.
TEST_F(ServerWindow, TheRecipientLabelReadsInEveryStateAtTheOpeningSize)
{
    showWindow();
    const QSize opening = w().size();
    const QString longest = "Wilhelmina Fairweather-Montgomery Smythe";
    ASSERT_EQ(longest.size(), chat::protocol::kMaxNickLength);
    join(longest, 4);
    auto* shown = control<QLabel>(w(), "Lblusers");
    const auto expectReadable = [&](const QString& whole, const QString& start, const QString& end) {
        showTab(0);
        ASSERT_TRUE(shown->isVisible());
        EXPECT_EQ(label(), whole.toStdString());
        EXPECT_TRUE(shown->text().startsWith(start)) << shown->text().toStdString();
        EXPECT_TRUE(shown->text().endsWith(end)) << shown->text().toStdString();
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->contentsRect().width());
    };
    clickOption(1);
    expectReadable("Sending to no one: nobody is chosen in the list",
                   "Sending to no one: ", "nobody is chosen in the list");
    clickRow(4);
    expectReadable("Sending to user: " + longest, "Sending to user: ", "");
    leave(3);
    expectReadable("Sending to no one: " + longest + " has left the class",
                   "Sending to no one: ", " has left the class");
    clickRow(4);
    expectReadable("Sending to no one: the place chosen is empty", "Sending to no one: ", "the place chosen is empty");
    EXPECT_EQ(w().size(), opening);
}

// More students than the list shows at once: the teacher scrolls to the
// end. Joins, renames and leaves rebuild the list where she scrolled, with
// her chosen row marked while that student is there.
TEST_F(ServerWindow, RebuildingTheListKeepsWhereSheScrolled)
{
    showWindow();
    clickOption(1);
    clickRow(2);
    QScrollBar* bar = users()->verticalScrollBar();
    for (int i = 0; bar->maximum() < 4 && i < chat::protocol::kPlaces - 4; ++i)
        ASSERT_NO_FATAL_FAILURE(join(QStringLiteral("Student %1").arg(i)));
    ASSERT_GE(bar->maximum(), 4);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    const auto expectKept = [&](const char* after) {
        QCoreApplication::processEvents(); // what the list does after a change, done
        EXPECT_EQ(bar->value(), scrolled) << after;
    };
    join("Eve");
    expectKept("a join");
    rename(0, "Annie");
    expectKept("a rename");
    leave(2);
    expectKept("a leave");
    ASSERT_EQ(users()->selectedItems().size(), 1);
    EXPECT_EQ(users()->selectedItems().first()->text(), "Bo");
    leave(1);
    expectKept("her chosen student leaving");
    EXPECT_TRUE(users()->selectedItems().isEmpty());
    join("Fay", 2);
    expectKept("a join into the chosen place");
    EXPECT_TRUE(users()->selectedItems().isEmpty());
}

// Bo, the one recipient, leaves; a newcomer takes Bo's place and entry, and
// Bo joins again. Each of the four sends reaches no one and is not shown as
// sent: the conversation says why, the line stays in its box, and the label
// says Bo has left. Choosing a student again sends to that student.
TEST_F(ServerWindow, APrivateLineToAStudentWhoLeftIsShownAsNotDelivered)
{
    chooseStudent(2); // Bo, on socket 1
    student(1).send(chat::protocol::build(chat::protocol::MessageId::Closed));
    ASSERT_TRUE(waitUntil([&] { return control<QListWidget>(w(), "lstUsers")->item(2)->text().isEmpty(); }));
    const QString hasLeft = "Sending to no one: Bo has left the class";
    EXPECT_EQ(chattest::readWhole(control<QLabel>(w(), "Lblusers")), hasLeft);

    ScriptedStudent di(m_teacher.port(), QStringLiteral("Di"));
    ASSERT_TRUE(waitUntil([&] { return control<QListWidget>(w(), "lstUsers")->item(2)->text() == "Di"; }));
    ScriptedStudent bo(m_teacher.port(), QStringLiteral("Bo"));
    ASSERT_TRUE(waitUntil([&] { return control<QListWidget>(w(), "lstUsers")->count() == 5; }));
    std::vector<Client*> everyone{&student(0), &student(2), &di.client, &bo.client};
    for (Client* c : everyone)
        ASSERT_TRUE(c->waitForText("Bo Has joined"));
    for (Client* c : everyone)
        c->take();

    const QString notDelivered =
        "Not delivered: Bo has left the class, so the line reached no one. Choose a student in the list again, "
        "or send to all.\n";
    for (const TeacherSend& c : teacherSends()) {
        SCOPED_TRACE(c.name);
        control<QLabel>(w(), "Lblusers")->clear();
        c.send(w());
        EXPECT_TRUE(c.pane(w()).endsWith(notDelivered)) << c.pane(w()).toStdString();
        EXPECT_FALSE(c.pane(w()).contains(c.echo));
        EXPECT_FALSE(c.line(w()).isEmpty()); // the line waits for a recipient
        EXPECT_EQ(chattest::readWhole(control<QLabel>(w(), "Lblusers")), hasLeft);
    }
    m_teacher.window->room().server().sendToEvery("\x01marker;x\r\n");
    for (Client* c : everyone) {
        ASSERT_TRUE(c->waitForText("marker"));
        EXPECT_EQ(c->received, "\x01marker;x\r\n");
    }
    EXPECT_EQ(control<QComboBox>(w(), "TxtMe")->count(), 0); // nothing joined the history

    // Chosen again, the newcomer gets the line that waited.
    chooseStudent(2);
    emit control<QComboBox>(w(), "TxtMe")->lineEdit()->returnPressed();
    EXPECT_TRUE(di.client.waitForText("\x01"
                                      "chat;Teacher :hi all\r\n"));
    EXPECT_TRUE(control<QPlainTextEdit>(w(), "txtChat")->toPlainText().endsWith("Teacher :hi all\n"));
    EXPECT_EQ(chattest::readWhole(control<QLabel>(w(), "Lblusers")), "Sending to user: Di");
}

// Bo leaves and the teacher then chooses Bo's empty place: no line is shown
// as sent to it, and each stays in its box.
TEST_F(ServerWindow, ALineToAnEmptyPlaceIsShownAsNotDelivered)
{
    student(1).send(chat::protocol::build(chat::protocol::MessageId::Closed));
    ASSERT_TRUE(waitUntil([&] { return control<QListWidget>(w(), "lstUsers")->item(2)->text().isEmpty(); }));
    chooseStudent(2);
    forget();
    const QString notDelivered = "Not delivered: no student holds the place chosen in the list, so the line reached "
                                 "no one. Choose a student in the list, or send to all.\n";
    for (const TeacherSend& c : teacherSends()) {
        SCOPED_TRACE(c.name);
        c.send(w());
        EXPECT_TRUE(c.pane(w()).endsWith(notDelivered)) << c.pane(w()).toStdString();
        EXPECT_FALSE(c.pane(w()).contains(c.echo));
        EXPECT_FALSE(c.line(w()).isEmpty());
    }
    m_teacher.window->room().server().sendToEvery("\x01marker;x\r\n");
    for (int k : {0, 2}) {
        ASSERT_TRUE(student(k).waitForText("marker"));
        for (const TeacherSend& c : teacherSends())
            EXPECT_FALSE(student(k).received.contains(c.wire)) << c.name;
    }
}

// "Send to specifik student" chosen before any name in the list: a line
// from any of the four boxes (the Chinese one sent with Enter) reaches no
// one and is not shown as sent: the conversation says why, the line stays in
// its box, and the label says nobody is chosen. With the teacher's own entry
// chosen, the line that waited is shown as sent, and still reaches no one.
TEST_F(ServerWindow, ALineWithNobodyChosenIsShownAsNotDelivered)
{
    std::vector<TeacherSend> sends = teacherSends();
    ASSERT_EQ(std::string(sends.back().name), "chinese");
    sends.back().send = [](auto& w) {
        QTest::keyClicks(control<QLineEdit>(w, "TextBox2"), "ni");
        QTest::keyClick(control<QLineEdit>(w, "TextBox2"), Qt::Key_1);
        QTest::keyClick(control<QLineEdit>(w, "TextBox2"), Qt::Key_Return);
    };
    // What the teacher presses to send again the line that waits.
    const std::map<std::string, std::function<void()>> again{
        {"chat", [&] { emit control<QComboBox>(w(), "TxtMe")->lineEdit()->returnPressed(); }},
        {"pinyin", [&] { control<QPushButton>(w(), "Command6")->click(); }},
        {"multi", [&] { control<QPushButton>(w(), "Command10")->click(); }},
        {"chinese", [&] { QTest::keyClick(control<QLineEdit>(w(), "TextBox2"), Qt::Key_Return); }},
    };
    auto* label = control<QLabel>(w(), "Lblusers");
    control<QRadioButton>(w(), "ChooseSend", 1)->setChecked(true);
    ASSERT_EQ(control<QListWidget>(w(), "lstUsers")->currentRow(), -1);
    const QString nobody = "Sending to no one: nobody is chosen in the list";
    EXPECT_EQ(chattest::readWhole(label), nobody);

    const QString notDelivered = "Not delivered: nobody is chosen in the list, so the line reached no one. Choose a "
                                 "student in the list, or send to all.\n";
    for (const TeacherSend& c : sends) {
        SCOPED_TRACE(c.name);
        label->clear();
        c.send(w());
        EXPECT_TRUE(c.pane(w()).endsWith(notDelivered)) << c.pane(w()).toStdString();
        EXPECT_FALSE(c.pane(w()).contains(c.echo));
        EXPECT_FALSE(c.line(w()).isEmpty()); // the line waits for a recipient
        EXPECT_EQ(chattest::readWhole(label), nobody);
    }
    EXPECT_EQ(control<QComboBox>(w(), "TxtMe")->count(), 0); // nothing joined the history

    chooseStudent(0);
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Teacher");
    for (const TeacherSend& c : sends) {
        SCOPED_TRACE(c.name);
        again.at(c.name)();
        EXPECT_TRUE(c.pane(w()).endsWith(c.echo)) << c.pane(w()).toStdString();
        EXPECT_TRUE(c.line(w()).isEmpty());
    }
    EXPECT_EQ(control<QComboBox>(w(), "TxtMe")->count(), 1);
    m_teacher.window->room().server().sendToEvery("\x01marker;x\r\n");
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(student(k).waitForText("marker"));
        EXPECT_EQ(student(k).received, "\x01marker;x\r\n") << "student " << k;
    }
}

// One path to "Send to specifik student", as the teacher takes it in the
// shown window while the class comes and goes: then one line and one
// stroke, and whom they reach. Ann, Bo and Cy hold entries 1 to 3; a
// newcomer joins into the first free place.
struct RecipientPath {
    const char* name;
    std::function<void(ServerWindow&)> steps;      // ends with "Send to specifik student" on
    std::function<Client*(ServerWindow&)> reached; // nullptr: no one
    QString pane;                                  // how the conversation ends
    QString label;
    int marked; // the row the list marks, -1 for none
};

const QString kHasLeft = "Not delivered: %1 has left the class, so the line reached no one. Choose a student in the "
                         "list again, or send to all.\n";
const QString kEmptyPlace = "Not delivered: no student holds the place chosen in the list, so the line reached no "
                            "one. Choose a student in the list, or send to all.\n";

void PrintTo(const RecipientPath& path, std::ostream* out)
{
    *out << path.name;
}

class RecipientPaths : public ServerWindow, public ::testing::WithParamInterface<RecipientPath> {};

// The teacher's choice is the student she chose, on every path: a click
// with either option on, "Send to all" and back, and the list rebuilt by
// joins, leaves and renames. A student who left is not replaced by whoever
// takes the place or the name, a place chosen empty stays empty for her
// lines, and the row marked and the label say so; choosing the row again
// chooses whoever holds it then.
TEST_P(RecipientPaths, TheLineAndTheStrokeReachTheStudentSheChoseOrNoOne)
{
    const RecipientPath& path = GetParam();
    showWindow();
    ASSERT_NO_FATAL_FAILURE(path.steps(*this));
    ASSERT_TRUE(control<QRadioButton>(w(), "ChooseSend", 1)->isChecked());
    EXPECT_EQ(label(), path.label.toStdString());
    EXPECT_EQ(users()->currentRow(), path.marked);
    EXPECT_EQ(users()->selectedItems().size(), path.marked < 0 ? 0 : 1);

    forget();
    say("Bo, your mark is 3 of 10");
    const auto* pane = control<QPlainTextEdit>(w(), "txtChat");
    EXPECT_TRUE(pane->toPlainText().endsWith(path.pane)) << pane->toPlainText().toStdString();
    Client* reached = path.reached(*this);
    std::vector<Client*> reachedAll;
    if (reached)
        reachedAll.push_back(reached);
    expectOnly("your mark is 3 of 10", reachedAll);
    // Only a line not shown as sent stays in its box.
    EXPECT_EQ(control<QComboBox>(w(), "TxtMe")->currentText().isEmpty(), !path.pane.startsWith("Not delivered"));
    EXPECT_EQ(label(), path.label.toStdString());

    // The pen follows the same rule.
    stroke(control<widgets::DrawingPad>(w(), "picME"), {{15, 15}, {45, 30}});
    expectOnly("\x01"
               "draw;",
               reachedAll);
    if (reached || path.marked == 0)
        return;

    // Until she chooses again: the row chosen again is whoever holds it now.
    clickRow(2);
    EXPECT_EQ(label(), "Sending to user: " + users()->item(2)->text().toStdString());
    say("again");
    expectOnly("\x01"
               "chat;Teacher :again\r\n",
               {&student(int(m_students.size()) - 1)});
}

// The teacher clicks Bo with "Send to specifik student" on and then
// chooses "Send to all", or clicks him while "Send to all" is on; Bo leaves,
// the newcomer joins into his place, and she chooses "Send to specifik
// student". Lines reach no one and Bo is named as the one who left.
RecipientPath boLeavesForANewcomer(const char* name, bool clickedUnderToAll, const char* newcomer)
{
    return {name,
            [=](ServerWindow& f) {
                if (!clickedUnderToAll) {
                    f.clickOption(1);
                    f.clickRow(2);
                    EXPECT_EQ(f.label(), "Sending to user: Bo");
                    f.clickOption(0);
                } else {
                    f.clickRow(2);
                    EXPECT_EQ(f.label(), "Sending to user: everyone"); // a click under "Send to all" does not set it
                }
                const std::string before = f.label();
                f.leave(1);
                f.join(newcomer, 2);
                EXPECT_EQ(f.label(), before); // nor does anything while "Send to all" is on
                f.clickOption(1);
            },
            [](ServerWindow&) { return nullptr; },
            kHasLeft.arg("Bo"),
            "Sending to no one: Bo has left the class",
            -1};
}

const RecipientPath kRecipientPaths[]{
    boLeavesForANewcomer("ClickBoToAllAndBackAfterEveTookHisPlace", false, "Eve"),
    boLeavesForANewcomer("ToAllClickBoThenEveTakesHisPlace", true, "Eve"),
    boLeavesForANewcomer("ClickBoToAllAndBackAfterANewcomerNamedBoTookHisPlace", false, "Bo"),
    boLeavesForANewcomer("ToAllClickBoThenANewcomerNamedBoTakesHisPlace", true, "Bo"),
    {"BoRenamesToBobAndCyToBo",
     [](ServerWindow& f) {
         f.clickOption(1);
         f.clickRow(2);
         f.rename(1, "Bob");
         f.rename(2, "Bo");
     },
     [](ServerWindow& f) { return &f.student(1); }, "Teacher :Bo, your mark is 3 of 10\n", "Sending to user: Bob", 2},
    {"BoRenamesToBobLeavesAndEveTakesHisPlace",
     [](ServerWindow& f) {
         f.clickOption(1);
         f.clickRow(2);
         f.rename(1, "Bob");
         f.leave(1);
         f.join("Eve", 2);
     },
     [](ServerWindow&) { return nullptr; }, kHasLeft.arg("Bob"), "Sending to no one: Bob has left the class", -1},
    {"ABlankRowToAllAndBackThenEveJoinsIntoIt",
     [](ServerWindow& f) {
         f.leave(1);
         f.clickOption(1);
         f.clickRow(2);
         f.clickOption(0);
         f.clickOption(1);
         f.join("Eve", 2);
     },
     [](ServerWindow&) { return nullptr; }, kEmptyPlace, "Sending to no one: the place chosen is empty", -1},
    {"BoStaysThroughToAllAndAJoin",
     [](ServerWindow& f) {
         f.clickOption(1);
         f.clickRow(2);
         f.clickOption(0);
         f.join("Di");
         EXPECT_EQ(f.label(), "Sending to user: Bo");
         f.clickOption(1);
     },
     [](ServerWindow& f) { return &f.student(1); }, "Teacher :Bo, your mark is 3 of 10\n", "Sending to user: Bo", 2},
    {"HerOwnEntryWhileSheRenames",
     [](ServerWindow& f) {
         f.clickOption(1);
         f.clickRow(0);
         auto* nick = control<QLineEdit>(f.w(), "txtNick");
         nick->setText("Teacher Li");
         emit nick->returnPressed();
     },
     [](ServerWindow&) { return nullptr; }, "Teacher Li :Bo, your mark is 3 of 10\n", "Sending to user: Teacher Li", 0},
};

INSTANTIATE_TEST_SUITE_P(ServerWindow, RecipientPaths, ::testing::ValuesIn(kRecipientPaths),
                         [](const ::testing::TestParamInfo<RecipientPath>& row) {
                             return std::string(row.param.name);
                         });

// The teacher visits " Calligraphy" and comes back, where the list took the
// focus and Qt made its first row current: nobody is chosen by that, so
// "Send to specifik student" sends her line to no one and says so, the line
// kept. The keys in the list choose, her own entry too, whose line is shown
// as sent and reaches no one; a click chooses, and her choice outlasts
// "Send to all" and a join that rebuilds the list.
TEST_F(ServerWindow, OnlyTheTeachersOwnClickOrKeysChooseInTheList)
{
    showWindow();
    auto* users = this->users();
    auto* label = control<QLabel>(w(), "Lblusers");
    auto* me = control<QComboBox>(w(), "TxtMe");
    auto* pane = control<QPlainTextEdit>(w(), "txtChat");

    me->setFocus();
    showTab(1);
    ASSERT_EQ(QApplication::focusWidget(), users); // the list took the focus
    EXPECT_EQ(users->currentRow(), -1);            // and marks no row
    clickOption(1);
    const QString nobody = "Sending to no one: nobody is chosen in the list";
    EXPECT_EQ(chattest::readWhole(label), nobody);
    clickOption(0);
    clickOption(1);
    EXPECT_EQ(chattest::readWhole(label), nobody);
    EXPECT_TRUE(users->selectedItems().isEmpty());
    say("anyone?");
    EXPECT_TRUE(pane->toPlainText().endsWith("Not delivered: nobody is chosen in the list, so the line reached no "
                                             "one. Choose a student in the list, or send to all.\n"))
        << pane->toPlainText().toStdString();
    EXPECT_EQ(me->currentText(), "anyone?"); // kept for a recipient
    EXPECT_EQ(chattest::readWhole(label), nobody);

    // The keys in the list: down to the first entry and on to Ann, then up
    // to the teacher's own.
    showTab(1);
    ASSERT_EQ(QApplication::focusWidget(), users);
    EXPECT_EQ(users->currentRow(), -1);
    QTest::keyClick(users, Qt::Key_Down);
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Teacher");
    QTest::keyClick(users, Qt::Key_Down);
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Ann");
    QTest::keyClick(users, Qt::Key_Up);
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Teacher");
    say("anyone?");
    EXPECT_TRUE(pane->toPlainText().endsWith("Teacher :anyone?\n")) << pane->toPlainText().toStdString();
    EXPECT_TRUE(me->currentText().isEmpty());
    expectOnly("anyone?", {});

    // A click chooses Bo, who stays chosen across a join and "Send to all".
    clickRow(2);
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Bo");
    join("Di");
    ASSERT_EQ(users->selectedItems().size(), 1);
    EXPECT_EQ(users->selectedItems().first()->text(), "Bo");
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Bo");
    clickOption(0);
    clickOption(1);
    EXPECT_EQ(chattest::readWhole(label), "Sending to user: Bo");
    say("for Bo");
    EXPECT_TRUE(pane->toPlainText().endsWith("Teacher :for Bo\n")) << pane->toPlainText().toStdString();
    expectOnly("\x01"
               "chat;Teacher :for Bo\r\n",
               {1}); // Di, student 3, is among those who must not get it
}

TEST_F(ServerWindow, TheChineseBoxComposesAndEnterSendsAndBackspaceTakesWholeItems)
{
    auto* pinyin = control<QLineEdit>(w(), "TextBox2");
    QTest::keyClicks(pinyin, "ni");
    QTest::keyClick(pinyin, Qt::Key_1);
    QTest::keyClicks(pinyin, "hao");
    QTest::keyClick(pinyin, Qt::Key_1);
    ASSERT_EQ(control<QLineEdit>(w(), "TextBox3")->text().size(), 2);
    const QString first = control<QLineEdit>(w(), "TextBox3")->text().left(1);
    QTest::keyClick(pinyin, Qt::Key_Backspace); // the empty box: the last item goes
    EXPECT_EQ(control<QLineEdit>(w(), "TextBox3")->text(), first);
    EXPECT_EQ(w().chinaChatCode(), QString::number(qint16(first[0].unicode())) + ":");
    EXPECT_TRUE(control<QLineEdit>(w(), "TextBox3")->isReadOnly());

    QTest::keyClick(pinyin, Qt::Key_Return);
    expectOnly("chinachat;Teacher:" + w().chinaChatCode().toUtf8(), {0, 1, 2});
    EXPECT_TRUE(waitUntil(
        [&] { return control<QTextEdit>(w(), "txtChinaChat")->toPlainText().endsWith("Teacher:" + first + "\n"); }));
    EXPECT_TRUE(control<QLineEdit>(w(), "TextBox3")->text().isEmpty());
    EXPECT_TRUE(w().chinaChatCode().isEmpty());

    // A student's Chinese line shows decoded in the teacher's pane.
    student(0).send(chat::protocol::chinaChatMessage(u"Ann", u"22909:"));
    EXPECT_TRUE(waitUntil(
        [&] { return control<QTextEdit>(w(), "txtChinaChat")->toPlainText().contains(utf16(u"Ann :\u597d")); }));
}

// Whatever order the multi chat's three boxes are typed, chosen from,
// backspaced and entered in, the line the teacher sees is what every
// student decodes; pending pinyin and English join the line when it goes.
// "*" in a line stands for one chosen Chinese character.
TEST_F(ServerWindow, TheMultiChatLineSendsWhatItShows)
{
    struct Case {
        const char* name;
        std::initializer_list<Keys> steps;
        const char16_t* shown;
    };
    const Case cases[]{
        {"pinyin waiting, then a character", {{"TextBox9", "ma"}, {"TextBox6", "ni1"}}, u"* ma"},
        {"Backspace in the pinyin box takes its letter",
         {{"TextBox9", "mn\b"}, {"TextBox6", "ni1"}, {"TextBox9", "\r"}},
         u"* m"},
        {"Backspace in the Chinese box takes a whole word",
         {{"TextBox6", "ni1"}, {"Text4", "at 10:30\r"}, {"TextBox6", "\b"}},
         u"*"},
        {"a word with a colon stays whole", {{"Text4", "at 10:30\r"}, {"TextBox6", "ni1\b"}}, u" at 10:30"},
        {"tones, a character and a waiting word",
         {{"TextBox9", "ma3\r"}, {"TextBox6", "hao1"}, {"Text4", "ok"}},
         u" ma\u0306* ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeInto(w(), c.steps);
        control<QPushButton>(w(), "Command10")->click();
        ASSERT_TRUE(student(0).waitForText("multichat;"));
        const QString decoded = decodedLine(student(0).take(), "multichat");
        EXPECT_TRUE(matchesShape(decoded, QString::fromUtf16(c.shown))) << decoded.toStdString();
        EXPECT_TRUE(control<QTextEdit>(w(), "TextBox7")->toPlainText().endsWith("Teacher: " + decoded + "\n"))
            << control<QTextEdit>(w(), "TextBox7")->toPlainText().toStdString();
        for (const char* box : {"TextBox6", "TextBox8", "TextBox9", "Text4"})
            EXPECT_TRUE(control<QLineEdit>(w(), box)->text().isEmpty()) << box;
        EXPECT_TRUE(w().multiChatCode().isEmpty());
        forget();
    }
}

// A student's strokes take the text colour a sweep or "Reset colors" gives,
// full size and in the student's mini box, until the student's own colour.
TEST_F(ServerWindow, StudentsStrokesTakeTheWindowsTextColour)
{
    auto* full = control<widgets::DrawingPad>(w(), "picOther");
    auto* mini = control<widgets::DrawingPad>(w(), "StudentPicMini", 1);
    auto boDraws = [&] {
        const int before = m_teacher.window->studentLines;
        student(1).send("\x01"
                        "draw;300:300:1800:1500\r");
        return waitUntil([&] { return m_teacher.window->studentLines > before; });
    };
    auto wipe = [&] {
        full->clear();
        mini->clear();
    };
    const QColor green(0, 128, 0);
    control<QRadioButton>(w(), "Radiocolor", 1)->setChecked(true);
    emit control<widgets::ColorPalette>(w(), "Picture1")->picked(green);
    ASSERT_TRUE(boDraws());
    EXPECT_TRUE(hasInkOf(full, green));
    EXPECT_TRUE(hasInkOf(mini, green));

    wipe();
    control<QPushButton>(w(), "Command3")->click(); // "Reset colors"
    const QColor text = control<widgets::DrawingPad>(w(), "picME")->penColor();
    ASSERT_NE(text, green);
    ASSERT_TRUE(boDraws());
    EXPECT_TRUE(hasInkOf(full, text));
    EXPECT_TRUE(hasInkOf(mini, text));

    wipe();
    // The student's own red wins until the next sweep.
    student(1).send(chat::protocol::build(chat::protocol::MessageId::Color, QStringLiteral("255")));
    ASSERT_TRUE(boDraws());
    EXPECT_TRUE(hasInkOf(mini, QColor(255, 0, 0)));
}

TEST_F(ServerWindow, RenameIsRefusedForANameInTheListAndToldToEveryoneOtherwise)
{
    struct Case {
        QString typed;
        bool done;
    };
    const Case cases[]{{"ann", false},
                       {utf16(u"\uff21nn"), false},
                       {"Te;acher", false},
                       {"  ", false},
                       {utf16(u"Teacher \ua789Class is over"), false},
                       {utf16(u"Teacher\ufffc"), false},
                       {utf16(u"Ann\u0302"), false},
                       {"Laoshi", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto* nick = control<QLineEdit>(w(), "txtNick");
        auto* users = control<QListWidget>(w(), "lstUsers");
        nick->setText(c.typed);
        emit nick->returnPressed();
        if (c.done) {
            expectOnly("\x01"
                       "chnick;Laoshi\r",
                       {0, 1, 2});
            EXPECT_TRUE(control<QPlainTextEdit>(w(), "txtChat")
                            ->toPlainText()
                            .endsWith("Teacher: Is now know as Laoshi....\n"));
            EXPECT_EQ(users->item(0)->text(), "Laoshi");
            EXPECT_EQ(w().room().teacher().previousNick(), "Laoshi");
        } else {
            expectOnly("chnick", {});
            EXPECT_TRUE(control<QPlainTextEdit>(w(), "txtChat")->toPlainText().endsWith("Nick Colission Detected.\n"));
            EXPECT_EQ(nick->text(), "Teacher");
            EXPECT_EQ(users->item(0)->text(), "Teacher");
        }
    }
}

TEST_F(ServerWindow, TeacherStrokesFollowTheRuleWhileColourWidthAndClearGoToAll)
{
    chooseStudent(3); // Cy on socket 2
    EXPECT_EQ(control<QTabWidget>(w(), "SSTab1")->currentIndex(), 1);
    EXPECT_EQ(control<QLabel>(w(), "Lblusers")->text(), "Sending to user: Cy");
    control<QLineEdit>(w(), "txtWidth")->setText("4");
    expectOnly("\x01width;4\r", {0, 1, 2});

    auto* pad = control<widgets::DrawingPad>(w(), "picME");
    mouseOn(pad, QEvent::MouseButtonPress, {15, 15}, Qt::LeftButton);
    mouseOn(pad, QEvent::MouseMove, {45, 30}, Qt::LeftButton);
    mouseOn(pad, QEvent::MouseButtonRelease, {45, 30}, Qt::NoButton);
    EXPECT_GT(inkOf(pad), 0);
    EXPECT_EQ(pad->penWidth(), 4);
    const QPointF at = pad->toPixels({1, 1}); // pixels per twip
    const int x = qRound(15 / at.x()), y = qRound(15 / at.y());
    const QByteArray dot = QStringLiteral("\x01"
                                          "draw;%1:%2:%1:%2\r")
                               .arg(x)
                               .arg(y)
                               .toUtf8();
    EXPECT_TRUE(student(2).waitForText(dot));
    expectOnly("\x01width;4\r\x01"
               "draw;",
               {2});

    const QColor red(255, 0, 0);
    emit control<widgets::ColorPalette>(w(), "pCol")->picked(red);
    expectOnly("\x01"
               "color;255\r\n",
               {0, 1, 2});
    EXPECT_EQ(pad->penColor(), red);
    control<QPushButton>(w(), "cmdClear")->click();
    expectOnly("\x01"
               "clear;\r",
               {0, 1, 2});
    EXPECT_EQ(inkOf(pad), 0);

    // Typing 25 caps the width at 20; 0 changes and sends nothing.
    control<QLineEdit>(w(), "txtWidth")->setText("25");
    EXPECT_EQ(control<QLineEdit>(w(), "txtWidth")->text(), "20");
    EXPECT_EQ(control<QSlider>(w(), "Slider1")->value(), 20);
    expectOnly("\x01width;20\r", {0, 1, 2});
    control<QLineEdit>(w(), "txtWidth")->setText("0");
    expectOnly("width", {});
    EXPECT_EQ(control<QSlider>(w(), "Slider1")->value(), 20);
}

TEST_F(ServerWindow, StudentsDrawingShowsFullSizeAndInTheirMiniBoxWhichTheTeacherLabels)
{
    student(1).send("\x01"
                    "draw;300:300:1800:1500\r");
    EXPECT_TRUE(waitUntil([&] { return m_teacher.window->studentLines == 1; }));
    EXPECT_GT(inkOf(control<widgets::DrawingPad>(w(), "picOther")), 0);
    EXPECT_GT(inkOf(control<widgets::DrawingPad>(w(), "StudentPicMini", 1)), 0);
    EXPECT_EQ(inkOf(control<widgets::DrawingPad>(w(), "StudentPicMini", 0)), 0);
    EXPECT_EQ(control<QLabel>(w(), "LblStudent", 1)->text(), "Bo");

    student(1).send("\x01"
                    "clear;\r");
    EXPECT_TRUE(waitUntil([&] { return inkOf(control<widgets::DrawingPad>(w(), "StudentPicMini", 1)) == 0; }));
    EXPECT_EQ(inkOf(control<widgets::DrawingPad>(w(), "picOther")), 0);

    // Clicking mini box 5 and then a user names the box, whatever the choice.
    mouseOn(control<widgets::DrawingPad>(w(), "StudentPicMini", 5), QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(w().selectedMiniBox(), 5);
    auto* users = control<QListWidget>(w(), "lstUsers");
    emit users->itemClicked(users->item(1));
    EXPECT_EQ(control<QLabel>(w(), "LblStudent", 5)->text(), "Ann");
    EXPECT_EQ(control<QLabel>(w(), "Lblusers")->text(), "Sending to user: everyone");

    // A student who leaves empties its label and box and tells the classroom.
    ASSERT_TRUE(w().room().classroom());
    auto& panel = w().room().classroom()->panel();
    panel.update(0, [](chat::classroom::StudentSlot& s) { s.name = QStringLiteral("Ann"); });
    student(0).send("\x01"
                    "closed;");
    EXPECT_TRUE(waitUntil([&] { return panel.at(0).name.isEmpty(); }));
    EXPECT_TRUE(control<QLabel>(w(), "LblStudent", 0)->text().isEmpty());
    EXPECT_EQ(users->item(1)->text(), "");
}

// ---- a student's name as the teacher sees it

// A text as Qt draws it in a format: markup as what it shows (a picture as
// U+FFFC), anything else as it stands, but for the isolates that set a name
// apart, which draw nothing. A tool tip is read as AutoText.
QString readAsQt(const QString& text, Qt::TextFormat format)
{
    QString drawn = text;
    if (format != Qt::PlainText && (format != Qt::AutoText || Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        drawn = document.toPlainText().replace(QChar::Nbsp, u' ');
    }
    drawn.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return drawn;
}

// Whether `shown` is `whole`, or `whole` cut at one place with "…".
bool isCutOf(const QString& shown, const QString& whole)
{
    if (shown == whole)
        return true;
    const qsizetype at = shown.indexOf(QChar(0x2026));
    if (at < 0)
        return false;
    const QString head = shown.left(at);
    const QString tail = shown.mid(at + 1);
    return whole.startsWith(head) && whole.endsWith(tail) && head.size() + tail.size() < whole.size();
}

// What the label draws holds the text as typed, or a cut of it with the
// whole as its tool tip, its words drawn in the order written; cut to a few
// characters' room, the tool tip holds it whole.
void expectShownAsTyped(QLabel* label, const QString& whole)
{
    SCOPED_TRACE(label->objectName().toStdString());
    ASSERT_TRUE(label->isVisible());
    const auto expectDrawn = [&] {
        const QString drawn = readAsQt(label->text(), label->textFormat());
        EXPECT_TRUE(isCutOf(drawn, whole)) << drawn.toStdString() << " of " << whole.toStdString();
        EXPECT_EQ(label->toolTip().isEmpty() ? drawn : readAsQt(label->toolTip(), Qt::AutoText), whole);
        QString why;
        EXPECT_TRUE(testsupport::wordsInWrittenOrder(label->text(), label->font(), &why)) << why.toStdString();
        if (!label->toolTip().isEmpty() && !Qt::mightBeRichText(label->toolTip())) {
            EXPECT_TRUE(testsupport::wordsInWrittenOrder(label->toolTip(), label->font(), &why)) << why.toStdString();
        }
    };
    expectDrawn();
    label->setMaximumWidth(std::max(label->minimumWidth(), label->fontMetrics().averageCharWidth() * 6));
    QCoreApplication::processEvents();
    if (label->fontMetrics().horizontalAdvance(whole) > label->contentsRect().width()) {
        EXPECT_FALSE(label->toolTip().isEmpty());
    }
    expectDrawn();
    label->setMaximumWidth(QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();
}

// How the name comes before the teacher: the student joins into entry 4
// (socket 3) under it, or under another and renames to it; she chooses him
// with a click (mini box 0 selected); he leaves; he registers and logs in,
// and she looks at the " Test" tab; a reply of his to a subject that is not
// on the board is refused, in a window wide enough for the note whole.
enum NameStep : unsigned { Choose = 1, RenameAfter = 2, Leave = 4, LogIn = 8, RefusedPost = 16, WideWindow = 32 };

struct NameRow {
    const char* name;
    QString nick;
    unsigned steps;
};

void PrintTo(const NameRow& row, std::ostream* out)
{
    *out << row.name;
}

const QString kRefusedNote =
    QStringLiteral("A board post from %1 was not stored: The subject replied to is not on the board.");

class NamesAsTyped : public ServerWindow, public ::testing::WithParamInterface<NameRow> {
public:
    void bring(const NameRow& row)
    {
        if (row.steps & WideWindow) {
            auto* note = control<QLabel>(w(), "StatusNote");
            w().resize(w().width() + 5 * note->fontMetrics().horizontalAdvance(kRefusedNote.arg(row.nick)),
                       w().height());
            QCoreApplication::processEvents();
            m_kept = w().size();
        }
        join(row.steps & RenameAfter ? QStringLiteral("Newcomer") : row.nick, 4);
        if (row.steps & Choose) {
            clickOption(1);
            clickRow(4);
        }
        if (row.steps & RenameAfter)
            rename(3, row.nick);
        if (row.steps & Leave)
            leave(3);
        if (row.steps & LogIn) {
            using namespace chat::protocol;
            student(3).send(newStudentIdMessage(u"", u"Name", u"Country", u"N/A"));
            ASSERT_TRUE(student(3).waitForText("\x01yourid;"));
            const QByteArray reply = student(3).take();
            student(3).send(build(MessageId::StudentId, QString::fromUtf8(reply.mid(reply.indexOf("yourid;") + 7))));
            ASSERT_TRUE(student(3).waitForText("\x01green;"));
        }
        if (row.steps & RefusedPost) {
            student(3).send(chat::protocol::valtSubjectMessage(u"999", u"\x02Re.:", u"x"));
            ASSERT_TRUE(waitUntil(
                [&] { return chattest::readWhole(control<QLabel>(w(), "StatusNote")).contains("was not stored"); }));
        }
    }

    QSize m_kept;
};

// Where each step shows the name, and what the teacher reads there whole.
struct NameShown {
    const char* control;
    int index; // -1: a control of its own
    int tab;   // -1: the status bar, on every tab
    QString whole;
};

std::vector<NameShown> shownBy(const NameRow& row)
{
    std::vector<NameShown> shown;
    if (!(row.steps & Leave))
        shown.push_back({"LblStudent", 3, 1, row.nick});
    if (row.steps & Choose) {
        shown.push_back({"Lblusers", -1, 0,
                         (row.steps & Leave ? "Sending to no one: %1 has left the class" : "Sending to user: %1")});
        if (!(row.steps & RenameAfter))
            shown.push_back({"LblStudent", 0, 1, row.nick});
    }
    if (row.steps & LogIn)
        shown.push_back({"LblStudents", 3, 4, row.nick});
    if (row.steps & RefusedPost)
        shown.push_back({"StatusNote", -1, -1, kRefusedNote});
    for (NameShown& s : shown)
        s.whole = s.whole.arg(row.nick);
    return shown;
}

// A student's name, markup or long, is drawn as the characters it holds in
// every label that shows it and in its tool tip, and neither the window nor
// the user list changes size for it.
TEST_P(NamesAsTyped, EveryLabelShowsTheNameAsTypedAndTheWindowKeepsItsSize)
{
    const NameRow& row = GetParam();
    showWindow();
    showTab(1);
    const int listWidth = users()->width();
    m_kept = w().size();
    ASSERT_NO_FATAL_FAILURE(bring(row));
    for (const NameShown& s : shownBy(row)) {
        if (s.tab >= 0)
            showTab(s.tab);
        auto* label = s.index < 0 ? control<QLabel>(w(), s.control) : control<QLabel>(w(), s.control, s.index);
        if (row.steps & WideWindow) {
            EXPECT_TRUE(label->toolTip().isEmpty()) << "shown whole";
        }
        expectShownAsTyped(label, s.whole);
        EXPECT_EQ(w().size(), m_kept) << s.control << ": " << w().width() << "x" << w().height();
    }
    if (row.steps & LogIn) {
        // Every column of his row in view, the name's ending where the id's begins.
        showTab(4);
        EXPECT_EQ(testsupport::hiddenInScrollAreas(&w()).join(u'\n').toStdString(), "");
        EXPECT_LT(control<QLabel>(w(), "LblStudents", 3)->geometry().right(),
                  control<QLabel>(w(), "LblId", 3)->geometry().left());
    }
    showTab(1);
    EXPECT_EQ(users()->width(), listWidth);
}

const QString kPicture = QStringLiteral("<img src=no.png width=900 height=900>");
const QString kLongest = QStringLiteral("Wilhelmina Fairweather-Montgomery Smythe");
const QString kLongestChinese =
    QStringLiteral(u"欧阳晓明月光照耀山川河流大地春回万物复苏百花齐放鸟语花香风和日丽天高云淡秋收冬藏岁岁平安");

const NameRow kNameRows[]{
    {"APictureChosenByHerClick", kPicture, Choose},
    {"ChosenThenRenamedToBold", QStringLiteral("<b>Bo</b>"), Choose | RenameAfter},
    {"APictureLoggedInOnTheTestTab", kPicture, LogIn},
    {"APictureInTheBoardsNoteShownWhole", kPicture, RefusedPost | WideWindow},
    {"APictureInTheBoardsNoteCutAtTheOpeningSize", kPicture, RefusedPost},
    {"FortyLettersJoinIntoTheFirstPlacesAndAreChosen", kLongest, Choose | LogIn},
    {"ThirtyNineChineseCharactersChosen", kLongestChinese.left(39), Choose | LogIn},
    {"AnAmpersandEverywhere", QStringLiteral("Tom & Jerry"), Choose | LogIn | RefusedPost},
    {"AnAmpersandInMarkupEverywhere", QStringLiteral("<i>Tom & Jerry</i>"), Choose | LogIn | RefusedPost},
    {"AStruckThroughName", QStringLiteral("<s>Meimei</s> (ill)"), Choose},
    {"MarkupThatWouldHideThatHeLeft", QStringLiteral("<i>Li Wei</i><!--"), Choose | Leave},
    // Four Hebrew letters before a classmate's name: read as written, never
    // as "Li Wei" and a word after it.
    {"RightToLeftLettersBeforeAClassmatesName", QStringLiteral(u"\u05D9\u05DC\u05D3\u05D4 Li Wei"), Choose | LogIn},
};

INSTANTIATE_TEST_SUITE_P(ServerWindow, NamesAsTyped, ::testing::ValuesIn(kNameRows),
                         [](const ::testing::TestParamInfo<NameRow>& row) { return std::string(row.param.name); });

// The label in each of its own states, as the window shows it; then a
// student named as what that state says after its first ": " is chosen:
// the label names him, and reads as none of the states.
TEST_F(ServerWindow, NoNameReadsAsOneOfTheRecipientLabelsStates)
{
    showWindow();
    clickOption(1);
    QStringList states{QString::fromStdString(label())}; // nobody chosen
    clickRow(2);
    leave(1);
    states << QString::fromStdString(label()); // Bo has left
    clickRow(2);
    states << QString::fromStdString(label()); // an empty place
    const QSize opening = w().size();
    for (const QString& state : states) {
        SCOPED_TRACE(state.toStdString());
        const QString nick = state.section(QStringLiteral(": "), 1);
        ASSERT_NO_FATAL_FAILURE(join(nick));
        const QList<QListWidgetItem*> rows = users()->findItems(nick, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        clickRow(users()->row(rows.first()));
        showTab(0);
        EXPECT_EQ(label(), ("Sending to user: " + nick).toStdString());
        EXPECT_FALSE(states.contains(QString::fromStdString(label())));
        EXPECT_EQ(w().size(), opening);
    }
}

TEST(ServerWindowPanes, EveryPaneKeepsTheNewestLinesStudentsSend)
{
    TeacherMachine teacher;
    auto& server = teacher.window->room().server();
    // One student after the other, each alone with the teacher and within
    // its own relay budget.
    {
        ScriptedStudent anna(teacher.port(), QStringLiteral("Anna"));
        ASSERT_TRUE(waitUntil([&] { return server.dispatcher().isJoined(0); }));
        expectLongLinesKeptWhole(
            *teacher.window, "txtChat", [&](const QByteArray& bytes) { anna.client.send(bytes); },
            [](const QString& text) { return chat::protocol::chatMessage(u"Anna", text); });
    }
    ASSERT_TRUE(waitUntil([&] { return !server.dispatcher().isJoined(0); }));
    ScriptedStudent ann(teacher.port(), QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return server.dispatcher().isJoined(0); }));
    expectNewestLinesKept(
        *teacher.window, [&](const QByteArray& bytes) { ann.client.send(bytes); },
        relayedPanes("Command1", "Command13", "Command11", "Command19", false));
}

TEST(ServerWindowSettings, FontsAndColoursApplyToTheirBoxesAndAreStoredAtOnce)
{
    QTemporaryDir folder;
    {
        TeacherMachine t(0, folder.path());
        auto& w = *t.window;
        auto* otherFont = control<widgets::FontRow>(w, "FrameOtherFont");
        auto* me = control<QComboBox>(w, "TxtMe");
        QFont chinese(QStringLiteral("WenQuanYi Micro Hei"), 24);
        chinese.setBold(true);
        t.dialogs.fontAnswer = chinese;
        control<widgets::FontRow>(w, "FrameChineseFont")->findChild<QPushButton*>()->click();
        EXPECT_EQ(control<QTextEdit>(w, "txtChinaChat")->font().pointSize(), 24);
        EXPECT_EQ(control<QLineEdit>(w, "TextBox9")->font().pointSize(), 24);
        EXPECT_NE(control<QPlainTextEdit>(w, "txtChat")->font().pointSize(), 24);

        // A box of the classroom joins a list and takes its font.
        auto* later = new QLineEdit(control<QWidget>(w, "TestPage"));
        w.addChineseFontBox(later);
        EXPECT_EQ(later->font().pointSize(), 24);

        t.dialogs.fontAnswer = QFont(QStringLiteral("DejaVu Sans"), 13);
        otherFont->findChild<QPushButton*>()->click();
        EXPECT_EQ(me->font().pointSize(), 13);
        EXPECT_EQ(control<QListWidget>(w, "lstUsers")->font().pointSize(), 13);
        EXPECT_EQ(otherFont->shownSize(), "13");

        // A click on the Chinese size read-out changes no box and no field;
        // the dialog keeps the choice for the next "Change font".
        QFont italic(QStringLiteral("DejaVu Serif"), 40);
        italic.setItalic(true);
        t.dialogs.fontAnswer = italic;
        QTest::mouseClick(control<widgets::FontRow>(w, "FrameChineseFont")->sizeBox(), Qt::LeftButton);
        EXPECT_EQ(me->font().pointSize(), 13);
        EXPECT_EQ(control<QTextEdit>(w, "txtChinaChat")->font().pointSize(), 24);
        EXPECT_EQ(ServerSettings::load(folder.path()).value()[F::ChineseFontSize].toDouble(), 24);
        t.dialogs.fontAnswer.reset();
        otherFont->findChild<QPushButton*>()->click();
        EXPECT_TRUE(t.dialogs.fontAsked.italic());
        EXPECT_EQ(t.dialogs.fontAsked.pointSize(), 13); // name and size come from the boxes

        // A cancelled dialog changes nothing.
        EXPECT_EQ(me->font().pointSize(), 13);

        const QColor green(0, 128, 0);
        control<QRadioButton>(w, "Radiocolor", 1)->setChecked(true);
        emit control<widgets::ColorPalette>(w, "Picture1")->picked(green);
        EXPECT_EQ(control<QTextEdit>(w, "txtChinaChat")->palette().color(QPalette::Text), green);
        EXPECT_EQ(later->palette().color(QPalette::Text), green);
        EXPECT_EQ(control<widgets::ColorSwatch>(w, "Shape2")->fillColor(), platform::OleColor::fromQColor(green));

        const auto record = ServerSettings::load(folder.path());
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)[F::ChineseFontSize].toDouble(), 24);
        EXPECT_TRUE((*record)[F::ChineseBold].toBool());
        EXPECT_EQ((*record)[F::OtherFontSize].toDouble(), 13);
        EXPECT_EQ((*record)[F::TextColor].toLongLong(), platform::OleColor::fromQColor(green).stored());
        EXPECT_EQ((*record)[F::BackColor], ServerSettings::defaults()[F::BackColor]); // only its own field

        // A new background wipes the pads.
        control<widgets::DrawingPad>(w, "picME")->drawLine({100, 100, 1000, 1000}, 5, Qt::black);
        control<widgets::DrawingPad>(w, "StudentPicMini", 3)->drawLine({100, 100, 1000, 1000}, 5, Qt::black);
        control<QRadioButton>(w, "Radiocolor", 0)->setChecked(true);
        emit control<widgets::ColorPalette>(w, "Picture1")->picked(QColor(255, 255, 200));
        EXPECT_EQ(inkOf(control<widgets::DrawingPad>(w, "picME")), 0);
        EXPECT_EQ(inkOf(control<widgets::DrawingPad>(w, "StudentPicMini", 3)), 0);
    }
    TeacherMachine again(0, folder.path());
    EXPECT_EQ(control<QTextEdit>(*again.window, "txtChinaChat")->font().pointSize(), 24);
    EXPECT_TRUE(control<QTextEdit>(*again.window, "txtChinaChat")->font().bold());
    EXPECT_EQ(control<widgets::FontRow>(*again.window, "FrameOtherFont")->shownSize(), "13");
    EXPECT_EQ(control<widgets::ColorSwatch>(*again.window, "Shape2")->fillColor(),
              platform::OleColor::fromQColor(QColor(0, 128, 0)));

    control<QPushButton>(*again.window, "Command3")->click(); // "Reset colors"
    const auto reset = ServerSettings::load(folder.path());
    EXPECT_EQ((*reset)[F::BackColor].toLongLong(), platform::OleColor(0x80000001u).stored());
    EXPECT_EQ((*reset)[F::TextColor].toLongLong(), platform::OleColor(0x80000005u).stored());
}

TEST(ServerWindowSettings, TheCharacterSetFieldChoosesTheSet)
{
    struct Case {
        QVariant stored;
        bool traditional;
    };
    const Case cases[]{{0, false}, {1, true}, {2, true}, {QVariant(), true}, {"abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(ServerSettings::isTraditional(c.stored), c.traditional);
    }
}

TEST(ServerWindowSettings, ASettingsFileThatIsNoDatabaseIsReplacedOnTheNextSave)
{
    QTemporaryDir folder;
    QFile bad(QDir(folder.path()).filePath(ServerSettings::fileName()));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    TeacherMachine t(0, folder.path());
    EXPECT_EQ(control<QLineEdit>(*t.window, "txtNick")->text(), "Teacher");
    EXPECT_TRUE(t.window->room().server().isListening());
    t.window->onQueryUnload();
    const auto record = ServerSettings::load(folder.path());
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)[F::Nickname].toString(), "Teacher");
}

// The " Test" tab at the window's opening size with every place taken and
// answered: each column is in view and each answer whole. A long line of
// candidates for the test word leaves the window as it is.
TEST(ServerWindowTestTab, EveryColumnOfAFullClassReadsAtTheOpeningSize)
{
    TeacherMachine t;
    auto& w = *t.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* tabs = control<QTabWidget>(w, "SSTab1");
    tabs->setCurrentWidget(control<QWidget>(w, "TestPage"));
    ASSERT_TRUE(w.room().classroom());
    for (int k = 0; k < chat::protocol::kPlaces; ++k)
        w.room().classroom()->panel().update(k, [k](chat::classroom::StudentSlot& s) {
            s.name = QStringLiteral("Xiaoming%1").arg(k);
            s.id = QString::number(10000 + k);
            s.answer = QStringLiteral("你好");
            s.points = 12;
            s.pointsWrong = 10;
            s.correctShown = k % 2 == 0;
            s.wrongShown = k % 2 == 1;
        });
    QCoreApplication::processEvents();
    testsupport::saveShot(w, "chat_server_test_tab_full_class.png");
    const QSize opening = w.size();
    EXPECT_EQ(testsupport::cutOffControls(&w).join(QLatin1Char(10)).toStdString(), "");
    EXPECT_EQ(testsupport::hiddenInScrollAreas(&w).join(QLatin1Char(10)).toStdString(), "");

    auto* word = control<QLineEdit>(w, "TextBox4");
    word->setFocus();
    QTest::keyClicks(word, "zhong");
    QCoreApplication::processEvents();
    ASSERT_GT(control<QLabel>(w, "Label15")->text().size(), 40);
    EXPECT_EQ(w.size(), opening); // the candidates shown are what fits
    EXPECT_EQ(testsupport::hiddenInScrollAreas(&w).join(QLatin1Char(10)).toStdString(), "");
}

// Every pane, box and line of the teacher's window, the test tab's answers
// among them, draws each tone vowel the program writes.
TEST(ServerWindowFonts, EveryPaneAndBoxDrawsEveryToneVowel)
{
    TeacherMachine t;
    EXPECT_EQ(testsupport::boxesWithoutGlyphs(*t.window, widgets::toneVowels()).join(u'\n').toStdString(), "");
}

TEST(ServerWindowSettings, TheSettingsTabShowsItsCaptionsWhole)
{
    TeacherMachine t;
    auto& w = *t.window;
    w.show();
    control<QTabWidget>(w, "SSTab1")->setCurrentIndex(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::cutOffControls(&w).join(QLatin1Char(10)).toStdString(), "");
}

} // namespace
