// The test engine over a recording transport: the questions it sends, its
// countdown and stepping, the scoring of answers and the results it stores.
#include "ClassroomTestSupport.h"

#include "chat/classroom/ListStore.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestEngine.h"
#include "chat/classroom/TestPanel.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chat::classroom;
using chat::server::AnswerHandler;
using classroomtest::FakeRoster;
using classroomtest::FakeTransport;
using classroomtest::RecordingTestView;

namespace {

// Wraps a literal in a QByteArray so the expected wire bytes compare directly with what the
// transport recorded; QByteArray(const char*) stops at the first zero byte, so none of these
// literals may contain one.
QByteArray b(const char* s)
{
    return QByteArray(s);
}

// One vocabulary row as the fixture inserts it; the Chinese column holds the colon-separated
// numeric form, the same form a student sends as a Chinese answer (see the answers further down).
struct Word {
    const char* chinese;
    const char* pinyin;
    const char* translations;
};

// 你好, 谢谢, 再见, 吃, 好, 大, 人 ...
const Word kWords[] = {
    {"20320:22909:", "Nǐ hǎo", "Hello; hi"},
    {"35874:35874:", "xièxie", "thanks"},
    {"20877:35265:", "zàijiàn", "goodbye"},
    {"21507:", "chī", "to eat, to have a meal"},
    {"22909:", "hǎo", "good"},
    {"22823:", "dà", "big"},
    {"20154:", "rén", "person"},
};

// Each test gets a fresh temporary directory with its own list and student databases, a transport
// with four sockets of which three have nicks, and an engine with a fixed date and a step interval
// long enough that its countdown never fires by itself during a test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stores are opened before the engine is built because the engine keeps references to
        // them; the ASSERT stops the test body if either failed to open.
        m_lists = ListStore::open(m_dir.filePath("vivovarivedovi.mdb"));
        m_students = StudentStore::open(m_dir.filePath("students.mdb"));
        ASSERT_TRUE(m_lists && m_students);
        // std::size(kWords) is 7, so List1 holds every word and the five-question test ends by its
        // question count rather than by running out of rows.
        fillList("List1", std::size(kWords));
        m_transport.count = 4;
        // Sockets 0 to 3 exist, but only 0, 1 and 3 have nicks; the first test relies on this gap
        // to check that only joined sockets receive a question.
        m_roster.nicks = {{0, "Anna"}, {1, "Bo"}, {3, "Cy"}}; // socket 2 has not joined
        m_engine = std::make_unique<TestEngine>(m_panel, *m_lists, *m_students, m_transport, m_roster, m_view);
        // A fixed date makes the stored "date" column predictable, which is why every expected
        // results row reads 2024-06-01.
        m_engine->setToday([] { return QDate(2024, 6, 1); });
        m_engine->setStepInterval(60 * 60 * 1000); // the tests step by hand
    }

    // Writes through a second connection to the same list file. List1 already exists, and any
    // other table is created first. The first `words` entries of kWords are inserted, so `words`
    // must not exceed 7. The table name is quoted so that names with blanks or Chinese characters
    // work.
    void fillList(const QString& table, std::size_t words)
    {
        auto writer = platform::Database::open(m_lists->path(), nullptr);
        if (table != "List1") {
            ASSERT_TRUE(m_lists->createList(table));
        }
        for (std::size_t i = 0; i < words; ++i)
            ASSERT_TRUE(writer
                            ->run("INSERT INTO \"" + table + "\" (Chinese, Pinyin, Translations) VALUES (?, ?, ?)",
                                  {kWords[i].chinese, kWords[i].pinyin, kWords[i].translations})
                            .isActive());
    }

    // Fills a panel slot as a login would. Name and join time are copied from the roster at that
    // moment, so a later rename in the roster does not change the slot.
    void logIn(int socket, const QString& id)
    {
        m_panel.update(socket, [&](StudentSlot& s) {
            s.name = m_roster.nickOf(socket);
            s.id = id;
            s.join = m_roster.joinOf(socket);
        });
    }

    // Drains every socket's recorded output, so that later expectations see only the bytes sent
    // after this call.
    void takeAll()
    {
        for (int k = 0; k < m_transport.count; ++k)
            m_transport.take(k);
    }

    // Reads the results table in insertion order as seven string columns; rowid order puts rows
    // from a repeated store after the first ones.
    QList<QStringList> resultRows()
    {
        QList<QStringList> rows;
        QSqlQuery q = m_students->database().run(
            "SELECT id, test, total, wrong, \"right\", \"date\", test_type FROM results ORDER BY rowid");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 7; ++i)
                row << q.value(i).toString();
            rows << row;
        }
        return rows;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ListStore> m_lists;
    std::unique_ptr<StudentStore> m_students;
    FakeTransport m_transport;
    FakeRoster m_roster;
    RecordingTestView m_view;
    // Members are built in declaration order, so m_view must stay declared before the panel that
    // takes it; m_engine is declared last and is therefore destroyed first, before everything it
    // refers to.
    TestPanel m_panel{m_view};
    std::unique_ptr<TestEngine> m_engine;
};

// With the defaults (Characters type, text, 20 seconds, List1) the first row's translation is
// asked; socket 2, which has no nick, gets nothing.
TEST_F(EngineTest, TheFirstQuestionWithTheDefaultsGoesToEveryJoinedStudent)
{
    m_engine->startTest();
    const QByteArray expected =
        b("\x01testnr;1\r"
          "\x01timertime;20\r\n"
          "\x01question;Teacher :What is the Chinese character for: 'Hello; hi' in Chinese\r\n");
    EXPECT_EQ(m_transport.take(0), expected);
    EXPECT_EQ(m_transport.take(3), expected);
    EXPECT_TRUE(m_transport.take(2).isEmpty());
    EXPECT_TRUE(m_engine->isRunning());
    EXPECT_EQ(m_engine->testWord(), "\u4F60\u597D");
    EXPECT_EQ(m_engine->secondsLeft(), 20);
}

// startTest is called again for each case without ending the previous test. In these cases testnr
// follows the type: 0 for Pinyin, 1 for Characters, 2 for Translation. The position of the
// TimerTime message differs by type, and a sound Translation question sends only its testnr.
TEST_F(EngineTest, EachQuestionTypeHasItsMessages)
{
    struct Case {
        QuestionType type;
        bool sound;
        QByteArray sent;
        int speechMs; // 0: not spoken
    } cases[] = {
        {QuestionType::Pinyin, false,
         b("\x01testnr;0\r\x01TimerTime;20\r\n\x01questionpinyin;Teacher :What is the pinyin spelling for: \x05"
           "20320:22909: in Chinese\r\n"),
         0},
        {QuestionType::Translation, false,
         b("\x01testnr;2\r\x01questiontranslation;Teacher :What is the translation for: \x05"
           "20320:22909: in Chinese\r\n\x01TimerTime;20\r\n"),
         0},
        {QuestionType::Characters, true,
         b("\x01testnr;1\r\x01TimerTime;20\r\n\x01questioncharactersound;Teacher :What is the Chinese character for: "
           "\r"),
         4667},
        {QuestionType::Pinyin, true,
         b("\x01testnr;0\r\x01questionpinyinsound;Teacher :What is the pinyin for: \r\x01TimerTime;20\r\n"), 4667},
        {QuestionType::Translation, true, b("\x01testnr;2\r"), 4667},
    };
    for (const Case& c : cases) {
        m_engine->settings().type = c.type;
        m_engine->settings().sound = c.sound;
        m_engine->startTest();
        // Streaming the type and the sound flag into the failure message identifies which case
        // failed.
        EXPECT_EQ(m_transport.take(0), c.sent) << int(c.type) << c.sound;
        EXPECT_EQ(m_engine->isSpeaking(), c.speechMs > 0);
        if (c.speechMs) {
            EXPECT_EQ(m_engine->speechInterval(), c.speechMs);
        }
        // Only socket 0 is checked, so the other sockets are drained here to keep their output
        // from piling up across cases.
        takeAll();
    }
}

// With sound on, the word is read aloud at 9 seconds but not at 8 or below, nor when the seconds
// text is not a number.
TEST_F(EngineTest, ASoundQuestionIsSpokenOnlyWithASecondBetweenReadings)
{
    m_engine->settings().sound = true;
    struct Case {
        QString seconds;
        bool spoken;
    } cases[] = {{"20", true}, {"9", true}, {"8", false}, {"6", false}, {"2", false}, {"x", false}};
    for (const Case& c : cases) {
        m_engine->settings().seconds = c.seconds;
        m_engine->startTest();
        EXPECT_EQ(m_engine->isSpeaking(), c.spoken) << c.seconds.toStdString();
    }
    m_engine->settings().seconds = "9";
    m_engine->startTest();
    // This waits in real time, up to 10 seconds, because the readings run on their own interval
    // rather than on the hand-stepped countdown; after three readings speaking stops.
    EXPECT_TRUE(chattest::waitUntil([&] { return m_view.spoken.size() >= 3; }, 10000));
    EXPECT_FALSE(m_engine->isSpeaking());
    EXPECT_EQ(m_view.spoken, QStringList(3, "\u4F60\u597D"));
}

// Without speakers a sound test sends nothing to any socket and shows one message; a text test
// then starts and adds no further message.
TEST_F(EngineTest, ASoundTestWithoutSpeakersIsRefusedAndATextTestIsNot)
{
    m_view.speakers = false;
    m_engine->settings().sound = true;
    m_engine->startTest();
    for (int k = 0; k < m_transport.count; ++k)
        EXPECT_TRUE(m_transport.take(k).isEmpty()) << k;
    EXPECT_FALSE(m_engine->isSpeaking());
    ASSERT_EQ(m_view.messages.size(), 1);
    EXPECT_TRUE(m_view.messages[0].contains("no audio output")) << m_view.messages[0].toStdString();

    m_engine->settings().sound = false;
    m_engine->startTest();
    EXPECT_FALSE(m_transport.take(0).isEmpty());
    EXPECT_EQ(m_view.messages.size(), 1);
}

TEST_F(EngineTest, OneAnswerPerStudentPerOpenQuestionAndNoneAfterTheTimeIsUp)
{
    m_engine->settings().type = QuestionType::Pinyin;
    m_engine->startTest();
    takeAll();

    // Accepted although it differs from the stored "Nǐ hǎo" in case, spacing and the mark on the
    // a.
    m_engine->answer(0, AnswerHandler::Kind::Pinyin, "nǐhăo");
    EXPECT_EQ(m_transport.take(0), b("\x01question;Teacher :That was correct, you now have: 1 points\r\n"));
    // Once socket 0 has answered the open question, its further answers of any kind are ignored
    // and get no reply.
    m_engine->answer(0, AnswerHandler::Kind::Pinyin, "nǐ hǎo");
    m_engine->answer(0, AnswerHandler::Kind::Chinese, "20320:22909:");
    EXPECT_TRUE(m_transport.take(0).isEmpty());

    // A Translation answer to a Pinyin question is still scored: it counts as wrong, raises
    // pointsWrong and marks the row as shown wrong, while points stays 0.
    m_engine->answer(1, AnswerHandler::Kind::Translation, "bye");
    EXPECT_EQ(m_transport.take(1), b("\x01question;Teacher :That was NOT correct, you have: 0 points\r\n"));
    EXPECT_EQ(m_panel.at(1).pointsWrong, 1);
    EXPECT_TRUE(m_panel.at(1).wrongShown);

    // Counting down, then closing: the next question opens every row again.
    m_engine->step();
    EXPECT_EQ(m_view.seconds.last(), "20");
    m_engine->next();
    EXPECT_EQ(m_view.seconds.last(), "Time is up!");
    EXPECT_EQ(m_engine->pinyin(), "xièxie"); // later rows are loaded lower-cased
    takeAll();
    // The numeric answer is matched against the second row, and the panel shows it as characters.
    // Points reach 2, so points add up across questions; the later Translation answer changes
    // nothing.
    m_engine->answer(0, AnswerHandler::Kind::Chinese, "35874:35874:");
    EXPECT_EQ(m_panel.at(0).answer, "\u8C22\u8C22");
    EXPECT_EQ(m_panel.at(0).points, 2);
    m_engine->answer(0, AnswerHandler::Kind::Translation, "thanks");
    EXPECT_EQ(m_panel.at(0).points, 2);
    EXPECT_EQ(m_transport.take(0), b("\x01question;Teacher :That was correct, you now have: 2 points\r\n"));
}

TEST_F(EngineTest, AFiveQuestionTestEndsAndStoresOneRowPerLoggedInSlot)
{
    // Three slots log in with ids 7, 8 and 9; only socket 0 answers, and only on the first
    // question.
    logIn(0, "7");
    logIn(1, "8");
    logIn(3, "9");
    m_roster.nicks[3] = "Cy2"; // renamed after logging in: still the student who logged in
    m_engine->startTest();
    m_engine->answer(0, AnswerHandler::Kind::Chinese, "20320:22909:");
    // Four more calls of next() ask questions 2 to 5, each closing the previous one with a time-up
    // message.
    for (int q = 1; q < 5; ++q) {
        m_engine->next();
        EXPECT_TRUE(m_transport.take(1).contains("\x01time;Teacher :The time is up!\r\n"));
    }
    EXPECT_TRUE(m_engine->isRunning());
    takeAll();
    // The fifth next() ends the test; socket 0's output after the drain is only the end message.
    m_engine->next();
    EXPECT_FALSE(m_engine->isRunning());
    EXPECT_EQ(m_transport.take(0), b("\x01time2;Teacher :That was all, the test is over!\r\n"));
    // The view records one entry per store, holding the number of rows stored: three logged-in
    // slots give 3.
    EXPECT_EQ(m_view.stored, QList<int>({3}));
    EXPECT_EQ(resultRows(), QList<QStringList>({{"7", "List1", "1", "0", "1", "2024-06-01", "Characters"},
                                                {"8", "List1", "0", "0", "0", "2024-06-01", "Characters"},
                                                {"9", "List1", "0", "0", "0", "2024-06-01", "Characters"}}));
    EXPECT_EQ(m_view.seconds.last(), ""); // no countdown figure is left after the end

    // "Next" after the end ends it again and stores the results again.
    m_engine->next();
    EXPECT_EQ(m_transport.take(0), b("\x01time2;Teacher :That was all, the test is over!\r\n"));
    EXPECT_EQ(resultRows().size(), 6);
}

// Random mode stores "Random" as the test type in the results row.
TEST_F(EngineTest, AShortListEndsAfterItsLastRowAndAnEmptyTranslationIsSkipped)
{
    // A list name in Chinese with a blank reaches the list and the results.
    const QString list = QStringLiteral("短 list 1");
    fillList(list, 2);
    auto writer = platform::Database::open(m_lists->path(), nullptr);
    ASSERT_TRUE(writer->run("UPDATE \"" + list + "\" SET Translations = '' WHERE ID = 2").isActive());
    logIn(0, "7");
    m_engine->setListTable(list);
    m_engine->settings().random = true;
    m_engine->startTest();
    takeAll();
    // Closing row 1 leaves the test running, because row 2 still has to be passed over.
    m_engine->next(); // closes row 1; row 2 has no translation: nothing is sent
    EXPECT_EQ(m_transport.take(0), b("\x01time;Teacher :The time is up!\r\n"));
    EXPECT_TRUE(m_engine->isRunning());
    // An answer after the time is up is not scored.
    m_engine->answer(0, AnswerHandler::Kind::Translation, "hello");
    EXPECT_TRUE(m_transport.take(0).isEmpty());
    EXPECT_EQ(m_panel.at(0).points + m_panel.at(0).pointsWrong, 0);
    // After the last row, one call sends both the time-up and the end message, and questionCount
    // counts the unasked row too.
    m_engine->next(); // row 2 closes unasked, and the list is at its end
    EXPECT_EQ(m_transport.take(0), b("\x01time;Teacher :The time is up!\r\n"
                                     "\x01time2;Teacher :That was all, the test is over!\r\n"));
    EXPECT_EQ(m_engine->questionCount(), 2);
    EXPECT_EQ(resultRows(), QList<QStringList>({{"7", list, "0", "0", "0", "2024-06-01", "Random"}}));
}

// An empty table, a table whose rows all lack translations and a missing table are each refused
// with a message naming the list. Nothing is sent or stored.
TEST_F(EngineTest, ATestDoesNotStartWithoutAQuestionToAsk)
{
    ASSERT_TRUE(m_lists->createList("Empty"));
    fillList("Untranslated", 2);
    auto writer = platform::Database::open(m_lists->path(), nullptr);
    ASSERT_TRUE(writer->run("UPDATE \"Untranslated\" SET Translations = ''").isActive());
    logIn(0, "7");
    // Points are set to 2 so that any clearing of the panel by a refused start would show.
    m_panel.update(0, [](StudentSlot& s) { s.points = 2; });
    for (const char* list : {"Empty", "Untranslated", "Missing"}) {
        SCOPED_TRACE(list);
        m_view.messages.clear();
        m_engine->setListTable(list);
        m_engine->startTest();
        EXPECT_FALSE(m_engine->isRunning());
        ASSERT_EQ(m_view.messages.size(), 1);
        EXPECT_TRUE(m_view.messages[0].startsWith("The test cannot start")) << m_view.messages[0].toStdString();
        EXPECT_TRUE(m_view.messages[0].contains(list));
        EXPECT_TRUE(m_transport.take(0).isEmpty());
        EXPECT_TRUE(m_view.stored.isEmpty());
        EXPECT_EQ(m_panel.at(0).points, 2); // the last test's points stay on show
    }
}

// "Manuel Test" chosen while a test runs: "Start Test" only says so. The
// running test keeps its points, question and countdown, runs to its end
// and stores its results; "AutomaticTest" chosen again restarts it.
TEST_F(EngineTest, StartTestWithTheManualTestChosenLeavesARunningTestToItsEnd)
{
    // The state after one correct answer and one step is captured to compare with the state after
    // the refused start.
    logIn(0, "7");
    m_engine->startTest();
    m_engine->answer(0, AnswerHandler::Kind::Chinese, "20320:22909:");
    m_engine->step();
    takeAll();
    const QString word = m_engine->testWord();
    const int seconds = m_engine->secondsLeft();

    m_engine->settings().automatic = false;
    m_engine->startTest();
    EXPECT_EQ(m_view.messages, QStringList({"You need to select 'automatic' test first"}));
    EXPECT_TRUE(m_engine->isRunning());
    EXPECT_EQ(m_engine->testWord(), word);
    EXPECT_EQ(m_engine->secondsLeft(), seconds);
    EXPECT_EQ(m_panel.at(0).points, 1);
    EXPECT_TRUE(m_transport.take(0).isEmpty());

    // kQuestionsPerTest calls of next() run the kept test to its end; its single results row keeps
    // the 1 right answer given before the refusal.
    for (int q = 0; q < TestEngine::kQuestionsPerTest; ++q)
        m_engine->next();
    EXPECT_FALSE(m_engine->isRunning());
    EXPECT_TRUE(m_transport.take(0).contains("\x01time2;Teacher :That was all, the test is over!\r\n"));
    EXPECT_EQ(m_view.stored, QList<int>({1}));
    ASSERT_EQ(resultRows().size(), 1);
    EXPECT_EQ(resultRows()[0][4], "1");

    m_engine->settings().automatic = true;
    // Choosing automatic again starts a new test: points return to 0 and the first row's word is
    // asked again.
    m_engine->startTest();
    EXPECT_TRUE(m_engine->isRunning());
    EXPECT_EQ(m_panel.at(0).points, 0);
    EXPECT_EQ(m_engine->testWord(), "\u4F60\u597D");
}

// In manual mode startTest only shows the message; sendManualQuestion sends nothing until a word
// is set.
TEST_F(EngineTest, TheManualTestSendsItsTypeFirstAndStartTestRefusesIt)
{
    m_engine->settings().automatic = false;
    m_engine->startTest();
    EXPECT_EQ(m_view.messages, QStringList({"You need to select 'automatic' test first"}));
    EXPECT_FALSE(m_engine->isRunning());
    EXPECT_TRUE(m_transport.take(0).isEmpty());

    m_engine->sendManualQuestion(); // no word asked: nothing goes out
    EXPECT_TRUE(m_transport.take(0).isEmpty());
    m_engine->setTranslation("water");
    m_engine->setTestWord("\u6C34");
    m_engine->settings().seconds = "15";
    // The manual question carries testnr 1, the translation and the chosen 15 seconds.
    m_engine->sendManualQuestion();
    EXPECT_EQ(m_transport.take(0), b("\x01testnr;1\r\x01question;Teacher :How to write: water in Chinese\r\n"
                                     "\x01TimerTime;15\r\n"));
    // The numeric answer is matched against the word set by setTestWord and earns one point.
    m_engine->answer(0, AnswerHandler::Kind::Chinese, "27700:");
    EXPECT_EQ(m_panel.at(0).points, 1);
}

// Slots 0 and 17 are reset (points 0, open), while slots 18 and 53 keep their values, and slot 53
// stays not open.
TEST_F(EngineTest, ClearResetsTheFirstEighteenRowsOnly)
{
    for (int k : {0, 17, 18, 53})
        m_panel.update(k, [](StudentSlot& s) {
            s.points = 2;
            s.answer = "x";
        });
    m_engine->clear();
    EXPECT_EQ(m_panel.at(0).points, 0);
    EXPECT_EQ(m_panel.at(17).points, 0);
    EXPECT_TRUE(m_panel.at(17).open);
    EXPECT_EQ(m_panel.at(18).points, 2);
    EXPECT_EQ(m_panel.at(53).answer, "x");
    EXPECT_FALSE(m_panel.at(53).open);
}

} // namespace
