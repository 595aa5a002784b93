// The classroom with the real chat server on loopback and scripted student
// sockets: a full class registers, logs in and answers one question at the
// same moment; students and the teacher post on the board together.
#include "ClassroomTestSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"
#include "chat/server/ChatServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace chat::classroom;
using namespace chat::common;
using namespace chat::protocol;
using chat::server::ChatServer;
using chat::server::ChatServerOptions;
using chattest::Client;
using chattest::waitUntil;
using classroomtest::ClassView;

namespace {

// Short, so a pause over it costs the tests little.
constexpr int kQuietMs = 100;

// Lets the event loop run for longer than the quiet time.
void pauseOverTheQuietTime()
{
    // This runs for 3 * kQuietMs = 300 ms, handling events in slices of at most 20 ms, so the
    // server's quiet time is sure to run out while the sender is stalled.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3 * kQuietMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Sends a message in two writes with a pause over the quiet time between.
void sendCut(Client& c, const QByteArray& message, qsizetype cut)
{
    // The first part stops before byte cut, and the rest follows only after the pause.
    c.send(message.left(cut));
    pauseOverTheQuietTime();
    c.send(message.mid(cut));
}

QList<qsizetype> cutsOf(const QByteArray& message)
{
    // The three cuts fall after the first byte, at the middle and before the last byte; for a
    // 20-byte message they are 1, 10 and 19.
    return {1, message.size() / 2, message.size() - 1};
}

// The messages a client has received, cut as a client cuts them.
QList<Message> messagesOf(const QByteArray& bytes)
{
    // takeTail adds a final message that was never terminated, so no received bytes are dropped
    // from what the checks see.
    Framer framer(64 * 1024 * 1024);
    QList<Message> out;
    framer.feed(bytes, out);
    Message tail;
    if (framer.takeTail(tail))
        out.append(tail);
    return out;
}

int countOf(const QByteArray& haystack, const QByteArray& needle)
{
    int n = 0;
    // The search starts again one byte past each hit, so overlapping matches are counted too.
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// Each test gets a ChatServer on loopback, a Classroom over a temporary directory and List1
// holding six words, with questions advanced only by hand.
class ClassroomLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ChatServerOptions options;
        options.address = QHostAddress::LocalHost;
        // Port 0 lets the system choose a free port; the clients read it back through
        // serverPort().
        options.port = 0;
        // The quiet time is kept small so the tests that pause over it stay short.
        options.quietMs = kQuietMs;
        m_server = std::make_unique<ChatServer>(m_view, "Teacher", options);
        QString error;
        m_classroom = Classroom::open(QDir(m_dir.path()), *m_server, m_testView, &error);
        ASSERT_TRUE(m_classroom) << error.toStdString();
        // The view gets the classroom pointer only after open succeeds; TearDown clears it before
        // the classroom is destroyed.
        m_view.classroom = m_classroom.get();
        // The Probe is poked on each server and board signal these tests wait on.
        QObject::connect(m_server.get(), &ChatServer::studentGone, [] { chattest::Probe::instance().poke(); });
        QObject::connect(m_server.get(), &ChatServer::studentAccepted, [] { chattest::Probe::instance().poke(); });
        QObject::connect(&m_classroom->board(), &BoardService::boardChanged,
                         [] { chattest::Probe::instance().poke(); });
        QObject::connect(&m_classroom->board(), &BoardService::postRefused, [] { chattest::Probe::instance().poke(); });
        m_server->pressServerButton();
        ASSERT_TRUE(m_server->isListening());

        // The words go in through a second connection to the list file that the classroom uses.
        auto writer = platform::Database::open(m_classroom->lists().path(), nullptr);
        const char* words[][3] = {{"20320:22909:", "nǐ hǎo", "hello; hi"},
                                  {"35874:35874:", "xièxie", "thanks"},
                                  {"20877:35265:", "zàijiàn", "goodbye"},
                                  {"21507:", "chī", "to eat"},
                                  {"22909:", "hǎo", "good"},
                                  {"22823:", "dà", "big"}};
        for (auto& w : words)
            ASSERT_TRUE(
                writer->run("INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, ?, ?)", {w[0], w[1], w[2]})
                    .isActive());
        m_classroom->engine().setListTable("List1");
        // With a one-hour step, questions only move on when next() is called.
        m_classroom->engine().setStepInterval(60 * 60 * 1000); // stepped by "Next"
    }

    void TearDown() override
    {
        // Teardown is the reverse of setup: the view is detached, the client sockets are closed,
        // and then the classroom is destroyed before the server it was opened on.
        m_view.classroom = nullptr;
        m_students.clear();
        m_classroom.reset();
        m_server.reset();
    }

    // n students joined under S0, S1, ...; socket k holds the student whose
    // nick the server has on it.
    void joinClass(int n)
    {
        // One at a time, so no connection waits in the listen queue.
        for (int i = 0; i < n; ++i) {
            m_students.push_back(std::make_unique<Client>(m_server->serverPort()));
            ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == i + 1; }));
            // The nickname is sent only after the server counts this connection.
            m_students.back()->send(nickMessage(QStringLiteral("S%1").arg(i)));
        }
        // A 20-second limit leaves room for a large class; both the socket count and the joined
        // count must reach n.
        ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == n && joinedCount() == n; }, 20000));
        // take() empties each client's buffer, so later checks see only newer traffic.
        for (auto& s : m_students)
            s->take();
    }

    int joinedCount() const
    {
        int n = 0;
        // Only sockets the dispatcher marks as joined are counted, not every open connection.
        for (int k = 0; k < m_server->socketCount(); ++k)
            n += m_server->dispatcher().isJoined(k) ? 1 : 0;
        return n;
    }

    int socketOf(int student) const
    {
        for (int k = 0; k < m_server->socketCount(); ++k)
            if (m_server->dispatcher().nickOf(k) == QStringLiteral("S%1").arg(student))
                return k;
        return -1;
    }

    // Every student registers and logs in with the id it was given.
    void registerAndLogIn()
    {
        for (auto& s : m_students)
            s->send(newStudentIdMessage(u"", u"Name", u"Country", u"N/A"));
        ASSERT_TRUE(waitUntil(
            [&] {
                for (auto& s : m_students)
                    if (!s->received.contains("\x01yourid;"))
                        return false;
                return true;
            },
            20000));
        for (auto& s : m_students) {
            const QByteArray reply = s->take();
            // The id is the text after "yourid;"; the 7 skipped bytes are the length of "yourid;",
            // and the id is sent back as a StudentId login.
            s->send(build(MessageId::StudentId, QString::fromUtf8(reply.mid(reply.indexOf("yourid;") + 7))));
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                for (auto& s : m_students)
                    if (!s->received.contains("\x01green;"))
                        return false;
                return true;
            },
            20000));
        for (auto& s : m_students)
            s->take();
    }

    QTemporaryDir m_dir;
    ClassView m_view;
    classroomtest::RecordingTestView m_testView;
    std::unique_ptr<ChatServer> m_server;
    std::unique_ptr<Classroom> m_classroom;
    std::vector<std::unique_ptr<Client>> m_students;
};

TEST_F(ClassroomLoopback, AFullClassAnswersOneQuestionAtOnceAndEveryRowIsStored)
{
    constexpr int kClass = 54;
    joinClass(kClass);
    registerAndLogIn();
    // Every one of the 54 logged-in students is known to the student store.
    EXPECT_EQ(m_classroom->students().nicknames().size(), kClass);

    TestEngine& engine = m_classroom->engine();
    engine.settings().type = QuestionType::Pinyin;
    engine.startTest();
    ASSERT_TRUE(waitUntil([&] {
        for (auto& s : m_students)
            if (!s->received.contains("\x01questionpinyin;"))
                return false;
        return true;
    }));
    for (auto& s : m_students)
        s->take();

    // Even students answer right, odd ones wrong; every third sends a second
    // answer in the same write.
    for (int i = 0; i < kClass; ++i) {
        // Even students send "Nǐ hăo", which is judged right despite the capital letter and the
        // other tone mark; odd students send "ni hao" with no tones, which is judged wrong.
        QByteArray bytes = build(MessageId::TestsvarPinyin, i % 2 ? u"ni hao" : u"Nǐ hăo");
        // For i divisible by 3 a correct second answer follows in the same write, for example
        // students 0, 3 and 6.
        if (i % 3 == 0)
            bytes += build(MessageId::TestsvarPinyin, u"nǐ hǎo");
        m_students[std::size_t(i)]->send(bytes);
    }
    // Each verdict from the teacher starts with these bytes, whether right or wrong.
    const QByteArray verdict = "\x01question;Teacher :That was";
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto& s : m_students)
                if (!s->received.contains(verdict))
                    return false;
            return true;
        },
        20000));
    // Let any second verdict arrive: a round trip behind the last answers.
    m_students[0]->send(build(MessageId::Relist));
    ASSERT_TRUE(m_students[0]->waitForText("\x11user;"));
    for (int i = 0; i < kClass; ++i) {
        const QByteArray got = m_students[std::size_t(i)]->take();
        // Exactly one verdict arrives per student, and it matches the first answer: student 3 sent
        // "ni hao" and then a correct answer, and is still told "NOT correct".
        EXPECT_EQ(countOf(got, verdict), 1) << i;
        EXPECT_TRUE(got.contains(i % 2 ? "That was NOT correct, you have: 0 points"
                                       : "That was correct, you now have: 1 points"))
            << i;
        const StudentSlot& slot = m_classroom->panel().at(socketOf(i));
        // Each panel slot counts one answer, right or wrong, never two.
        EXPECT_EQ(slot.points + slot.pointsWrong, 1) << i;
    }

    // One student leaves in the middle of the test.
    m_students[5]->send(build(MessageId::Closed));
    ASSERT_TRUE(waitUntil([&] { return joinedCount() == kClass - 1; }));

    // Calling next() kQuestionsPerTest times runs past the last question and ends the test.
    for (int q = 0; q < TestEngine::kQuestionsPerTest; ++q)
        engine.next();
    EXPECT_FALSE(engine.isRunning());
    // The results are stored once, for the 53 students still present.
    EXPECT_EQ(m_testView.stored, QList<int>({kClass - 1}));

    QSqlQuery rows = m_classroom->students().database().run(
        "SELECT results.id, students.nickname, results.total, results.\"right\", results.test, results.test_type "
        "FROM results JOIN students ON students.id = results.id ORDER BY students.nickname");
    QStringList nicks;
    while (rows.next()) {
        nicks << rows.value(1).toString();
        // The student index is read back from the nickname: "S12" becomes 12.
        const int i = rows.value(1).toString().mid(1).toInt();
        EXPECT_EQ(rows.value(2).toInt(), 1);
        EXPECT_EQ(rows.value(3).toInt(), i % 2 ? 0 : 1);
        EXPECT_EQ(rows.value(4).toString(), "List1");
        EXPECT_EQ(rows.value(5).toString(), "Pinyin /tone");
    }
    EXPECT_EQ(nicks.size(), kClass - 1);
    EXPECT_FALSE(nicks.contains("S5"));
    // Every student still connected receives "time2;" once the test is over.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < kClass; ++i)
            if (i != 5 && !m_students[std::size_t(i)]->received.contains("\x01time2;"))
                return false;
        return true;
    }));
}

TEST_F(ClassroomLoopback, AnEmptyListRefusesToStartAndARenamedStudentKeepsItsResults)
{
    joinClass(2);
    registerAndLogIn();
    const auto registered = m_classroom->students().findByNickname("S1");
    ASSERT_TRUE(registered);
    TestEngine& engine = m_classroom->engine();

    // Nothing to ask: the teacher is told, the class hears nothing, nothing is stored.
    ASSERT_TRUE(m_classroom->lists().createList("Empty"));
    engine.setListTable("Empty");
    // Starting on an empty list leaves the engine stopped and gives the teacher one message that
    // names the list.
    engine.startTest();
    EXPECT_FALSE(engine.isRunning());
    ASSERT_EQ(m_testView.messages.size(), 1);
    EXPECT_TRUE(m_testView.messages[0].contains("Empty")) << m_testView.messages[0].toStdString();
    m_students[0]->send(build(MessageId::Relist)); // a round trip: anything sent before it has arrived
    ASSERT_TRUE(m_students[0]->waitForText("\x11user;"));
    // None of the "\x01time" messages that a test sends reached the class.
    EXPECT_FALSE(m_students[0]->take().contains("\x01time"));
    EXPECT_TRUE(m_testView.stored.isEmpty());

    // S1 renames after logging in: still scored and stored under its id.
    m_students[1]->send("\x01"
                        "chnick;Renamed\r");
    // The rename is awaited on the server side before the test starts, so the scoring runs under
    // the new nickname.
    ASSERT_TRUE(waitUntil([&] { return m_server->dispatcher().nickOf(1) == "Renamed"; }));
    engine.setListTable("List1");
    engine.startTest();
    ASSERT_TRUE(m_students[1]->waitForText("\x01question;"));
    // The answer "hello" is judged correct, as the wait below requires.
    m_students[1]->send(build(MessageId::TestsvarTranslation, u"hello"));
    ASSERT_TRUE(m_students[1]->waitForText("That was correct"));
    for (int q = 0; q < TestEngine::kQuestionsPerTest; ++q)
        engine.next();
    EXPECT_EQ(m_testView.stored, QList<int>({2}));
    // The results row is found by the id registered before the rename, which shows the nickname
    // change did not move it.
    QSqlQuery rows = m_classroom->students().database().run("SELECT \"right\" FROM results WHERE id = ?",
                                                            {QVariant(registered->id)});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
}

TEST_F(ClassroomLoopback, TwoStudentsAndTheTeacherPostAtOnceAndEveryPostIsListedOnce)
{
    joinClass(2);
    // A heading holding a semicolon checks that it survives in the stored board and in the board
    // message sent back.
    const QString headingA = code::wordItem(u"From A; with a semicolon", false);
    const QString headingB = code::codeItem(u'\u4F60') + code::codeItem(u'\u597D');
    // Each student's two halves interleave with the other's.
    m_students[0]->send(build(MessageId::MsgBoardHeading, headingA));
    m_students[1]->send(build(MessageId::MsgBoardHeading, headingB));
    // The teacher posts between the students' headings and their messages.
    ASSERT_TRUE(m_classroom->board().postSubject(code::wordItem(u"Teacher"), code::wordItem(u"Welcome")));
    m_students[1]->send(build(MessageId::MsgBoardMessage, u"B-message"));
    m_students[0]->send(build(MessageId::MsgBoardMessage, u"A-message"));
    ASSERT_TRUE(waitUntil([&] { return m_classroom->boardStore().subjects().size() == 3; }));
    const auto first = m_classroom->boardStore().subjects().front().id;
    // Both students reply to the oldest subject.
    m_students[0]->send(valtSubjectMessage(QString::number(first), u"\x02Re.:", u"A-reply"));
    m_students[1]->send(valtSubjectMessage(QString::number(first), u"\x02Re.:", u"B-reply"));
    ASSERT_TRUE(waitUntil([&] { return m_classroom->boardStore().replies().size() == 2; }));

    // Asking for the board returns the subjects in a "msgarray1" message and the replies in a
    // "msgarray2" message.
    m_students[1]->send(build(MessageId::MsgBoardFyll));
    ASSERT_TRUE(m_students[1]->waitForText("\x01msgarray2"));
    ASSERT_TRUE(m_students[1]->waitForText("\x11\x0e\x0f\x10\x11"));
    QList<Message> got;
    // Only the two board messages are kept: the first holds the subjects and the second the
    // replies.
    for (const Message& m : messagesOf(m_students[1]->take()))
        if (m.text.startsWith("\x01msgarray"))
            got << m;
    ASSERT_EQ(got.size(), 2);
    const auto subjects = parseSubjects(QString::fromUtf8(got[0].text));
    const auto replies = parseReplies(QString::fromUtf8(got[1].text));
    ASSERT_EQ(subjects.size(), 3u);
    QMap<QString, QString> messageOf;
    for (const BoardRow& r : subjects)
        messageOf[r.heading] = r.message;
    EXPECT_EQ(messageOf.value(headingA), "A-message");
    EXPECT_EQ(messageOf.value(headingB), "B-message");
    EXPECT_EQ(messageOf.value(code::wordItem(u"Teacher")), code::wordItem(u"Welcome"));
    ASSERT_EQ(replies.size(), 2u);
    // The replies come back in the order they were sent, A's before B's.
    EXPECT_EQ(replies[0].message + replies[1].message, "A-replyB-reply");
}

TEST_F(ClassroomLoopback, MessagesCutByAPauseOverTheQuietTimeArriveWhole)
{
    // Nicknames, cut as a stalled segment cuts them.
    const QByteArray firstNick = nickMessage(u"Beatrice0");
    for (int i = 0; i < 3; ++i) {
        m_students.push_back(std::make_unique<Client>(m_server->serverPort()));
        ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == i + 1; }));
        // All three nicknames have the same length, so the cuts taken from the first fit each:
        // after byte 1, at the middle, and before the last byte.
        sendCut(*m_students.back(), nickMessage(QStringLiteral("Beatrice%1").arg(i)), cutsOf(firstNick)[i]);
        ASSERT_TRUE(waitUntil([&] { return joinedCount() == i + 1; }));
        EXPECT_EQ(m_server->dispatcher().nickOf(i), QStringLiteral("Beatrice%1").arg(i));
    }
    for (auto& s : m_students)
        s->take();

    // Multi chat, relayed whole to the others, ":" and all.
    const QString line = QStringLiteral("see you tomorrow at 10:30");
    const QByteArray multi = multiChatMessage(u"Beatrice0", code::wordItem(line));
    // The same message is sent three times, once with each cut, so student 1 should receive three
    // relays.
    for (const qsizetype cut : cutsOf(multi))
        sendCut(*m_students[0], multi, cut);
    ASSERT_TRUE(waitUntil([&] { return countOf(m_students[1]->received, "\x01multichat;") == 3; }));
    for (const Message& m : messagesOf(m_students[1]->take())) {
        if (m.word == "\x01multichat") {
            // The relayed line keeps the colon inside "10:30" and is shown as "Beatrice0 : "
            // followed by the line and a CR LF.
            EXPECT_EQ(AppendMixedLine(QString::fromUtf8(m.argument)), "Beatrice0 : " + line + "\r\n");
        }
    }

    // A board post, its heading and its message each cut.
    const QString heading = code::wordItem(u"Homework: page 12", false);
    const QString message = code::wordItem(u"see you tomorrow at nine", false);
    // Each of the three cuts splits both the heading and the message, which gives three subjects
    // in all.
    for (const qsizetype cut : cutsOf(build(MessageId::MsgBoardHeading, heading))) {
        sendCut(*m_students[1], build(MessageId::MsgBoardHeading, heading), cut);
        sendCut(*m_students[1], build(MessageId::MsgBoardMessage, message), cut);
    }
    ASSERT_TRUE(waitUntil([&] { return m_classroom->boardStore().subjects().size() == 3; }));
    for (const Subject& s : m_classroom->boardStore().subjects()) {
        // Each decoded heading and message is expected with one leading blank.
        EXPECT_EQ(tecken(s.heading), " Homework: page 12");
        EXPECT_EQ(tecken(s.message), " see you tomorrow at nine");
    }
    // And back to a student as the board.
    m_students[2]->send(build(MessageId::MsgBoardFyll));
    // The wait is for "msgarray2" together with its closing carriage return.
    ASSERT_TRUE(m_students[2]->waitForText("\x01msgarray2\r"));
    QString board;
    for (const Message& m : messagesOf(m_students[2]->take()))
        if (m.text.startsWith("\x01msgarray1"))
            board = QString::fromUtf8(m.text);
    const auto rows = parseSubjects(board);
    ASSERT_EQ(rows.size(), 3u);
    // The last row of the returned board is also a homework post.
    EXPECT_EQ(tecken(rows[2].heading), " Homework: page 12");
}

TEST_F(ClassroomLoopback, ABoardFloodIsPacedAndALaterStudentGetsTheNewestPart)
{
    joinClass(1);
    qint64 now = 0;
    // The board's clock is replaced by the local value now, so the per-minute limit can be moved
    // forward without waiting.
    m_classroom->board().setClock([&] { return now; });
    QSignalSpy teacherTold(&m_classroom->board(), &BoardService::postRefused);
    // Posts of the longest kind a compose box makes.
    const QString longest = QString(code::codeItem(u'\u963F')).repeated(2000);
    auto post = [&](int i) {
        m_students[0]->send(build(MessageId::MsgBoardHeading, code::wordItem(QStringLiteral("Flood %1").arg(i))));
        m_students[0]->send(build(MessageId::MsgBoardMessage, longest));
    };
    // Sending kMaxBoardPostsPerMinute + 2 posts within one minute means exactly the last two are
    // refused and the teacher is told twice.
    for (int i = 0; i < kMaxBoardPostsPerMinute + 2; ++i)
        post(i);
    ASSERT_TRUE(waitUntil([&] { return teacherTold.size() == 2; }));
    EXPECT_EQ(m_classroom->boardStore().subjects().size(), std::size_t(kMaxBoardPostsPerMinute));
    // The writer hears why, as a chat line from the teacher.
    ASSERT_TRUE(waitUntil([&] { return m_students[0]->received.count("Your board post was not stored") == 2; }));
    QList<QByteArray> refusals;
    for (const Message& m : messagesOf(m_students[0]->take()))
        if (m.text.contains("not stored"))
            refusals << m.text;
    ASSERT_EQ(refusals.size(), 2);
    // The refusal reaches the student as a chat line that starts with the teacher's name.
    EXPECT_TRUE(refusals[0].startsWith("\x01"
                                       "chat;Teacher :Your board post was not stored: At most 6"))
        << refusals[0].constData();
    // A minute later the student may post again.
    now += 60 * 1000;
    post(99);
    ASSERT_TRUE(waitUntil(
        [&] { return m_classroom->boardStore().subjects().size() == std::size_t(kMaxBoardPostsPerMinute) + 1; }));

    // A board file stored far larger than one message allows, as an older
    // server let it grow.
    {
        auto writer = platform::Database::open(QDir(m_dir.path()).filePath(boardFile()), nullptr);
        ASSERT_TRUE(writer);
        // The 200 old subjects are written in one transaction, straight into the board file.
        ASSERT_TRUE(writer->run("BEGIN").isActive());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(writer
                            ->run("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)",
                                  {code::wordItem(QStringLiteral("Old %1").arg(i), false), longest, "2026-01-01"})
                            .isActive());
        ASSERT_TRUE(writer->run("COMMIT").isActive());
    }
    // reload() picks up the rows that were written to the board file from outside the classroom.
    m_classroom->board().reload();
    // A student who connects later asks for the board and stays.
    Client later(m_server->serverPort());
    later.send(nickMessage(u"Later"));
    later.send(build(MessageId::MsgBoardFyll));
    ASSERT_TRUE(later.waitForText("\x01msgarray2"));
    // Waiting for a trailing carriage return makes sure the last board message has fully arrived.
    ASSERT_TRUE(waitUntil([&] { return later.received.endsWith("\r"); }));
    // The oversized stored board does not cause the server to drop the student.
    EXPECT_EQ(later.socket.state(), QAbstractSocket::ConnectedState);
    QByteArray board;
    for (const Message& m : messagesOf(later.take()))
        if (m.text.startsWith("\x01msgarray1"))
            board = m.text;
    // The board message is kept within kMaxBoardMessageBytes, so it carries only the newest part
    // of the stored subjects: more than 10 rows, ending with "Old 199", and fewer than all of
    // them.
    EXPECT_LE(board.size(), kMaxBoardMessageBytes);
    const auto rows = parseSubjects(QString::fromUtf8(board));
    ASSERT_GT(rows.size(), 10u);
    EXPECT_EQ(rows.back().heading, code::wordItem(u"Old 199", false)); // the newest
    EXPECT_LT(rows.size(), 207u);
    // The next post is stored, and the oldest subjects move to the archive
    // until the board is back within its bounds.
    ASSERT_TRUE(m_classroom->board().postSubject(code::wordItem(u"One more"), code::wordItem(u"x")));
    const auto subjects = m_classroom->boardStore().subjects();
    qint64 bytes = 0;
    for (const Subject& s : subjects)
        bytes += s.heading.toUtf8().size() + s.message.toUtf8().size();
    EXPECT_LE(bytes, kMaxBoardBytes);
    EXPECT_EQ(subjects.back().heading, code::wordItem(u"One more"));
    EXPECT_EQ(subjects[subjects.size() - 2].heading, code::wordItem(u"Old 199", false));
}

} // namespace
