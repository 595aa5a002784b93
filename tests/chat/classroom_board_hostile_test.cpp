// What one careless or hostile student can make the message board do, with
// the real chat server and classroom on loopback: each row lets one student
// (a modified client or a script) act while two others read as the
// program's client reads, and checks what the others receive, that they stay
// connected, and what is stored.
#include "ClassroomTestSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"
#include "chat/server/ChatServer.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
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

// Short, so the rows that wait for it cost little.
constexpr qint64 kInterval = 50;

int countOf(const QByteArray& haystack, const QByteArray& needle)
{
    return int(haystack.count(needle));
}

// The two board messages among what a client received, as it reads them.
std::pair<std::vector<BoardRow>, std::vector<BoardRow>> boardIn(const QByteArray& received)
{
    Framer framer(64 * 1024 * 1024);
    QList<Message> messages;
    framer.feed(received, messages);
    std::pair<std::vector<BoardRow>, std::vector<BoardRow>> board;
    for (const Message& m : messages) {
        if (m.text.startsWith("\x01msgarray1"))
            board.first = parseSubjects(QString::fromUtf8(m.text));
        else if (m.text.startsWith("\x01msgarray2"))
            board.second = parseReplies(QString::fromUtf8(m.text));
    }
    return board;
}

QString postText(int i)
{
    return code::wordItem(QStringLiteral("Post %1").arg(i), false) + code::codeItem(u'\u4F60');
}

// A server with its classroom, two students who read and one who does not
// play fair. The board's clock is the row's to move.
class Class {
public:
    ~Class()
    {
        view.classroom = nullptr;
        students.clear();
        classroom.reset();
        server.reset();
    }

    // Opens the classroom, listens, and joins readers R0 and R1, then the
    // hostile student H; all have read what joining brought.
    bool start()
    {
        ChatServerOptions options;
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        options.quietMs = 100;
        server = std::make_unique<ChatServer>(view, "Teacher", options);
        QString error;
        classroom = Classroom::open(QDir(dir.path()), *server, testView, &error);
        if (!classroom) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        view.classroom = classroom.get();
        QObject::connect(server.get(), &ChatServer::studentGone, [] { chattest::Probe::instance().poke(); });
        QObject::connect(server.get(), &ChatServer::studentAccepted, [] { chattest::Probe::instance().poke(); });
        QObject::connect(&board(), &BoardService::boardChanged, [] { chattest::Probe::instance().poke(); });
        QObject::connect(&board(), &BoardService::postRefused, [] { chattest::Probe::instance().poke(); });
        board().setClock([this] { return now; });
        board().setBoardInterval(kInterval);
        server->pressServerButton();
        if (!server->isListening())
            return false;
        for (const char* nick : {"R0", "R1", "H"}) {
            students.push_back(std::make_unique<Client>(server->serverPort()));
            const int n = int(students.size());
            if (!waitUntil([&] { return server->studentCount() == n; }))
                return false;
            students.back()->send(nickMessage(QString::fromLatin1(nick)));
            if (!waitUntil([&] { return server->dispatcher().isJoined(n - 1); }))
                return false;
        }
        // A round trip: everything the joins sent has arrived.
        hostile().send(build(MessageId::Relist));
        if (!hostile().waitForText("\x11user;"))
            return false;
        for (auto& s : students)
            s->take();
        return true;
    }

    BoardService& board() { return classroom->board(); }
    BoardStore& store() { return classroom->boardStore(); }
    Client& reader(int i) { return *students[std::size_t(i)]; }
    Client& hostile() { return *students[2]; }
    QString path() const { return QDir(dir.path()).filePath(boardFile()); }

    QTemporaryDir dir;
    ClassView view;
    classroomtest::RecordingTestView testView;
    std::unique_ptr<ChatServer> server;
    std::unique_ptr<Classroom> classroom;
    std::vector<std::unique_ptr<Client>> students;
    qint64 now = 0;
};

struct Row {
    const char* name;
    // What the hostile student does; returns false when a wait failed.
    std::function<bool(Class&)> act;
    // What the readers receive besides the line the check sends at the end.
    std::function<void(const QByteArray& received)> othersReceive;
    std::function<void(Class&)> stored;
};

TEST(HostileBoardStudents, OneStudentNeverCostsTheOthersTheBoard)
{
    const Row rows[] = {
        {"posts with a rename between every few",
         [](Class& c) {
             // Eight posts, a new name after the third and the sixth.
             for (int i = 0; i < 8; ++i) {
                 c.hostile().send(build(MessageId::MsgBoardHeading, postText(i)));
                 c.hostile().send(build(MessageId::MsgBoardMessage, u"m"));
                 if (i == 2 || i == 5)
                     c.hostile().send(build(MessageId::ChNick, QStringLiteral("H%1").arg(i)));
             }
             return c.hostile().waitForText("\x01"
                                            "chnick;H2 Is now known as H5")
                    && waitUntil([&] { return countOf(c.hostile().received, "At most 6 board posts") == 2; });
         },
         [](const QByteArray& got) {
             EXPECT_EQ(countOf(got, "\x01"
                                    "chnick;"),
                       2);
             EXPECT_EQ(countOf(got, "Post"), 0);
         },
         [](Class& c) { EXPECT_EQ(c.store().subjects().size(), std::size_t(kMaxBoardPostsPerMinute)); }},

        {"replies to subjects that are not on the board",
         [](Class& c) {
             const auto subject = c.board().postSubject(postText(0), QStringLiteral("m"));
             // A reply an older server stored under no subject.
             auto writer = platform::Database::open(c.path(), nullptr);
             writer->run("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (99, 'old', 'orphan', '')");
             c.board().reload();
             const qint64 id = c.store().subjects().front().id;
             for (const qint64 missing : {id + 1, qint64(0), -id, qint64(99)})
                 c.hostile().send(valtSubjectMessage(QString::number(missing), u"\x02Re.:", u"x"));
             return subject && waitUntil([&] { return countOf(c.hostile().received, "not on the board") == 4; });
         },
         [](const QByteArray& got) { EXPECT_EQ(countOf(got, "\x01msgarray"), 0); },
         [](Class& c) {
             ASSERT_EQ(c.store().replies().size(), 1u); // the older server's only
             // A reader asking for the board gets the subject alone.
             c.now += kInterval;
             c.reader(0).send(build(MessageId::MsgBoardFyll));
             ASSERT_TRUE(c.reader(0).waitForText("\x01msgarray2"));
             ASSERT_TRUE(waitUntil([&] { return c.reader(0).received.endsWith("\x01msgarray2\r"); }));
             const auto [subjects, replies] = boardIn(c.reader(0).take());
             EXPECT_EQ(subjects.size(), 1u);
             EXPECT_TRUE(replies.empty());
         }},

        {"board requests in a loop",
         [](Class& c) {
             for (int i = 0; i < 20; ++i)
                 c.board().postSubject(postText(i), QStringLiteral("m"));
             // A thousand requests in one write, then one more each time
             // something arrives, while the board's clock moves on four
             // intervals: five boards go out.
             const QByteArray request = build(MessageId::MsgBoardFyll);
             auto asked = std::make_shared<qint64>(1000);
             QObject::connect(&c.hostile().socket, &QTcpSocket::readyRead, &c.hostile(), [&c, request, asked] {
                 c.hostile().send(request);
                 ++*asked;
             });
             c.hostile().send(request.repeated(1000));
             for (int i = 1; i <= 5; ++i) {
                 if (!waitUntil([&] { return countOf(c.hostile().received, "\x01msgarray2") == i; }))
                     return false;
                 if (i < 5)
                     c.now += kInterval;
             }
             // A round trip: nothing more was on its way.
             c.hostile().send(build(MessageId::Relist));
             if (!c.hostile().waitForText("\x11user;"))
                 return false;
             EXPECT_EQ(countOf(c.hostile().received, "\x01msgarray1"), 5);
             const qint64 out = c.hostile().received.size();
             const qint64 in = *asked * request.size();
             std::printf("[ figure ] board requests in a loop, a board of 20 subjects: %lld bytes in, %lld bytes "
                         "out, %.2f out per byte in over five intervals\n",
                         static_cast<long long>(in), static_cast<long long>(out), double(out) / double(in));
             return true;
         },
         [](const QByteArray& got) { EXPECT_EQ(countOf(got, "\x01msgarray"), 0); },
         [](Class& c) { EXPECT_EQ(c.store().subjects().size(), 20u); }},

        {"posts to a board at its bound",
         [](Class& c) {
             {
                 auto writer = platform::Database::open(c.path(), nullptr);
                 writer->run("BEGIN");
                 for (int i = 0; i < kMaxBoardRows / 2; ++i) {
                     const qint64 id = writer
                                           ->run("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)",
                                                 {postText(i), QStringLiteral("m"), "2024-05-01"})
                                           .lastInsertId()
                                           .toLongLong();
                     writer->run("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)",
                                 {id, QStringLiteral("\x02Re.:"), QStringLiteral("r"), "2024-05-01"});
                 }
                 writer->run("COMMIT");
             }
             c.board().reload();
             for (int i = 0; i < kMaxBoardPostsPerMinute; ++i) {
                 c.hostile().send(build(MessageId::MsgBoardHeading, code::wordItem(QStringLiteral("Flood %1").arg(i))));
                 c.hostile().send(build(MessageId::MsgBoardMessage, u"f"));
             }
             if (!waitUntil([&] { return c.store().subjects().back().heading == code::wordItem(u"Flood 5"); }))
                 return false;
             return bool(c.board().postSubject(code::wordItem(u"Teacher"), QStringLiteral("t")));
         },
         [](const QByteArray& got) { EXPECT_EQ(countOf(got, "Flood"), 0); },
         [](Class& c) {
             const auto subjects = c.store().subjects();
             // Every other post needed room: four subjects moved with
             // their replies, the seven posts are on the board.
             EXPECT_EQ(subjects.size() + c.store().replies().size(), std::size_t(kMaxBoardRows - 1));
             EXPECT_EQ(subjects.back().heading, code::wordItem(u"Teacher"));
             EXPECT_EQ(subjects[subjects.size() - 7].heading, code::wordItem(u"Flood 0"));
             EXPECT_EQ(subjects.front().heading, postText(4));
             auto db = platform::Database::open(c.path(), nullptr);
             QSqlQuery q = db->run("SELECT heading FROM archive WHERE replyid IS NULL ORDER BY ID");
             QStringList moved;
             while (q.next())
                 moved << q.value(0).toString();
             EXPECT_EQ(moved, QStringList({postText(0), postText(1), postText(2), postText(3)}));
             // A reader gets the newest part, the posts just made last.
             c.now += kInterval;
             c.reader(1).send(build(MessageId::MsgBoardFyll));
             ASSERT_TRUE(c.reader(1).waitForText("\x01msgarray2"));
             ASSERT_TRUE(waitUntil([&] { return c.reader(1).received.endsWith("\x11\x0e\x0f\x10\x11\r"); }));
             const auto sent = boardIn(c.reader(1).take()).first;
             ASSERT_FALSE(sent.empty());
             EXPECT_EQ(sent.back().heading, code::wordItem(u"Teacher"));
             EXPECT_EQ(sent.front().heading, postText(4));
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Class c;
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(row.act(c)) << c.hostile().received.toStdString();

        // The readers are still there and hear the class: a line from one
        // reaches the other.
        c.reader(0).send(chatMessage(u"R0", u"still here"));
        ASSERT_TRUE(c.reader(1).waitForText("R0 :still here"));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(c.reader(i).socket.state(), QAbstractSocket::ConnectedState);
            EXPECT_TRUE(c.server->dispatcher().isJoined(i));
            row.othersReceive(c.reader(i).take());
        }
        EXPECT_TRUE(c.server->dispatcher().isJoined(2)); // nothing here drops the sender either
        row.stored(c);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
