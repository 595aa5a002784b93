// Scripts that stream one kind of drop or refusal, four at once and each
// back a second after its connection ends, beside a student who stays:
// the teacher's log gets one line of that kind at once and, when the
// server ends, one with the count and the address that caused most, never a
// line each; an error of the server's own in the same run is written at
// once. Three scripts come from 127.0.0.2, one from 127.0.0.3.
#include "ChatTestSupport.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/Limits.h"
#include "chat/server/ChatServer.h"
#include "chat/server/PeerLog.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace chat::protocol;
using chat::server::ChatServer;
using chat::server::ChatServerOptions;
using chat::server::PeerLog;
using chattest::ServerLog;
using chattest::waitUntil;

namespace {

constexpr int kScripts = 4;
constexpr int kRounds = 2;
constexpr auto kComeBack = std::chrono::seconds(1);
constexpr int kWaitMs = 20000;

int fromOf(int script)
{
    return script < 3 ? 2 : 3;
}

// A script's connection to the server from 127.0.0.<from>, blocking; with
// a receive window of a few kilobytes when `small`. -1 when it failed.
int connectFrom(quint16 port, int from, bool small = false)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (small) {
        const int window = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + std::uint32_t(from - 1));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const QByteArray& bytes)
{
    ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
}

void reset(int fd)
{
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd);
}

// Reads what comes until `text` has (true), the server has closed or the
// wait is over; what came is kept in `heard`. `closed` says whether the
// server closed.
bool readUntil(int fd, QByteArray& heard, const QByteArray& text, bool* closed = nullptr, int waitMs = kWaitMs)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    char buffer[16384];
    while ((text.isEmpty() || !heard.contains(text)) && std::chrono::steady_clock::now() < giveUp) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed)
                *closed = true;
            break;
        }
        heard.append(buffer, n);
    }
    return !text.isEmpty() && heard.contains(text);
}

// Reads what comes until the server closes; false when it did not.
bool readUntilClosed(int fd, QByteArray& heard)
{
    bool closed = false;
    readUntil(fd, heard, {}, &closed);
    return closed;
}

// Sends `bytes` again and again while reading what comes, until the server
// closes or `most` bytes are sent.
void streamUntilClosed(int fd, const QByteArray& bytes, qint64 most, QByteArray& heard)
{
    qint64 sent = 0;
    char buffer[16384];
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (sent < most && std::chrono::steady_clock::now() < giveUp) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        if ((p.revents & POLLIN) != 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN))
                return;
            if (n > 0)
                heard.append(buffer, n);
        }
        if ((p.revents & (POLLERR | POLLHUP)) != 0)
            return;
        if ((p.revents & POLLOUT) != 0) {
            const ssize_t n = ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN)
                return;
            sent += std::max<ssize_t>(0, n);
        }
    }
}

// One connection of a script: what it does on it. True when it met the
// row's fate (the server says why, or closes it), so the log is to count it.
struct Connection {
    quint16 port;
    int from;
    QString nick; // a name of its own each time
    bool smallWindow;
};
using Act = std::function<bool(const Connection&)>;

// Joins and waits until it is in; -1 when it was not.
int joined(const Connection& c, QByteArray& heard)
{
    const int fd = connectFrom(c.port, c.from, c.smallWindow);
    if (fd < 0)
        return -1;
    sendAll(fd, nickMessage(c.nick));
    if (!readUntil(fd, heard, joinMessage(c.nick))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Says `opening` (maybe nothing) and waits for the server to close the
// connection after telling it `told` (or telling nothing).
bool closedTelling(const Connection& c, const QByteArray& opening, const QByteArray& told)
{
    const int fd = connectFrom(c.port, c.from);
    if (fd < 0)
        return false;
    if (!opening.isEmpty())
        sendAll(fd, opening);
    QByteArray heard;
    const bool closed = readUntilClosed(fd, heard);
    ::close(fd);
    return closed && heard.contains(told);
}

struct StreamCase {
    const char* name;
    PeerLog::Kind kind;
    // What its line in the log holds, as it read before and reads now.
    const char* what;
    std::function<void(ChatServerOptions&)> options;
    Act act;
    bool smallWindow = false;
    // The teacher's long lines go out to every student but the one who
    // stays meanwhile.
    bool teacherTalks = false;
};

const StreamCase kCases[] = {
    {.name = "connections gone before anything was read",
     .kind = PeerLog::Kind::GoneBeforeRead,
     .what = "gone before anything",
     .options = {},
     .act =
         [](const Connection& c) {
             const int fd = connectFrom(c.port, c.from);
             if (fd < 0)
                 return false;
             reset(fd);
             return true;
         }},
    {.name = "input past the message bound without a message end",
     .kind = PeerLog::Kind::Overflow,
     .what = "without a message end",
     .options = [](ChatServerOptions& o) { o.bufferLimit = 4096; },
     .act =
         [](const Connection& c) {
             QByteArray heard;
             const int fd = joined(c, heard);
             if (fd < 0)
                 return false;
             sendAll(fd, QByteArray("\x01"
                                    "chat;")
                             + QByteArray(8192, 'x'));
             const bool closed = readUntilClosed(fd, heard);
             ::close(fd);
             return closed;
         }},
    {.name = "output left unread past the bound",
     .kind = PeerLog::Kind::Backlogged,
     .what = "bytes for",
     .options = [](ChatServerOptions& o) { o.outputLimit = 64 * 1024; },
     .act =
         [](const Connection& c) {
             QByteArray heard;
             const int fd = joined(c, heard);
             if (fd < 0)
                 return false;
             // It reads nothing while the teacher talks on. Once the
             // server has closed its end, its next byte is answered with a
             // reset; what waits unread never needs to be read.
             const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
             bool dropped = false;
             while (!dropped && std::chrono::steady_clock::now() < giveUp) {
                 sendAll(fd, "\r\n");
                 pollfd p{fd, POLLRDHUP, 0};
                 dropped = ::poll(&p, 1, 100) > 0 && (p.revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0;
             }
             ::close(fd);
             return dropped;
         },
     .smallWindow = true,
     .teacherTalks = true},
    {.name = "a stream held past its reading budget and the read-ahead",
     .kind = PeerLog::Kind::FloodedUnread,
     .what = "waited unread",
     .options =
         [](ChatServerOptions& o) {
             o.readBytesPerSecond = 16 * 1024;
             o.readBurstBytes = 64 * 1024;
         },
     .act =
         [](const Connection& c) {
             QByteArray heard;
             const int fd = joined(c, heard);
             if (fd < 0)
                 return false;
             streamUntilClosed(fd, chatMessage(c.nick, QString(200, QLatin1Char('z'))), 64LL * 1024 * 1024, heard);
             ::close(fd);
             return heard.contains("waited unread");
         }},
    {.name = "no nickname within the deadline",
     .kind = PeerLog::Kind::NoNickInTime,
     .what = "no nickname within",
     .options = [](ChatServerOptions& o) { o.joinDeadlineMs = 300; },
     .act = [](const Connection& c) { return closedTelling(c, {}, "No nickname came within"); }},
    {.name = "a full class",
     .kind = PeerLog::Kind::ClassFull,
     .what = "places are taken",
     .options = [](ChatServerOptions& o) { o.maxStudents = 1; },
     .act = [](const Connection& c) { return closedTelling(c, nickMessage(c.nick), "The class is full"); }},
    {.name = "connections past the pace of those that do not join",
     .kind = PeerLog::Kind::PastThePace,
     .what = "a minute did not join",
     .options =
         [](ChatServerOptions& o) {
             o.connectionBurst = 0;
             o.connectionsPerMinute = 0;
             o.pacedJoinMs = 500;
         },
     .act = [](const Connection& c) { return closedTelling(c, {}, "came and went without joining"); }},
    {.name = "waiting past the bound",
     .kind = PeerLog::Kind::GaveWayPastWaiting,
     .what = "connections were waiting",
     .options =
         [](ChatServerOptions& o) {
             // The student who stays holds one place; one more connection
             // may hold the other and one wait.
             o.maxStudents = 2;
             o.waitingConnections = 1;
             o.joinDeadlineMs = 2500;
         },
     .act = [](const Connection& c) { return closedTelling(c, {}, "yours had waited longest"); }},
    {.name = "silent connections that make way for a joining student",
     .kind = PeerLog::Kind::GaveWayForJoin,
     .what = "a student joining needed its place",
     .options =
         [](ChatServerOptions& o) {
             o.maxStudents = 2;
             o.joinDeadlineMs = 2500;
         },
     .act =
         [](const Connection& c) {
             // A silent connection, then one that joins and leaves.
             const int silent = connectFrom(c.port, c.from);
             if (silent < 0)
                 return false;
             std::this_thread::sleep_for(std::chrono::milliseconds(100));
             QByteArray heard;
             if (const int fd = joined(c, heard); fd >= 0)
                 ::close(fd);
             heard.clear();
             const bool closed = readUntilClosed(silent, heard);
             ::close(silent);
             return closed && heard.contains("yours had waited longest");
         }},
    {.name = "nicknames that could pass for the teacher's",
     .kind = PeerLog::Kind::NickRefused,
     .what = "Refused the nickname",
     .options = {},
     .act = [](const Connection& c) { return closedTelling(c, nickMessage(u"TEACHER"), "was not accepted"); }},
    {.name = "renames to the teacher's nickname",
     .kind = PeerLog::Kind::RenameRefused,
     .what = "new nickname",
     .options = {},
     .act =
         [](const Connection& c) {
             QByteArray heard;
             const int fd = joined(c, heard);
             if (fd < 0)
                 return false;
             sendAll(fd, build(MessageId::ChNick, u"TEACHER"));
             const bool refused = readUntil(fd, heard, build(MessageId::NoNick));
             ::close(fd);
             return refused;
         }},
    {.name = "connections their students end",
     .kind = PeerLog::Kind::Ended,
     .what = "ended",
     .options = {},
     .act =
         [](const Connection& c) {
             QByteArray heard;
             const int fd = joined(c, heard);
             if (fd < 0)
                 return false;
             ::close(fd);
             return true;
         }},
};

// A port no one listens on now.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class ServerLogStreams : public ::testing::TestWithParam<StreamCase> {};

} // namespace

TEST_P(ServerLogStreams, AreCountedAndWrittenOnceAMinuteWithTheAddressThatCausedMost)
{
    const StreamCase& row = GetParam();
    const ServerLog log;
    chattest::RecordingView view;
    ChatServerOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = freePort();
    if (row.options)
        row.options(options);
    auto server = std::make_unique<ChatServer>(view, QStringLiteral("Teacher"), options);
    ASSERT_TRUE(server->pressServerButton());

    // A student who stays, beside the scripts.
    chattest::Client stays(options.port);
    stays.send(nickMessage(u"Li"));
    ASSERT_TRUE(stays.waitForText(joinMessage(u"Li")));
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, [&] {
        server->sendToConnected(build(MessageId::ChatToStudents, QStringLiteral("Teacher :") + QString(32000, u'x')),
                                0);
    });
    if (row.teacherTalks)
        talk.start(5);

    std::atomic<int> fates[2] = {0, 0}; // from 127.0.0.2 and .3
    std::atomic<int> done = 0;
    std::vector<std::thread> scripts;
    for (int s = 0; s < kScripts; ++s)
        scripts.emplace_back([&, s] {
            for (int round = 0; round < kRounds; ++round) {
                if (round > 0)
                    std::this_thread::sleep_for(kComeBack);
                const Connection c{options.port, fromOf(s), QStringLiteral("s%1r%2").arg(s).arg(round),
                                   row.smallWindow};
                if (row.act(c))
                    ++fates[c.from - 2];
            }
            ++done;
        });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] { chattest::Probe::instance().poke(); });
    tick.start(20);
    const bool finished = waitUntil([&] { return done == kScripts; }, 6 * kWaitMs);
    for (std::thread& t : scripts)
        t.join();
    ASSERT_TRUE(finished);
    talk.stop();
    const int all = fates[0] + fates[1];
    ASSERT_GE(all, kScripts * kRounds / 2) << "too few for a stream";
    // The server has counted them all: the ends the scripts make it sees a
    // little after them.
    EXPECT_TRUE(waitUntil([&] { return server->log().total(row.kind) >= quint64(all); }, kWaitMs));
    EXPECT_EQ(server->log().total(row.kind), quint64(all));
    EXPECT_EQ(stays.socket.state(), QAbstractSocket::ConnectedState);

    // While the scripts ran: the row's kind once, at once, naming its
    // address; no kind more than once.
    const QStringList during = ServerLog::lines();
    const QStringList first = during.filter(QLatin1String(row.what));
    ASSERT_EQ(first.size(), 1) << during.mid(0, 6).join(u'\n').toStdString();
    EXPECT_TRUE(first[0].contains(QRegularExpression(QStringLiteral(": 1, from (127\\.0\\.0\\.[23]|an address not known);"))))
        << first[0].toStdString();
    for (const QString& line : during)
        EXPECT_EQ(during.filter(line.section(u':', 0, 0)).size(), 1) << line.toStdString();

    // An error of the server's own is written at once all the same: the
    // teacher stops listening and someone else takes the port.
    ASSERT_TRUE(server->pressServerButton());
    QTcpServer takes;
    ASSERT_TRUE(takes.listen(QHostAddress::LocalHost, options.port));
    EXPECT_FALSE(server->pressServerButton());
    EXPECT_EQ(ServerLog::matching({QStringLiteral("Cannot listen on port %1").arg(options.port)}).size(), 1);

    // The rest are written as the server ends: their count, and the address
    // that caused most of them.
    server.reset();
    const QStringList lines = ServerLog::lines().filter(QLatin1String(row.what));
    ASSERT_EQ(lines.size(), 2) << ServerLog::lines().join(u'\n').toStdString();
    const QRegularExpressionMatch counted =
        QRegularExpression(QStringLiteral(": (\\d+) in the last \\d+ s, most from (127\\.0\\.0\\.[23]|an address not "
                                          "known) \\((\\d+|-)\\)"))
            .match(lines[1]);
    ASSERT_TRUE(counted.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(counted.captured(1).toInt(), all - 1) << lines[1].toStdString();
    // Those the listening socket found gone at once name no address.
    if (row.kind == PeerLog::Kind::GoneBeforeRead)
        return;
    // The address named caused most of those counted after the first, and
    // so many.
    const int firstFrom = first[0].contains(QLatin1String("127.0.0.2")) ? 0 : 1;
    const int counts[2] = {fates[0] - (firstFrom == 0 ? 1 : 0), fates[1] - (firstFrom == 1 ? 1 : 0)};
    const int named = counted.captured(2) == QLatin1String("127.0.0.2") ? 0 : 1;
    EXPECT_EQ(counted.captured(3).toInt(), counts[named]) << lines[1].toStdString();
    EXPECT_GE(counts[named], counts[1 - named]) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachKind, ServerLogStreams, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StreamCase>& row) {
                             std::string name;
                             for (const char c : std::string(row.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
