// The test engine over a recording transport: the questions it sends, its
// countdown and stepping, the scoring of answers and the results it stores.
#include "ClassroomTestSupport.h"

#include "chat/classroom/ListStore.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestEngine.h"
#include "chat/classroom/TestPanel.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chat::classroom;
using chat::server::AnswerHandler;
using classroomtest::FakeRoster;
using classroomtest::FakeTransport;
using classroomtest::RecordingTestView;

namespace {

QByteArray b(const char* s) { return QByteArray(s); }

struct Word {
    const char* chinese;
    const char* pinyin;
    const char* translations;
};

// 你好, 谢谢, 再见, 吃, 好, 大, 人 ...
const Word kWords[] = {
    {"20320:22909:", "Nǐ hǎo", "Hello; hi"}, {"35874:35874:", "xièxie", "thanks"},
    {"20877:35265:", "zàijiàn", "goodbye"},  {"21507:", "chī", "to eat, to have a meal"},
    {"22909:", "hǎo", "good"},               {"22823:", "dà", "big"},
    {"20154:", "rén", "person"},
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists = ListStore::open(dir.filePath("vivovarivedovi.mdb"));
        students = StudentStore::open(dir.filePath("students.mdb"));
        ASSERT_TRUE(lists && students);
        fillList("List1", std::size(kWords));
        transport.count = 4;
        roster.nicks = {{0, "Anna"}, {1, "Bo"}, {3, "Cy"}}; // socket 2 has not joined
        engine = std::make_unique<TestEngine>(panel, *lists, *students, transport, roster, view);
        engine->setToday([] { return QDate(2024, 6, 1); });
        engine->setStepInterval(60 * 60 * 1000); // the tests step by hand
    }

    void fillList(const QString& table, std::size_t words)
    {
        auto writer = platform::Database::open(lists->path(), nullptr);
        if (table != "List1") {
            ASSERT_TRUE(lists->createList(table));
        }
        for (std::size_t i = 0; i < words; ++i)
            ASSERT_TRUE(writer
                            ->run("INSERT INTO \"" + table + "\" (Chinese, Pinyin, Translations) VALUES (?, ?, ?)",
                                  {kWords[i].chinese, kWords[i].pinyin, kWords[i].translations})
                            .isActive());
    }

    void logIn(int socket, const QString& id)
    {
        panel.update(socket, [&](StudentSlot& s) {
            s.name = roster.nickOf(socket);
            s.id = id;
        });
    }

    void takeAll()
    {
        for (int k = 0; k < transport.count; ++k)
            transport.take(k);
    }

    QList<QStringList> resultRows()
    {
        QList<QStringList> rows;
        QSqlQuery q = students->database().run(
            "SELECT id, test, total, wrong, \"right\", \"date\", test_type FROM results ORDER BY rowid");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 7; ++i)
                row << q.value(i).toString();
            rows << row;
        }
        return rows;
    }

    QTemporaryDir dir;
    std::unique_ptr<ListStore> lists;
    std::unique_ptr<StudentStore> students;
    FakeTransport transport;
    FakeRoster roster;
    RecordingTestView view;
    TestPanel panel{view};
    std::unique_ptr<TestEngine> engine;
};

TEST_F(EngineTest, TheFirstQuestionWithTheDefaultsGoesToEveryJoinedStudent)
{
    engine->startTest();
    const QByteArray expected = b("\x01testnr;1" "\x01timertime;20\r\n"
                                  "\x01question;Teacher :What is the Chinese character for: 'Hello; hi' in Chinese\r\n");
    EXPECT_EQ(transport.take(0), expected);
    EXPECT_EQ(transport.take(3), expected);
    EXPECT_TRUE(transport.take(2).isEmpty());
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->testWord(), "\u4F60\u597D");
    EXPECT_EQ(engine->secondsLeft(), 20);
}

TEST_F(EngineTest, EachQuestionTypeHasItsMessages)
{
    struct Case {
        QuestionType type;
        bool sound;
        QByteArray sent;
        int speechMs; // 0: not spoken
    } cases[] = {
        {QuestionType::Pinyin, false,
         b("\x01testnr;0\x01TimerTime;20\r\n\x01questionpinyin;Teacher :What is the pinyin spelling for: \x05"
           "20320:22909: in Chinese\r\n"), 0},
        {QuestionType::Translation, false,
         b("\x01testnr;2\x01questiontranslation;Teacher :What is the translation for: \x05"
           "20320:22909: in Chinese\r\n\x01TimerTime;20\r\n"), 0},
        {QuestionType::Characters, true,
         b("\x01testnr;1\x01TimerTime;20\r\n\x01questioncharactersound;Teacher :What is the Chinese character for: "), 4667},
        {QuestionType::Pinyin, true,
         b("\x01testnr;0\x01questionpinyinsound;Teacher :What is the pinyin for: \x01TimerTime;20\r\n"), 4667},
        {QuestionType::Translation, true, b("\x01testnr;2"), 4667},
    };
    for (const Case& c : cases) {
        engine->settings().type = c.type;
        engine->settings().sound = c.sound;
        engine->startTest();
        EXPECT_EQ(transport.take(0), c.sent) << int(c.type) << c.sound;
        EXPECT_EQ(engine->isSpeaking(), c.speechMs > 0);
        if (c.speechMs) {
            EXPECT_EQ(engine->speechInterval(), c.speechMs);
        }
        takeAll();
    }
}

TEST_F(EngineTest, ASoundQuestionIsSpokenOnlyWithASecondBetweenReadings)
{
    engine->settings().sound = true;
    struct Case {
        QString seconds;
        bool spoken;
    } cases[] = {{"20", true}, {"9", true}, {"8", false}, {"6", false}, {"2", false}, {"x", false}};
    for (const Case& c : cases) {
        engine->settings().seconds = c.seconds;
        engine->startTest();
        EXPECT_EQ(engine->isSpeaking(), c.spoken) << c.seconds.toStdString();
    }
    engine->settings().seconds = "9";
    engine->startTest();
    EXPECT_TRUE(chattest::waitUntil([&] { return view.spoken.size() >= 3; }, 10000));
    EXPECT_FALSE(engine->isSpeaking());
    EXPECT_EQ(view.spoken, QStringList(3, "\u4F60\u597D"));
}

TEST_F(EngineTest, OneAnswerPerStudentPerOpenQuestionAndNoneAfterTheTimeIsUp)
{
    engine->settings().type = QuestionType::Pinyin;
    engine->startTest();
    takeAll();

    engine->answer(0, AnswerHandler::Kind::Pinyin, "nǐhăo");
    EXPECT_EQ(transport.take(0), b("\x01question;Teacher :That was correct, you now have: 1 points\r\n"));
    engine->answer(0, AnswerHandler::Kind::Pinyin, "nǐ hǎo");
    engine->answer(0, AnswerHandler::Kind::Chinese, "20320:22909:");
    EXPECT_TRUE(transport.take(0).isEmpty());

    engine->answer(1, AnswerHandler::Kind::Translation, "bye");
    EXPECT_EQ(transport.take(1), b("\x01question;Teacher :That was NOT correct, you have: 0 points\r\n"));
    EXPECT_EQ(panel.at(1).pointsWrong, 1);
    EXPECT_TRUE(panel.at(1).wrongShown);

    // Counting down, then closing: the next question opens every row again.
    engine->step();
    EXPECT_EQ(view.seconds.last(), "20");
    engine->next();
    EXPECT_EQ(view.seconds.last(), "Time is up!");
    EXPECT_EQ(engine->pinyin(), "xièxie"); // later rows are loaded lower-cased
    takeAll();
    engine->answer(0, AnswerHandler::Kind::Chinese, "35874:35874:");
    EXPECT_EQ(panel.at(0).answer, "\u8C22\u8C22");
    EXPECT_EQ(panel.at(0).points, 2);
    engine->answer(0, AnswerHandler::Kind::Translation, "thanks");
    EXPECT_EQ(panel.at(0).points, 2);
    EXPECT_EQ(transport.take(0), b("\x01question;Teacher :That was correct, you now have: 2 points\r\n"));
}

TEST_F(EngineTest, AFiveQuestionTestEndsAndStoresOneRowPerLoggedInSlot)
{
    logIn(0, "7");
    logIn(1, "8");
    logIn(3, "9");
    roster.nicks[3] = "Cy2"; // renamed after logging in: no longer that student
    engine->startTest();
    engine->answer(0, AnswerHandler::Kind::Chinese, "20320:22909:");
    for (int q = 1; q < 5; ++q) {
        engine->next();
        EXPECT_TRUE(transport.take(1).contains("\x01time;Teacher :The time is up!\r\n"));
    }
    EXPECT_TRUE(engine->isRunning());
    takeAll();
    engine->next();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(transport.take(0), b("\x01time2;Teacher :That was all, the test is over!\r\n"));
    EXPECT_EQ(view.stored, QList<int>({2}));
    EXPECT_EQ(resultRows(), QList<QStringList>({{"7", "List1", "1", "0", "1", "2024-06-01", "Characters"},
                                               {"8", "List1", "0", "0", "0", "2024-06-01", "Characters"}}));

    // "Next" after the end ends it again and stores the results again.
    engine->next();
    EXPECT_EQ(transport.take(0), b("\x01time2;Teacher :That was all, the test is over!\r\n"));
    EXPECT_EQ(resultRows().size(), 4);
}

TEST_F(EngineTest, AShortListEndsAfterItsLastRowAndAnEmptyTranslationIsSkipped)
{
    fillList("Short", 2);
    auto writer = platform::Database::open(lists->path(), nullptr);
    ASSERT_TRUE(writer->run("UPDATE \"Short\" SET Translations = '' WHERE ID = 2").isActive());
    logIn(0, "7");
    engine->setListTable("Short");
    engine->settings().random = true;
    engine->startTest();
    takeAll();
    engine->next(); // closes row 1; row 2 has no translation: nothing is sent
    EXPECT_EQ(transport.take(0), b("\x01time;Teacher :The time is up!\r\n"));
    EXPECT_TRUE(engine->isRunning());
    // An answer after the time is up is not scored.
    engine->answer(0, AnswerHandler::Kind::Translation, "hello");
    EXPECT_TRUE(transport.take(0).isEmpty());
    EXPECT_EQ(panel.at(0).points + panel.at(0).pointsWrong, 0);
    engine->next(); // row 2 closes unasked, and the list is at its end
    EXPECT_EQ(transport.take(0), b("\x01time;Teacher :The time is up!\r\n"
                                   "\x01time2;Teacher :That was all, the test is over!\r\n"));
    EXPECT_EQ(engine->questionCount(), 2);
    EXPECT_EQ(resultRows(), QList<QStringList>({{"7", "Short", "0", "0", "0", "2024-06-01", "Random"}}));
}

TEST_F(EngineTest, TheManualTestSendsItsTypeFirstAndStartTestRefusesIt)
{
    engine->settings().automatic = false;
    engine->startTest();
    EXPECT_EQ(view.messages, QStringList({"You need to select 'automatic' test first"}));
    EXPECT_FALSE(engine->isRunning());
    EXPECT_TRUE(transport.take(0).isEmpty());

    engine->sendManualQuestion(); // no word asked: nothing goes out
    EXPECT_TRUE(transport.take(0).isEmpty());
    engine->setTranslation("water");
    engine->setTestWord("\u6C34");
    engine->settings().seconds = "15";
    engine->sendManualQuestion();
    EXPECT_EQ(transport.take(0), b("\x01testnr;1\x01question;Teacher :How to write: water in Chinese\r\n"
                                   "\x01TimerTime;15\r\n"));
    engine->answer(0, AnswerHandler::Kind::Chinese, "27700:");
    EXPECT_EQ(panel.at(0).points, 1);
}

TEST_F(EngineTest, ClearResetsTheFirstEighteenRowsOnly)
{
    for (int k : {0, 17, 18, 53})
        panel.update(k, [](StudentSlot& s) {
            s.points = 2;
            s.answer = "x";
        });
    engine->clear();
    EXPECT_EQ(panel.at(0).points, 0);
    EXPECT_EQ(panel.at(17).points, 0);
    EXPECT_TRUE(panel.at(17).open);
    EXPECT_EQ(panel.at(18).points, 2);
    EXPECT_EQ(panel.at(53).answer, "x");
    EXPECT_FALSE(panel.at(53).open);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
