// Bounded random test of the framer and the dispatcher: random bytes and
// random mixes of real messages from students who come and go, also with the
// classroom behind the dispatcher. Nothing may crash or hang, and the user
// list must stay consistent throughout.
#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/ListStore.h"
#include "chat/classroom/LoginService.h"
#include "chat/classroom/Roster.h"
#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestEngine.h"
#include "chat/classroom/TestPanel.h"
#include "chat/classroom/TestView.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Framer.h"
#include "chat/server/Allowance.h"
#include "chat/server/ChatServer.h"
#include "chat/server/Dispatcher.h"
#include "chat/server/PeerLog.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentTransport.h"
#include "chat/server/UserList.h"
#include "dictionary/DictionaryFiles.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>

using namespace chat::protocol;
using namespace chat::server;

namespace {

// Keeps every socket in memory as an index k into four vectors that always grow together:
// connection flag, bytes sent, framer and allowance.
class FakeTransport : public StudentTransport {
public:
    // The limit is handed to each framer that accept creates.
    explicit FakeTransport(qsizetype limit = 4096) : m_limit(limit) {}
    int socketCount() const override { return int(connected.size()); }
    // Negative or past-the-end indices count as not connected, so send, close and allowance accept
    // any k.
    bool isConnected(int k) const override { return k >= 0 && k < socketCount() && connected[k]; }
    // Appends to sent[k] only for a connected socket; on a closed one it sends nothing and returns
    // false.
    bool send(int k, const QByteArray& m) override
    {
        if (!isConnected(k))
            return false;
        sent[k] += m;
        return true;
    }
    QString peerAddress(int k) const override { return QString("10.0.0.%1").arg(k); }
    // Only clears the flag; the socket's bytes, framer and allowance stay until accept reuses the
    // slot.
    void close(int k) override
    {
        if (isConnected(k))
            connected[k] = false;
    }
    // Gives a pointer into allowances for a connected socket and nullptr otherwise.
    Allowance* allowance(int k) override { return isConnected(k) ? &allowances[std::size_t(k)] : nullptr; }
    // Reuses the lowest closed index and resets its bytes, framer and allowance, so a new student
    // inherits nothing; with no closed slot it appends to all four vectors.
    int accept()
    {
        for (int k = 0; k < socketCount(); ++k)
            if (!connected[k]) {
                connected[k] = true;
                sent[k].clear();
                framers[k].clear();
                allowances[std::size_t(k)] = Allowance();
                return k;
            }
        connected.push_back(true);
        sent.emplace_back();
        framers.emplace_back(m_limit);
        allowances.emplace_back();
        return socketCount() - 1;
    }

    std::vector<bool> connected;
    std::vector<QByteArray> sent;
    std::vector<Framer> framers;
    std::vector<Allowance> allowances;

private:
    qsizetype m_limit;
};

// Returns one random piece: in 13 of 16 cases (0–12) a well-formed message, otherwise up to 39
// bytes of junk.
QByteArray randomPiece(std::mt19937& rng)
{
    // The nicknames include a case twin ("Ann"/"ann"), an empty one, ones holding ':' or ';', and
    // non-ASCII, to try the dispatcher's name checks.
    static const QStringList nicks{"Ann", "ann", "Bo", "Teacher", "T:x", "", "Cy;", "Dee", "ZOË", "Eve", "Fu", "Gao"};
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QString nick = nicks[pick(nicks.size())];
    switch (pick(16)) {
    case 0: return nickMessage(nick);
    case 1: return build(MessageId::ChNick, nick);
    case 2: return chatMessage(nick, u"hi");
    case 3:
        return chinaChatMessage(nick, u"-27073:\x03"
                                      "a:");
    case 4: return multiChatMessage(nick, u" \x02ok:&H304:");
    case 5: return pinyinMessage(nick, u"\x03m:&H300:");
    // pick(5000) - 100 spans -100..4899, so some coordinates are negative.
    case 6: return drawMessage(MessageId::Draw, pick(5000) - 100, pick(5000), pick(70000), pick(3000));
    // Widths run from -5 to 34, below zero included.
    case 7: return build(MessageId::Width, QString::number(pick(40) - 5));
    case 8: return build(MessageId::Closed);
    case 9: return build(MessageId::Relist);
    // Indices run from -2 to 9, negatives included.
    case 10: return whoUserMessage(pick(12) - 2);
    case 11: return build(MessageId::Color, QString::number(pick(1 << 24)));
    case 12: return ipMessage(u"1.2.3.4");
    default: {
        QByteArray junk;
        const int n = pick(40);
        for (int i = 0; i < n; ++i) {
            static const char alphabet[] = "\x01\x02\x03\x11\r\n;:user chat Nick 0123";
            // sizeof alphabet - 1 leaves out the terminating NUL.
            junk.append(alphabet[pick(sizeof alphabet - 1)]);
        }
        return junk;
    }
    }
}

// Checks the list against the dispatcher and transport after a step; fatal ASSERTs here only
// return from this function, so callers test HasFatalFailure.
void checkConsistent(const FakeTransport& t, const Dispatcher& d, const UserList& users)
{
    for (int k = 0; k < t.socketCount(); ++k) {
        // A socket's list entry must be non-empty exactly when the dispatcher reports it joined,
        // and a joined socket must still be connected.
        const QString entry = users.entry(UserList::entryOfSocket(k));
        ASSERT_EQ(d.isJoined(k), !entry.isEmpty()) << "socket " << k;
        if (d.isJoined(k)) {
            ASSERT_TRUE(t.isConnected(k)) << "socket " << k;
        }
    }
    // Every non-empty entry must pass isFitNick, and users.find(e, i) must give -1 for it.
    for (int i = 0; i < users.size(); ++i) {
        const QString e = users.entry(i);
        if (e.isEmpty())
            continue;
        ASSERT_TRUE(Dispatcher::isFitNick(e)) << e.toStdString();
        ASSERT_EQ(users.find(e, i), -1) << e.toStdString();
    }
    // The list may hold one entry more than there are sockets; index 0 is the teacher's, as
    // DispatcherRoster reads it.
    ASSERT_LE(users.size(), t.socketCount() + 1);
}

// One random step of the class: with action 0 or 1 a student connects
// (while fewer than 12 are), with 2 one drops, otherwise one sends a few
// pieces cut as its connection cuts them. seen(k, m) runs before each message
// is dispatched, sent(k) after it.
void classStep(
    FakeTransport& transport, Dispatcher& dispatcher, std::mt19937& rng, int action,
    const std::function<QByteArray()>& piece,
    const std::function<void(int, const Message&)>& seen = [](int, const Message&) {},
    const std::function<void(int)>& sent = [](int) {})
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Counts open connections so that no more than 12 are opened.
    int open = 0;
    for (int k = 0; k < transport.socketCount(); ++k)
        open += transport.isConnected(k) ? 1 : 0;
    // With 12 open, actions 0 and 1 are not 2 either, so they fall through to the sending branch.
    if (action <= 1 && open < 12) {
        transport.accept();
    } else if (action == 2 && transport.socketCount() > 0) {
        // The pick may hit a socket that is already closed; only a connected one is closed and
        // reported lost, so connectionLost is called once per close.
        const int k = pick(transport.socketCount());
        if (transport.isConnected(k)) {
            transport.close(k);
            dispatcher.connectionLost(k);
        }
    } else if (transport.socketCount() > 0) {
        const int k = pick(transport.socketCount());
        QList<Message> messages;
        QByteArray bytes;
        // The loop starts at pick(4), giving 1 to 4 pieces; a closed socket starts at -1 and is
        // fed no bytes.
        for (int i = transport.isConnected(k) ? pick(4) : -1; i >= 0; --i)
            bytes += piece();
        // The result is kept: a false result closes the connection after its messages have been
        // dispatched.
        const bool fits = transport.framers[k].feed(bytes, messages);
        // One time in three the unterminated tail is taken too, as if the connection ended
        // mid-line.
        if (pick(3) == 0) {
            Message tail;
            if (transport.framers[k].takeTail(tail))
                messages.append(tail);
        }
        // Stops at the first message after which the socket is closed, since a closed connection
        // sends nothing more.
        for (const Message& m : messages) {
            seen(k, m);
            dispatcher.dispatch(k, m);
            sent(k);
            if (!transport.isConnected(k))
                break;
        }
        // Checks the connection again so that a socket the dispatcher already closed is not
        // reported lost a second time.
        if (!fits && transport.isConnected(k)) {
            transport.close(k);
            dispatcher.connectionLost(k);
        }
    }
}

// The classroom's students as the dispatcher knows them.
class DispatcherRoster : public chat::classroom::Roster {
public:
    DispatcherRoster(const Dispatcher& d, const UserList& users, StudentTransport& transport)
        : m_dispatcher(d)
        , m_users(users)
        , m_transport(transport)
    {
    }
    QString nickOf(int socket) const override { return m_dispatcher.nickOf(socket); }
    quint64 joinOf(int socket) const override { return m_dispatcher.joinOf(socket); }
    // The teacher's nickname is entry 0 of the list.
    QString teacherNick() const override { return m_users.entry(0); }
    Allowance* allowanceOf(int socket) const override { return m_transport.allowance(socket); }

private:
    const Dispatcher& m_dispatcher;
    const UserList& m_users;
    StudentTransport& m_transport;
};

// The window's part: an emptied place is handed to the classroom.
class LeavingView : public ServerView {
public:
    // Hands each emptied socket to left, which must be set before the dispatcher can reset a
    // student, since calling an empty std::function throws.
    void resetStudent(int socket) override { left(socket); }
    std::function<void(int)> left;
};

class StoringTestView : public chat::classroom::TestView {
public:
    // Records the row count of each stored result so the test can compare it with the students it
    // expects.
    void resultsStored(int rows) override { stored.push_back(rows); }
    std::vector<int> stored;
};

// Keeps each message the server sends whole, so replies can be told apart.
class OutboxTransport : public FakeTransport {
public:
    using FakeTransport::FakeTransport;
    // Keeps each message whole in outbox[k] and empties sent[k], so memory stays small over a long
    // run.
    bool send(int k, const QByteArray& m) override
    {
        if (!FakeTransport::send(k, m))
            return false;
        sent[k].clear(); // the outbox holds it; a long run keeps nothing else
        outbox[k].push_back(m);
        return true;
    }
    std::map<int, std::vector<QByteArray>> outbox;
};

// What students of the classroom send, hostile ones included; ids are the
// ones the server has handed out so far.
QByteArray classroomPiece(std::mt19937& rng, const std::vector<QString>& ids)
{
    // Both answer and post are drawn on every call, even when the chosen case uses neither, so the
    // sequence of draws stays fixed.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The bad ids are SQL-like text, negatives, a number past 64 bits, a quote, empty, padded and
    // ';'-joined values.
    static const QStringList badIds{"1 or 1=1", "-1", "99999999999999999999", "'", "", " 7 ", "0", "1;studentid;1"};
    static const QStringList names{
        "Ann", "Robert'); DROP TABLE students;--", QString(150, u'n'), "\u540d\u5b57", "a;b", QString(41, u'c')};
    static const QStringList answers{"n\u01d0 h\u01ceo", "ni hao",       "xi\u00e8xie",  "",    "hello",
                                     "thanks",           "20320:22909:", "35874:35874:", "-1:", ";"};
    static const QStringList posts{"Hi;there",
                                   "a\x01"
                                   "b\rc\x0e\x0f\x10\x11",
                                   "\x03m:&H300:",
                                   "20320:22909:",
                                   QString(1500, u'p'),
                                   QString(2001, u'q'),
                                   QString(30000, u'r'),
                                   ""};
    const QString answer = answers[pick(answers.size())];
    const QString post = posts[pick(posts.size())];
    // Cases 0–1 look up an id, 2 registers, 3–5 answer, 6–11 use the board, 12 falls back to
    // randomPiece.
    switch (pick(13)) {
    case 0:
    case 1:
        // With no ids handed out yet, or one time in three, a bad id is sent instead of a real
        // one.
        return build(MessageId::StudentId, ids.empty() || pick(3) == 0 ? badIds[pick(badIds.size())]
                                                                       : ids[std::size_t(pick(int(ids.size())))]);
    case 2:
        return newStudentIdMessage(badIds[pick(badIds.size())], names[pick(names.size())], names[pick(names.size())],
                                   names[pick(names.size())]);
    case 3: return build(MessageId::TestsvarPinyin, answer);
    case 4: return build(MessageId::TestsvarChinese, answer);
    case 5: return build(MessageId::TestsvarTranslation, answer);
    case 6:
    case 7: return build(MessageId::MsgBoardHeading, post);
    case 8: return build(MessageId::MsgBoardMessage, post);
    case 9: return valtSubjectMessage(QString::number(pick(6)), post, answer);
    case 10: return build(MessageId::MsgBoardFyll);
    case 11: // raw bytes the builders would have cleaned
        // Written by hand, so control bytes reach the framer as they would from a modified client.
        return QByteArray("\x01msgboardheading;a\x05\x0e") + post.left(40).toUtf8();
    default: return randomPiece(rng);
    }
}

} // namespace

TEST(ChatFuzz, DispatcherKeepsTheListConsistent)
{
    FakeTransport transport;
    ServerView view;
    UserList users("Teacher");
    PeerLog log{ChatServerOptions{}};
    Dispatcher dispatcher(transport, view, users, log);
    // A fixed seed makes the run repeatable; a new seed or draw order gives a different run.
    std::mt19937 rng(20261213);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    int mostJoined = 0;
    // The class is checked after every one of the 100000 steps; pick(20) makes 2 in 20 steps
    // connects and 1 in 20 drops.
    for (int step = 0; step < 100000; ++step) {
        classStep(transport, dispatcher, rng, pick(20), [&] { return randomPiece(rng); });
        checkConsistent(transport, dispatcher, users);
        int nowJoined = 0;
        for (int k = 0; k < transport.socketCount(); ++k)
            nowJoined += dispatcher.isJoined(k) ? 1 : 0;
        mostJoined = std::max(mostJoined, nowJoined);
        // Stops the run at the first step whose helper failed fatally, and reports that step.
        if (::testing::Test::HasFatalFailure())
            FAIL() << "at step " << step;
    }

    EXPECT_GE(mostJoined, 4); // the run did reach a class, not just refusals

    // Whatever the students sent, what the server sent frames cleanly: no
    // argument carries a line end or a lead.
    for (const QByteArray& out : transport.sent) {
        // Each socket's whole output is framed with a 1 MiB limit, which the run must not exceed.
        Framer f(1 << 20);
        QList<Message> ms;
        ASSERT_TRUE(f.feed(out, ms));
        Message tail;
        if (f.takeTail(tail))
            ms.append(tail);
        for (const Message& m : ms) {
            // Neither a line end nor a lead byte may appear inside any argument the server sent.
            EXPECT_FALSE(m.argument.contains('\r'));
            EXPECT_FALSE(m.argument.contains('\x01'));
        }
    }
}

// 2000 rounds with a 256-byte limit, each of up to 20 reads of 0 to 120 random bytes.
TEST(ChatFuzz, FramerTakesAnyBytes)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        Framer f(256);
        QList<Message> out;
        for (int read = 0; read < 20; ++read) {
            QByteArray bytes;
            const int n = std::uniform_int_distribution<int>(0, 120)(rng);
            for (int i = 0; i < n; ++i)
                bytes.append(char(std::uniform_int_distribution<int>(0, 255)(rng)));
            // Once feed reports overflow the round ends; until then, what is pending stays within
            // the limit.
            if (!f.feed(bytes, out))
                break;
            ASSERT_LE(f.pending(), 256);
        }
        for (const Message& m : out) {
            ASSERT_LE(m.text.size(), 256);
            ASSERT_FALSE(m.text.contains('\r'));
            // A \x01 may appear only as the first byte: lastIndexOf gives 0 when the text starts
            // with it, and -1 otherwise.
            ASSERT_EQ(m.text.lastIndexOf('\x01'), m.text.startsWith('\x01') ? 0 : -1);
        }
    }
}

TEST(ChatFuzz, ClassroomTakesHostileStudents)
{
    using namespace chat::classroom;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The three stores live in the temporary directory, which is removed when dir goes out of
    // scope.
    auto students = StudentStore::open(dir.filePath(studentsFile()), &error);
    auto boardStore = BoardStore::open(dir.filePath(boardFile()), &error);
    auto lists = ListStore::open(dir.filePath(dictionary::studyListFile()), &error);
    ASSERT_TRUE(students && boardStore && lists) << error.toStdString();
    {
        // The writer lives only in this block; its three rows are the list the engine asks from
        // once setListTable names List1.
        auto writer = platform::Database::open(lists->path(), nullptr);
        for (const auto& w : {std::array<QString, 3>{"20320:22909:", "n\u01d0 h\u01ceo", "hello; hi"},
                              std::array<QString, 3>{"35874:35874:", "xi\u00e8xie", "thanks"},
                              std::array<QString, 3>{"22909:", "h\u01ceo", "good"}})
            ASSERT_TRUE(
                writer->run("INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, ?, ?)", {w[0], w[1], w[2]})
                    .isActive());
    }

    // The classroom's parts wired to the dispatcher as the server window
    // wires them, on the test's own transport.
    OutboxTransport transport(64 * 1024);
    LeavingView view;
    UserList users("Teacher");
    PeerLog log{ChatServerOptions{}};
    Dispatcher dispatcher(transport, view, users, log);
    StoringTestView testView;
    TestPanel panel(testView);
    DispatcherRoster roster(dispatcher, users, transport);
    LoginService login(*students, panel, transport, roster, testView);
    BoardService board(*boardStore, transport, roster);
    // A minute passes between posts: the rate bound is not what is tried here.
    board.setClock([t = qint64(0)]() mutable { return t += 60 * 1000; });
    TestEngine engine(panel, *lists, *students, transport, roster, testView);
    engine.setListTable("List1");
    dispatcher.setLoginHandler(&login);
    dispatcher.setBoardHandler(&board);
    dispatcher.setAnswerHandler(&engine);

    // What the run expects, kept apart from the classroom's own state.
    std::map<int, quint64> loggedInOn; // socket: the join "green" was sent on (renames keep it)
    // The heading each joined socket sent last, awaiting its message; it mirrors the board's own
    // pending heading.
    std::map<int, QString> pendingHeading;
    std::vector<std::pair<QString, QString>> expectedSubjects;
    std::vector<QString> ids;
    // The key is starts * 100 + questionCount, distinct while a test has fewer than 100 questions;
    // each pair may be scored once.
    std::map<std::pair<int, int>, int> scores; // (socket, question): scored answers
    int starts = 0;
    int boardChanges = 0;
    QObject::connect(&board, &BoardService::boardChanged, [&] { ++boardChanges; });
    // A student who leaves is forgotten by login, board and panel, and by the test's own
    // expectations.
    view.left = [&](int k) {
        login.forget(k);
        board.forget(k);
        panel.studentLeft(k);
        loggedInOn.erase(k);
        pendingHeading.erase(k);
    };

    // Reads and empties a socket's outbox: ids go to classroomPiece, "green" records the join it
    // logged in on, scores are counted.
    auto readOutbox = [&](int k) {
        for (const QByteArray& m : transport.outbox[k]) {
            // No lead byte may follow the first byte of any message the server sent.
            ASSERT_FALSE(m.mid(1).contains('\x01')) << m.left(80).toStdString();
            if (m.startsWith("\x01yourid;"))
                ids.push_back(QString::fromUtf8(m.mid(8)));
            else if (m.startsWith("\x01green"))
                loggedInOn[k] = dispatcher.joinOf(k);
            else if (m.startsWith("\x01question;Teacher :That was")) {
                // "Next" asks the next row even before "Start Test".
                ASSERT_TRUE(starts > 0 || engine.questionCount() > 0) << "scored before any question";
                ASSERT_EQ(++scores[std::make_pair(k, starts * 100 + engine.questionCount())], 1) << "socket " << k;
            }
        }
        transport.outbox[k].clear();
    };

    std::mt19937 rng(20261214);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int step = 0; step < 30000; ++step) {
        // Action 3 (1 in 40) is the teacher: one time in 8 a new test, otherwise next or step
        // equally; the rest go to classStep.
        const int action = pick(40);
        const std::size_t storedBefore = testView.stored.size();
        if (action == 3) {
            if (pick(8) == 0) { // the teacher starts a test
                engine.settings().type = QuestionType(pick(3));
                // Seconds run from "0" to "3".
                engine.settings().seconds = QString::number(pick(4));
                ++starts;
                engine.startTest();
            } else {
                pick(2) ? engine.next() : engine.step();
            }
        } else {
            classStep(
                transport, dispatcher, rng, action,
                [&] { return pick(3) ? classroomPiece(rng, ids) : randomPiece(rng); },
                [&](int k, const Message& m) {
                    // seen runs before dispatch, so only messages from a student already joined
                    // are tracked.
                    if (!dispatcher.isJoined(k))
                        return;
                    if (m.word == "\x01msgboardheading") {
                        pendingHeading[k] = QString::fromUtf8(m.argument);
                    } else if (m.word == "\x01msgboardmessage" && pendingHeading.count(k)) {
                        const auto heading = BoardStore::storedText(pendingHeading[k]);
                        const auto text = BoardStore::storedText(QString::fromUtf8(m.argument));
                        pendingHeading.erase(k);
                        if (heading && text)
                            expectedSubjects.emplace_back(*heading, *text);
                    }
                },
                readOutbox);
        }
        // Outboxes are also read after each step, which catches replies sent outside classStep's
        // dispatches.
        for (int k = 0; k < transport.socketCount(); ++k)
            readOutbox(k);
        // A new result must have one row per student still on the join it logged in on; one who
        // reconnected without logging in counts for nothing.
        if (testView.stored.size() > storedBefore) {
            // One results row per student still on the connection it logged in on.
            int loggedIn = 0;
            for (const auto& [k, join] : loggedInOn)
                loggedIn += join == dispatcher.joinOf(k) ? 1 : 0;
            ASSERT_EQ(testView.stored.back(), loggedIn) << "at step " << step;
        }
        checkConsistent(transport, dispatcher, users);
        // A socket that is not joined must have no heading left waiting on the board.
        for (int k = 0; k < transport.socketCount(); ++k)
            if (!dispatcher.isJoined(k)) {
                ASSERT_FALSE(board.hasPendingHeading(k)) << "socket " << k;
            }
        if (::testing::Test::HasFatalFailure())
            FAIL() << "at step " << step;
    }

    // Shows the run reached registrations, tests and board writes, not just refusals.
    EXPECT_GE(ids.size(), 3u);  // students did register
    EXPECT_GE(starts, 3);       // and tests were run
    EXPECT_GE(boardChanges, 3); // and the board was written

    // Results: the rows stored are the rows reported, each a registered student.
    int reported = 0;
    for (int n : testView.stored)
        reported += n;
    EXPECT_GT(reported, 0);
    // Counts all result rows and those whose id is in students; both must equal the rows reported.
    QSqlQuery q = students->database().run(
        "SELECT COUNT(*), SUM(CASE WHEN id IN (SELECT id FROM students) THEN 1 ELSE 0 END) FROM results");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), reported);
    EXPECT_EQ(q.value(1).toInt(), reported);

    // The board: every completed post in order, and every row readable back
    // as a student receives it.
    const std::vector<Subject> subjects = boardStore->subjects();
    const std::vector<Reply> replies = boardStore->replies();
    // The stored subjects must be exactly the completed posts, in the order sent.
    ASSERT_EQ(subjects.size(), expectedSubjects.size());
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        EXPECT_EQ(subjects[i].heading, expectedSubjects[i].first) << i;
        EXPECT_EQ(subjects[i].message, expectedSubjects[i].second) << i;
    }
    // Each boardChanged signal matches one stored subject or reply.
    EXPECT_EQ(int(subjects.size() + replies.size()), boardChanges);
    using namespace chat::common;
    // The board is built into its messages and parsed back, and must give the same number of rows.
    EXPECT_EQ(parseSubjects(QString::fromUtf8(subjectsMessage(postsOf(subjects)))).size(), subjects.size());
    EXPECT_EQ(parseReplies(QString::fromUtf8(repliesMessage(postsOf(replies)))).size(), replies.size());
}
