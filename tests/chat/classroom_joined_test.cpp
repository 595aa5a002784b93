// A classroom as it is used: the teacher's window and three students'
// windows on loopback. Two students register, one logs in with the id of an
// earlier connection; the teacher runs automatic tests of each kind from
// the Test tab and a manual question from the test-word box; the students
// answer through their boxes and the results rows are stored.
#include "ClientWindowSupport.h"
#include "PadTestSupport.h"
#include "TestTabSupport.h"

#include "chat/classroom/ui/TestTab.h"
#include "chat/protocol/Limits.h"
#include "support/PinyinChoice.h"
#include "support/WindowShots.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>

using namespace chattest;
using chat::classroom::QuestionType;
using testsupport::control;

namespace {

// Asked in list order; one character each, so every box can answer them.
const testtab::Word kWords[] = {{"22823:", "dà", "big"}, {"21507:", "chī", "to eat; to have a meal"}};
const QString kShown[] = {QStringLiteral("大"), QStringLiteral("吃")};

// What each student types into the box of the question's kind.
struct Typed {
    const char* pinyin;
    const char* syllable; // chosen in the Chinese answer box
    QString character;
    const char* translation;
};
const Typed kRight[] = {{"da4", "da", QStringLiteral("大"), "Big"}, {"chi1", "chi", QStringLiteral("吃"), " to eat "}};
const Typed kWrong = {"ma3", "ma", QStringLiteral("马"), "horse"};

void answer(chat::client::frmMain2& w, QuestionType type, const Typed& t)
{
    switch (type) {
    case QuestionType::Pinyin: QTest::keyClicks(control<QLineEdit>(w, "Textbox11"), t.pinyin); break;
    case QuestionType::Characters:
        QTest::keyClicks(control<QLineEdit>(w, "TextBox1"), t.syllable);
        QTest::keyClicks(control<QLineEdit>(w, "TextBox1"),
                         testsupport::choiceKey(QString::fromLatin1(t.syllable), t.character));
        break;
    case QuestionType::Translation: QTest::keyClicks(control<QLineEdit>(w, "TextBox10"), t.translation); break;
    }
    control<QPushButton>(w, "Command6")->click();
}

// Each question and verdict is then read from a clean transcript.
template <std::size_t N>
void clearTranscripts(StudentMachine* (&students)[N])
{
    for (StudentMachine* m : students)
        control<QTextEdit>(*m->window, "TextBox5")->clear();
}

QWidget* pageCalled(QTabWidget* tabs, const QString& caption)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).trimmed() == caption)
            return tabs->widget(i);
    return nullptr;
}

class ClassroomJoined : public ::testing::Test {
protected:
    chat::classroom::frmMain& server() { return *m_teacher.window; }
    chat::classroom::TestTab& tab() { return *server().testTab(); }

    // The panel row of the student logged in under this nickname, or -1.
    int slotOf(const QString& nick)
    {
        for (int k = 0; k < chat::protocol::kPlaces; ++k)
            if (server().room().classroom()->panel().at(k).name == nick)
                return k;
        return -1;
    }

    // Registers through the registration window; returns the id shown.
    static QString registerStudent(StudentMachine& m, const char* name)
    {
        control<QPushButton>(*m.window, "Command19")->click();
        auto* form = m.window->newStudentWindow();
        if (!form)
            return {};
        control<QLineEdit>(*form, "Text1")->setText(QString::fromLatin1(name));
        control<QLineEdit>(*form, "Text3")->setText(QStringLiteral("Sweden"));
        control<QPushButton>(*form, "Command1")->click();
        if (!waitUntil([&] { return !createdIdBox(*m.window)->text().isEmpty(); }))
            return {};
        return createdIdBox(*m.window)->text();
    }

    static bool logIn(StudentMachine& m, const QString& id)
    {
        control<QLineEdit>(*m.window, "TxtStudentId")->setText(id);
        control<QPushButton>(*m.window, "Command18")->click();
        return waitUntil([&] { return m.window->test().isLoggedIn(); });
    }

    TeacherMachine m_teacher;
};

TEST_F(ClassroomJoined, RegisteredStudentsTakeTestsOfEachKindAndTheRowsAreStored)
{
    ASSERT_TRUE(server().room().classroom());
    ASSERT_TRUE(testtab::fillList(server(), kWords));
    server().room().classroom()->engine().setStepInterval(60 * 60 * 1000); // stepped by "Next"
    const quint16 port = m_teacher.port();

    // Cy registered on an earlier connection and comes back with that id.
    QString cyId;
    {
        StudentMachine earlier{port};
        ASSERT_TRUE(earlier.join("Cy"));
        cyId = registerStudent(earlier, "Cy Ek");
        ASSERT_FALSE(cyId.isEmpty());
    }
    ASSERT_TRUE(waitUntil([&] { return server().room().server().studentCount() == 0; }));

    StudentMachine ann{port}, bo{port}, cy{port};
    ASSERT_TRUE(ann.join("Ann"));
    ASSERT_TRUE(bo.join("Bo"));
    ASSERT_TRUE(cy.join("Cy"));
    const QString annId = registerStudent(ann, "Ann Li");
    const QString boId = registerStudent(bo, "Bo Wu");
    ASSERT_FALSE(annId.isEmpty());
    ASSERT_FALSE(boId.isEmpty());
    EXPECT_NE(annId, boId);
    ASSERT_TRUE(logIn(ann, annId));
    ASSERT_TRUE(logIn(bo, boId));
    ASSERT_TRUE(logIn(cy, cyId));
    ASSERT_TRUE(waitUntil([&] { return slotOf("Ann") >= 0 && slotOf("Bo") >= 0 && slotOf("Cy") >= 0; }));
    EXPECT_EQ(server().room().classroom()->panel().at(slotOf("Cy")).id, cyId);
    EXPECT_EQ(control<QLabel>(tab(), "LblId", std::size_t(slotOf("Ann")))->text(), annId);

    struct Kind {
        QuestionType type;
        const char* testType;
        const char* seconds;
    };
    const Kind kinds[] = {{QuestionType::Pinyin, "Pinyin /tone", "20"},
                          {QuestionType::Characters, "Characters", "20"},
                          {QuestionType::Translation, "Translations", "20"}};
    StudentMachine* all[] = {&ann, &bo, &cy};
    for (StudentMachine* m : all)
        m->window->test().setTickInterval(60 * 60 * 1000); // the countdown shows its start value
    bool shot = false;

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.testType);
        control<QRadioButton>(tab(), "Option2", std::size_t(kind.type))->click();
        clearTranscripts(all);
        control<QPushButton>(tab(), "Command9")->click(); // "Start Test"
        for (std::size_t q = 0; q < std::size(kWords); ++q) {
            SCOPED_TRACE(q);
            // A characters question asks by the meaning, the others by the characters.
            const QString asked =
                kind.type == QuestionType::Characters ? QString::fromUtf8(kWords[q].translations) : kShown[q];
            for (StudentMachine* m : all) {
                auto& w = *m->window;
                ASSERT_TRUE(waitUntil([&] {
                    return w.test().answerMode() == int(kind.type)
                           && control<QLabel>(w, "Panel7")->text() == kind.seconds
                           && control<QTextEdit>(w, "TextBox5")->toPlainText().contains(asked);
                })) << control<QTextEdit>(w, "TextBox5")->toPlainText().toStdString();
            }
            answer(*ann.window, kind.type, kRight[q]);
            answer(*bo.window, kind.type, kWrong);
            for (StudentMachine* m : {&ann, &bo})
                ASSERT_TRUE(waitUntil(
                    [&] { return control<QTextEdit>(*m->window, "TextBox5")->toPlainText().contains(" points"); }));
            const auto annRow = std::size_t(slotOf("Ann"));
            const auto boRow = std::size_t(slotOf("Bo"));
            const auto cyRow = std::size_t(slotOf("Cy"));
            EXPECT_TRUE(control<QTextEdit>(*ann.window, "TextBox5")
                            ->toPlainText()
                            .contains(QString("That was correct, you now have: %1 points").arg(q + 1)));
            EXPECT_TRUE(control<QTextEdit>(*bo.window, "TextBox5")
                            ->toPlainText()
                            .contains("That was NOT correct, you have: 0 points"));
            EXPECT_EQ(control<QLabel>(tab(), "Points", annRow)->text(), QString::number(q + 1));
            EXPECT_EQ(control<QLabel>(tab(), "PointsWrong", boRow)->text(), QString::number(q + 1));
            EXPECT_FALSE(control<QLabel>(tab(), "Correct", annRow)->isHidden());
            EXPECT_FALSE(control<QLabel>(tab(), "Wrong", boRow)->isHidden());
            EXPECT_TRUE(control<QLabel>(tab(), "Correct", cyRow)->isHidden()
                        && control<QLabel>(tab(), "Wrong", cyRow)->isHidden());

            if (!shot && kind.type == QuestionType::Characters) {
                shot = true;
                control<QTabWidget>(server(), "SSTab1")->setCurrentWidget(control<QWidget>(server(), "TestPage"));
                control<QTabWidget>(*cy.window, "SSTab1")
                    ->setCurrentWidget(pageCalled(control<QTabWidget>(*cy.window, "SSTab1"), "Test"));
                testsupport::saveShot(server(), "classroom_teacher_test.png");
                testsupport::saveShot(*cy.window, "classroom_student_test.png");
            }
            clearTranscripts(all);
            control<QPushButton>(tab(), "Command21")->click(); // "Next"
        }
        for (StudentMachine* m : all)
            ASSERT_TRUE(waitUntil([&] {
                return control<QTextEdit>(*m->window, "TextBox5")
                    ->toPlainText()
                    .contains("That was all, the test is over!");
            }));
        // What the end stored has a place of its own, which the countdown
        // never takes over.
        EXPECT_EQ(chattest::readWhole(control<QLabel>(server(), "StatusNote")),
                  "Test over: the results of 3 students were stored");
        EXPECT_FALSE(control<QLabel>(server(), "Panel5")->text().contains("stored"));
    }

    // One row per logged-in student per test; Cy answered nothing and has a
    // right total of "0", not an empty one.
    QSqlQuery rows = server().room().classroom()->students().database().run(
        "SELECT results.id, results.test_type, results.total, results.wrong, results.\"right\", results.test, "
        "results.date FROM results");
    // "id test_type" -> "total wrong right"
    std::map<std::string, std::string> got;
    int count = 0;
    while (rows.next()) {
        ++count;
        got[QString("%1 %2").arg(rows.value(0).toString(), rows.value(1).toString()).toStdString()] =
            QString("%1 %2 %3")
                .arg(rows.value(2).toString(), rows.value(3).toString(), rows.value(4).toString())
                .toStdString();
        EXPECT_EQ(rows.value(5).toString(), "List1");
        EXPECT_EQ(rows.value(6).toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    }
    std::map<std::string, std::string> expected;
    for (const Kind& kind : kinds) {
        expected[(annId + u' ' + kind.testType).toStdString()] = "2 0 2";
        expected[(boId + u' ' + kind.testType).toStdString()] = "2 2 0";
        expected[(cyId + u' ' + kind.testType).toStdString()] = "0 0 0";
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(count, int(expected.size()));

    // A manual characters question from the test-word box reaches every
    // student in the characters mode, even after a pinyin test.
    control<QRadioButton>(tab(), "Option2", std::size_t(QuestionType::Pinyin))->click();
    control<QPushButton>(tab(), "Command9")->click();
    ASSERT_TRUE(waitUntil([&] { return ann.window->test().answerMode() == int(QuestionType::Pinyin); }));
    for (std::size_t q = 0; q < std::size(kWords); ++q)
        control<QPushButton>(tab(), "Command21")->click();
    chooseFirst(control<QLineEdit>(tab(), "TextBox4"), "da");
    ASSERT_FALSE(control<QLineEdit>(tab(), "TxtTestWord")->text().isEmpty());
    QTest::keyClicks(control<QLineEdit>(tab(), "TextBox1"), "big");
    control<QRadioButton>(tab(), "Tests", 0)->click(); // "Manuel Test"
    clearTranscripts(all);
    control<QPushButton>(tab(), "TestSend")->click();
    for (StudentMachine* m : all) {
        auto& w = *m->window;
        ASSERT_TRUE(waitUntil([&] {
            return w.test().answerMode() == int(QuestionType::Characters)
                   && control<QLineEdit>(w, "TextBox1")->isEnabled()
                   && control<QTextEdit>(w, "TextBox5")->toPlainText().contains("BIG");
        })) << control<QTextEdit>(w, "TextBox5")->toPlainText().toStdString();
        EXPECT_FALSE(control<QLineEdit>(w, "Textbox11")->isEnabled());
    }
}

} // namespace
