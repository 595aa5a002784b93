// The teacher's " Test" tab on loopback with scripted students: whole
// automatic tests of each question kind run from the tab's buttons, students
// leave in the middle, late answers are not counted, and the rows are stored.
#include "ComposeSupport.h"
#include "PadTestSupport.h"
#include "TestTabSupport.h"

#include "chat/classroom/AnswerScoring.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/ui/TestTab.h"
#include "support/CaptionChecks.h"
#include "windows/ListViewerWindow.h"
#include "windows/StudentRecordsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>

using namespace chat::classroom;
using namespace chat::protocol;
using chat::classroom::TestTab;
using chattest::Client;
using chattest::TeacherMachine;
using chattest::waitUntil;
using testsupport::control;
using testtab::kWords;
using testtab::Word;

namespace {

int countOf(const QByteArray& haystack, const QByteArray& needle)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// A right answer to word w, as a learner types it, for each kind.
QByteArray rightAnswer(QuestionType type, const Word& w)
{
    switch (type) {
    case QuestionType::Pinyin: return build(MessageId::TestsvarPinyin, QString::fromUtf8(w.pinyin).toUpper());
    case QuestionType::Characters: return build(MessageId::TestsvarChinese, QString::fromUtf8(w.chinese));
    case QuestionType::Translation: {
        const QString meanings = QString::fromUtf8(w.translations);
        return build(MessageId::TestsvarTranslation, meanings.section(u';', -1).section(u',', -1) + u' ');
    }
    }
    return {};
}

QByteArray wrongAnswer(QuestionType type)
{
    switch (type) {
    case QuestionType::Pinyin: return build(MessageId::TestsvarPinyin, u"ma");
    case QuestionType::Characters: return build(MessageId::TestsvarChinese, u"22823:");
    case QuestionType::Translation: return build(MessageId::TestsvarTranslation, u"horse");
    }
    return {};
}

class TestTabLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testtab::fillList(window(), kWords));
        // Stepped by "Next", not by the clock.
        window().room().classroom()->engine().setStepInterval(60 * 60 * 1000);
        ASSERT_TRUE(testtab::joinAndLogIn(m_teacher, {"Ann", "Bo", "Cy"}, m_students));
    }

    chat::classroom::frmMain& window() { return *m_teacher.window; }
    TestTab& tab() { return *window().testTab(); }

    int socketOf(const QString& nick)
    {
        for (int k = 0; k < window().room().server().socketCount(); ++k)
            if (window().room().server().dispatcher().nickOf(k) == nick)
                return k;
        return -1;
    }

    bool allReceived(const std::vector<Client*>& students, const QByteArray& text)
    {
        return waitUntil([&] {
            for (Client* s : students)
                if (!s->received.contains(text))
                    return false;
            return true;
        });
    }

    TeacherMachine m_teacher;
    std::vector<std::unique_ptr<Client>> m_students;
};

TEST_F(TestTabLoopback, AWholeTestOfEachKindIsScoredOnceAndStored)
{
    struct Kind {
        QuestionType type;
        QByteArray question;
        const char* testType;
    };
    const Kind kinds[] = {{QuestionType::Pinyin, "\x01questionpinyin;", "Pinyin /tone"},
                          {QuestionType::Characters, "\x01question;Teacher :What", "Characters"},
                          {QuestionType::Translation, "\x01questiontranslation;", "Translations"}};
    Client& ann = *m_students[0]; // always right, twice in one write
    Client& bo = *m_students[1];  // always wrong
    Client& cy = *m_students[2];  // right, and leaves after the second question of the last run
    std::vector<Client*> present{&ann, &bo, &cy};

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.testType);
        control<QRadioButton>(tab(), "Option2", std::size_t(kind.type))->click();
        control<QPushButton>(tab(), "Command9")->click(); // "Start Test"
        for (int q = 0; q < 5; ++q) {
            ASSERT_TRUE(allReceived(present, kind.question)) << q;
            for (Client* s : present)
                s->take();
            const Word& w = kWords[q];
            EXPECT_EQ(control<QLineEdit>(tab(), "TxtTestWord")->text(),
                      scoring::decodeCodeItems(QString::fromUtf8(w.chinese)));
            ann.send(rightAnswer(kind.type, w) + rightAnswer(kind.type, w));
            bo.send(wrongAnswer(kind.type));
            if (q < 2 || kind.type != QuestionType::Translation)
                cy.send(rightAnswer(kind.type, w));
            ASSERT_TRUE(allReceived(present, " points\r\n"));

            if (kind.type == QuestionType::Translation && q == 1) {
                const int k = socketOf("Cy");
                cy.send(build(MessageId::Closed));
                ASSERT_TRUE(waitUntil([&] { return !window().room().server().dispatcher().isJoined(k); }));
                present.pop_back();
            }
            control<QPushButton>(tab(), "Command21")->click(); // "Next"
            ASSERT_TRUE(allReceived(present, q < 4 ? "\x01time;" : "\x01time2;"));
            // The second answer in Ann's write got no verdict of its own.
            EXPECT_EQ(countOf(ann.received, " points\r\n"), 1) << q;
            EXPECT_TRUE(ann.received.contains(QString("That was correct, you now have: %1 points").arg(q + 1).toUtf8()))
                << q;
            EXPECT_TRUE(bo.received.contains("That was NOT correct, you have: 0 points")) << q;
        }
        // The panel shows each student's points in its row.
        const auto annRow = std::size_t(socketOf("Ann"));
        const auto boRow = std::size_t(socketOf("Bo"));
        EXPECT_EQ(control<QLabel>(tab(), "Points", annRow)->text(), "5");
        EXPECT_EQ(control<QLabel>(tab(), "PointsWrong", boRow)->text(), "5");
        EXPECT_EQ(control<QLabel>(tab(), "LblStudents", annRow)->text(), "Ann");
        EXPECT_FALSE(control<QLabel>(tab(), "Correct", annRow)->isHidden());
        EXPECT_FALSE(control<QLabel>(tab(), "Wrong", boRow)->isHidden());
        EXPECT_FALSE(control<QLineEdit>(tab(), "TxtStudword", annRow)->isEnabled());
    }

    // One row per logged-in student per test; Cy, gone before the last
    // test ended, has none for it.
    QSqlQuery rows = window().room().classroom()->students().database().run(
        "SELECT students.nickname, results.test_type, results.total, results.wrong, results.\"right\", results.test, "
        "results.date FROM results JOIN students ON students.id = results.id");
    std::map<std::pair<QString, QString>, QList<int>> got;
    int count = 0;
    while (rows.next()) {
        ++count;
        got[{rows.value(0).toString(), rows.value(1).toString()}] = {rows.value(2).toInt(), rows.value(3).toInt(),
                                                                     rows.value(4).toInt()};
        EXPECT_EQ(rows.value(5).toString(), "List1");
        EXPECT_EQ(rows.value(6).toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    }
    const std::map<std::pair<QString, QString>, QList<int>> expected{
        {{"Ann", "Pinyin /tone"}, {5, 0, 5}}, {{"Bo", "Pinyin /tone"}, {5, 5, 0}}, {{"Cy", "Pinyin /tone"}, {5, 0, 5}},
        {{"Ann", "Characters"}, {5, 0, 5}},   {{"Bo", "Characters"}, {5, 5, 0}},   {{"Cy", "Characters"}, {5, 0, 5}},
        {{"Ann", "Translations"}, {5, 0, 5}}, {{"Bo", "Translations"}, {5, 5, 0}},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(count, int(expected.size()));
}

TEST_F(TestTabLoopback, AnswersAfterTheEndAndTheLeaversRowAreNotCounted)
{
    Client& ann = *m_students[0];
    Client& bo = *m_students[1];
    control<QRadioButton>(tab(), "Option2", 0)->click();
    control<QPushButton>(tab(), "Command9")->click();
    ASSERT_TRUE(allReceived({&ann, &bo}, "\x01questionpinyin;"));
    const auto boRow = std::size_t(socketOf("Bo"));
    bo.send(build(MessageId::Closed));
    ASSERT_TRUE(waitUntil([&] { return !window().room().server().dispatcher().isJoined(int(boRow)); }));
    // Bo's row is empty again: no name, no id, no points.
    EXPECT_EQ(control<QLabel>(tab(), "LblStudents", boRow)->text(), "");
    EXPECT_EQ(control<QLabel>(tab(), "LblId", boRow)->text(), "");

    for (int q = 0; q < 5; ++q)
        control<QPushButton>(tab(), "Command21")->click(); // every question closes unanswered
    ASSERT_TRUE(ann.waitForText("\x01time2;"));
    ann.take();
    ann.send(build(MessageId::TestsvarPinyin, u"nǐ hǎo")); // after the end: too late
    ann.send(build(MessageId::Relist));
    ASSERT_TRUE(ann.waitForText("user;"));
    EXPECT_FALSE(ann.received.contains(" points\r\n"));
    const auto annRow = std::size_t(socketOf("Ann"));
    EXPECT_EQ(control<QLabel>(tab(), "Points", annRow)->text(), "0");
    EXPECT_EQ(control<QLabel>(tab(), "PointsWrong", annRow)->text(), "0");

    // Ann and Cy get a row of noughts; Bo, gone, none.
    QSqlQuery rows = window().room().classroom()->students().database().run(
        "SELECT students.nickname, results.total, results.wrong, results.\"right\" FROM results "
        "JOIN students ON students.id = results.id ORDER BY students.nickname");
    QStringList got;
    while (rows.next())
        got << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                           rows.value(3).toString()}
                   .join(u' ');
    EXPECT_EQ(got, QStringList({"Ann 0 0 0", "Cy 0 0 0"}));
}

// The teacher, at the window's opening size, starts an automatic test and
// then presses "Start Test" with "Manuel Test" chosen: only the message
// shows. The test runs to its end by its own clock: Ann's right answer
// stays counted, the students are told, the results are stored. When each
// question closes, the typing goes to the question box.
TEST_F(TestTabLoopback, StartTestWithTheManualTestChosenLetsTheRunningTestRunToItsEnd)
{
    Client& ann = *m_students[0];
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* tabs = control<QTabWidget>(window(), "SSTab1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(tabs->indexOf(control<QWidget>(window(), "TestPage"))).center());
    ASSERT_EQ(tabs->currentWidget(), control<QWidget>(window(), "TestPage"));

    control<QLineEdit>(tab(), "Text14")->setText("1");
    control<QPushButton>(tab(), "Command9")->click();
    ASSERT_TRUE(ann.waitForText("\x01question;"));
    ann.send(rightAnswer(QuestionType::Characters, kWords[0]));
    ASSERT_TRUE(ann.waitForText("you now have: 1 points"));
    const auto annRow = std::size_t(socketOf("Ann"));

    const auto shown = m_teacher.dialogs.boxes.size();
    control<QRadioButton>(tab(), "Tests", 0)->click(); // "Manuel Test"
    control<QPushButton>(tab(), "Command9")->click();
    ASSERT_EQ(m_teacher.dialogs.boxes.size(), shown + 1);
    EXPECT_EQ(m_teacher.dialogs.boxes.last().text, "You need to select 'automatic' test first");
    EXPECT_TRUE(window().room().classroom()->engine().isRunning());
    EXPECT_EQ(control<QLabel>(tab(), "Points", annRow)->text(), "1");

    window().room().classroom()->engine().setStepInterval(50); // the clock runs the rest
    ASSERT_TRUE(ann.waitForText("\x01time;"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return control<QLineEdit>(tab(), "TextBox1")->hasFocus(); }));
    ASSERT_TRUE(allReceived({m_students[0].get(), m_students[1].get(), m_students[2].get()},
                            "That was all, the test is over!"));
    EXPECT_FALSE(window().room().classroom()->engine().isRunning());
    EXPECT_EQ(chattest::readWhole(control<QLabel>(window(), "StatusNote")),
              "Test over: the results of 3 students were stored");
    QSqlQuery rows = window().room().classroom()->students().database().run(
        "SELECT results.\"right\" FROM results JOIN students ON students.id = results.id "
        "WHERE students.nickname = 'Ann'");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
}

// A question closes while the teacher chats on the " Server " tab: the focus
// stays in the chat line and what the teacher types goes on there, the
// question's translation is what the list says, and a right answer to the
// next question is scored right.
TEST_F(TestTabLoopback, TimeUpWhileTheTeacherChatsLeavesTheTypingInTheChatLine)
{
    Client& ann = *m_students[0];
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    control<QRadioButton>(tab(), "Option2", std::size_t(QuestionType::Translation))->click();
    control<QPushButton>(tab(), "Command9")->click(); // "Start Test"
    ASSERT_TRUE(ann.waitForText("\x01questiontranslation;"));
    auto* tabs = control<QTabWidget>(window(), "SSTab1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    auto* me = control<QComboBox>(window(), "TxtMe");
    me->setFocus();
    QTest::keyClicks(nullptr, "hel"); // to whatever has the focus

    control<QPushButton>(tab(), "Command21")->click(); // "Next": the first question's time is up
    ASSERT_TRUE(ann.waitForText("\x01time;"));
    QTest::keyClicks(nullptr, "lo");
    EXPECT_TRUE(me->hasFocus());
    EXPECT_EQ(me->currentText(), "hello");
    EXPECT_EQ(control<QLineEdit>(tab(), "TextBox1")->text(), QString::fromUtf8(kWords[1].translations));

    ann.take();
    ann.send(rightAnswer(QuestionType::Translation, kWords[1]));
    ASSERT_TRUE(ann.waitForText(" points\r\n"));
    EXPECT_TRUE(ann.received.contains("That was correct, you now have: 1 points")) << ann.received.toStdString();
}

// At the window's opening size the teacher opens the " Test" tab and types
// "zhong" into the test word's box: the candidate line reads whole, ten
// candidates with their digits and the page mark, and the window keeps its
// size.
TEST(TestTabAtItsOpeningSize, TenCandidatesForZhongAndThePageMarkReadWhole)
{
    TeacherMachine teacher;
    auto& window = *teacher.window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize opening = window.size();
    auto* tabs = control<QTabWidget>(window, "SSTab1");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(tabs->indexOf(control<QWidget>(window, "TestPage"))).center());
    auto* word = control<QLineEdit>(window, "TextBox4");
    QTest::mouseClick(word, Qt::LeftButton);
    QTest::keyClicks(word, "zhong");

    auto* line = control<QLabel>(window, "Label15");
    const QString text = line->text();
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(text.contains(QStringLiteral("%1 ").arg(digit))) << digit << " in " << text.toStdString();
    EXPECT_TRUE(text.trimmed().endsWith(u'>')) << text.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(text), line->contentsRect().width());
    EXPECT_EQ(testsupport::cutOffControls(&window).join(u'\n').toStdString(), "");
    EXPECT_EQ(window.size(), opening);
}

// The window's speech panel has no voice here, so nothing would be heard.
TEST_F(TestTabLoopback, ASoundTestWithoutAnAudioOutputIsRefusedWithAMessage)
{
    Client& ann = *m_students[0];
    control<QRadioButton>(tab(), "Option3", 1)->click(); // "Send Sound"
    const auto shown = m_teacher.dialogs.boxes.size();
    control<QPushButton>(tab(), "Command9")->click();
    ASSERT_EQ(m_teacher.dialogs.boxes.size(), shown + 1);
    EXPECT_TRUE(m_teacher.dialogs.boxes.last().text.contains("no audio output"));

    control<QRadioButton>(tab(), "Option3", 0)->click(); // "Send Text"
    control<QPushButton>(tab(), "Command9")->click();
    ASSERT_TRUE(ann.waitForText("\x01question;"));
    EXPECT_FALSE(ann.take().contains("sound"));
}

// The test word's pinyin box fills the question's characters and nothing
// else: the next Chinese chat line carries only what the teacher's pane
// shows. The manual question goes out with its type first and is scored
// against what the teacher entered.
TEST_F(TestTabLoopback, AManualQuestionTakesTheTeachersWordAndNoChatLineDoes)
{
    Client& ann = *m_students[0];
    chattest::chooseFirst(control<QLineEdit>(tab(), "TextBox4"), "ni");
    const QString word = control<QLineEdit>(tab(), "TxtTestWord")->text();
    ASSERT_EQ(word.size(), 1);
    EXPECT_EQ(window().room().classroom()->engine().testWord(), word);
    EXPECT_TRUE(window().chinaChatCode().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(window(), "TextBox3")->text().isEmpty());

    ann.take();
    control<QPushButton>(window(), "SendChat")->click();
    ASSERT_TRUE(ann.waitForText("chinachat;"));
    EXPECT_EQ(chattest::decodedLine(ann.take(), "chinachat"), "");
    EXPECT_TRUE(control<QTextEdit>(window(), "txtChinaChat")->toPlainText().endsWith("Teacher:\n"));

    QTest::keyClicks(control<QLineEdit>(tab(), "TextBox1"), "you");
    EXPECT_EQ(control<QLineEdit>(tab(), "TextBox1")->text(), "YOU");
    control<QRadioButton>(tab(), "Tests", 0)->click(); // "Manuel Test"
    control<QPushButton>(tab(), "TestSend")->click();
    ASSERT_TRUE(ann.waitForText("\x01TimerTime;20\r\n"));
    const QByteArray got = ann.take();
    EXPECT_LT(got.indexOf("\x01testnr;1"), got.indexOf("\x01question;Teacher :How to write: YOU in Chinese\r\n"));

    ann.send(build(MessageId::TestsvarChinese, QString::number(qint16(word.at(0).unicode())) + u':'));
    ASSERT_TRUE(ann.waitForText("That was correct, you now have: 1 points"));
}

// Once the traditional set is loaded, Ctrl+Space in any pinyin box of the
// teacher's window hides it, whichever set is in use.
TEST_F(TestTabLoopback, CtrlSpaceInEveryPinyinBoxHidesTheWindowOnceTraditionalIsLoaded)
{
    control<QRadioButton>(window(), "Option1")->setChecked(true); // traditional
    for (const char* set : {"Option1", "ChineseChar"}) {
        control<QRadioButton>(window(), set)->setChecked(true);
        for (const char* box : {"TextBox2", "TextBox6", "TextBox4"}) {
            SCOPED_TRACE(std::string(set) + " " + box);
            window().show();
            QTest::keyClick(control<QLineEdit>(window(), box), Qt::Key_Space, Qt::ControlModifier);
            EXPECT_FALSE(window().isVisible());
        }
    }
}

} // namespace

namespace {
struct ShownListViewer : windows::ListViewerWindow {
    using windows::ListViewerWindow::ListViewerWindow;
};
struct ShownRecords : windows::StudentRecordsWindow {
    using windows::StudentRecordsWindow::StudentRecordsWindow;
};
} // namespace

// The tab's two viewer buttons open the list viewer and the records viewer.
TEST(TestTabViewers, TheButtonsOpenTheListAndRecordsViewers)
{
    TeacherMachine teacher;
    teacher.registry.registerWindow<windows::ListViewerWindow, ShownListViewer>();
    teacher.registry.registerWindow<windows::StudentRecordsWindow, ShownRecords>();
    TestTab& tab = *teacher.window->testTab();
    control<QPushButton>(tab, "Command4")->click();
    const auto* lists = teacher.registry.find<windows::ListViewerWindow>();
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->isVisible());
    EXPECT_EQ(teacher.registry.find<windows::StudentRecordsWindow>(), nullptr);
    control<QPushButton>(tab, "Command7")->click();
    const auto* records = teacher.registry.find<windows::StudentRecordsWindow>();
    ASSERT_NE(records, nullptr);
    EXPECT_TRUE(records->isVisible());
}
