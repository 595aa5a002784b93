// Hostile students over loopback with the real chat server and classroom:
// one table, each row a student doing what a modified client or a small
// script on the class network could, beside two classmates who read at a
// modest rate. Everyone connects from 127.0.0.1, as a class behind one
// router does. For every row the harness checks what the classmates
// receive, that they stay, and what is stored, and reports the bytes the
// server sent per byte the students sent. A row is one entry of kRows.
#include "ClassroomTestSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/common/BoardRows.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"
#include "chat/server/ChatServer.h"
#include "chat/server/StudentConnection.h"
#include "platform/Database.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace chat::classroom;
using namespace chat::common;
using namespace chat::protocol;
using chat::server::ChatServer;
using chat::server::ChatServerOptions;
using chat::server::Pane;
using chattest::ServerLog;
using chattest::waitUntil;

namespace {

constexpr int kLongWaitMs = 60 * 1000;

// How long TCP keeps sending to a peer that takes nothing in, at most.
constexpr qint64 kPeerTimeoutS =
    chat::server::StudentConnection::kKeepAliveIdleS
    + qint64{chat::server::StudentConnection::kKeepAliveIntervalS} * chat::server::StudentConnection::kKeepAliveProbes;

// The classmates' read rate: the relay budget, which the server guarantees
// a reader, well below what the program's own client reads.
constexpr double kModest = 1.0;
// The hostile student's, when it reads: whatever comes.
constexpr double kEager = 64.0;

constexpr int kClassmates = 2;
// Relaying a message to each classmate, with an answer to its sender no
// longer than the message, is the most one message makes the server send.
constexpr double kRelayPerByteIn = kClassmates + 0.5;

// The board's request interval: short, so the rows that wait for it cost
// little. The board's clock is the row's to move.
constexpr qint64 kInterval = 50;

int countOf(const QByteArray& haystack, const QByteArray& needle)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// Whether bytes hold the whole message; its first bytes find it (a flood
// line's number is among them), so a long line is compared once.
bool holdsWhole(const QByteArray& bytes, const QByteArray& message)
{
    const qsizetype at = bytes.indexOf(message.left(64));
    return at >= 0 && QByteArrayView(bytes).sliced(at).first(std::min(message.size(), bytes.size() - at)) == message;
}

QList<Message> messagesOf(const QByteArray& bytes)
{
    Framer framer(64 * 1024 * 1024);
    QList<Message> out;
    framer.feed(bytes, out);
    return out;
}

// One student's socket on loopback. It reads at most bytesPerSecond,
// taking no more from the kernel than that, so TCP slows the server's
// sending to it as a slow machine would; 0 never reads, with a receive
// window of a few kilobytes. It waits for its connection as it is made, or
// (atOnce false) lets the event loop run meanwhile, as the program's client
// does, and sends once it is connected.
class Student : public QObject {
public:
    Student(quint16 port, qint64 bytesPerSecond, bool atOnce = true) : m_rate(bytesPerSecond)
    {
        if (m_rate == 0) {
            connectWithSmallWindow(port);
            socket.setReadBufferSize(1);
        } else {
            // More than a loopback segment (64 KiB), so what it reads opens
            // the TCP window again at once.
            socket.setReadBufferSize(128 * 1024);
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (atOnce)
                socket.waitForConnected(3000);
            m_clock.start();
            m_tick.setInterval(10);
            connect(&m_tick, &QTimer::timeout, this, [this] { read(); });
            m_tick.start();
        }
        connect(&socket, &QTcpSocket::disconnected, this, [] { chattest::Probe::instance().poke(); });
    }

    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    bool reads() const { return m_rate > 0; }
    void send(const QByteArray& bytes)
    {
        sent += bytes.size();
        socket.write(bytes);
        // While it connects, what is written goes once it is connected.
        if (isConnected())
            socket.flush();
    }
    QList<Message> messages() const { return messagesOf(received); }

    QTcpSocket socket;
    QByteArray received;
    qint64 sent = 0;

private:
    void read()
    {
        const qint64 allowed = m_clock.elapsed() * m_rate / 1000 - m_read;
        if (allowed <= 0)
            return;
        // A read also when nothing waits: it lets the socket take in more.
        const QByteArray got = socket.read(allowed);
        if (got.isEmpty())
            return;
        m_read += got.size();
        received += got;
        chattest::Probe::instance().poke();
    }

    void connectWithSmallWindow(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int window = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 || !socket.setSocketDescriptor(fd))
            ::close(fd);
    }

    qint64 m_rate;
    qint64 m_read = 0;
    QElapsedTimer m_clock;
    QTimer m_tick;
};

// A student's program on a plain socket, as a script or any program runs
// it: what it is given to write goes out on a thread of its own as fast as
// the connection takes it (its writes wait once the buffers are full), what
// arrives meanwhile is read, and then the socket is closed as a program's
// exit closes it: an ordinary close, with nothing unread (no reset), and
// what it wrote that TCP has not sent yet still on its way.
class PlainStudent {
public:
    explicit PlainStudent(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            ADD_FAILURE() << "no connection";
    }
    PlainStudent(const PlainStudent&) = delete;
    PlainStudent& operator=(const PlainStudent&) = delete;
    ~PlainStudent()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Sends its nickname and waits for nothing.
    void joinAs(const QString& nick)
    {
        const QByteArray bytes = nickMessage(nick);
        if (::send(m_fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
            ADD_FAILURE() << "the nickname was not sent";
        m_written += bytes.size();
    }
    // Reads, on the caller's thread, until what it has heard holds
    // `message` or waitMs have passed; false then.
    bool hears(const QByteArray& message, int waitMs)
    {
        return QTest::qWaitFor(
            [&] {
                readWhatCame();
                std::lock_guard lock(m_mutex);
                return holdsWhole(m_received, message);
            },
            waitMs);
    }
    // Writes bytes, reading what comes, then closes; returns at once.
    void writeAndClose(QByteArray bytes)
    {
        m_thread = std::thread([this, bytes = std::move(bytes)] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
            qsizetype at = 0;
            bool open = true;
            while (open && at < bytes.size() && std::chrono::steady_clock::now() < giveUp) {
                pollfd p{m_fd, POLLIN | POLLOUT, 0};
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                if ((p.revents & POLLIN) != 0)
                    open = readWhatCame();
                if (open && (p.revents & POLLOUT) != 0) {
                    const ssize_t n = ::send(m_fd, bytes.constData() + at, std::size_t(bytes.size() - at),
                                             MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0)
                        at += n;
                    else if (n < 0 && errno != EAGAIN)
                        open = false;
                }
                open = open && (p.revents & (POLLERR | POLLHUP)) == 0;
            }
            m_written += at;
            if (open)
                readWhatCame();
            ::close(std::exchange(m_fd, -1));
            m_closed = true;
            // Told on the test's own thread, where its waits run.
            QMetaObject::invokeMethod(
                &chattest::Probe::instance(), [] { chattest::Probe::instance().poke(); }, Qt::QueuedConnection);
        });
    }
    // Waits for the thread: what it wrote and heard can be read then.
    void finish()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool closed() const { return m_closed; }
    qint64 written() const { return m_written; }
    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    // Reads what has arrived without waiting; false once the server has
    // closed its side.
    bool readWhatCame()
    {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, n);
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    int m_fd;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_closed = false;
};

// The classroom of one row: the teacher's server and classroom, the hostile
// student ("Mallory", socket 0) and two classmates (C0, C1: sockets 1, 2).
struct Scene {
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() { view.classroom = nullptr; }

    ChatServerOptions options;
    QTemporaryDir dir;
    ServerLog log;
    classroomtest::ClassView view;
    classroomtest::RecordingTestView testView;
    std::unique_ptr<ChatServer> server;
    std::unique_ptr<Classroom> classroom;
    std::unique_ptr<Student> hostile;
    // The hostile student's program on a plain socket, where a row uses one.
    std::unique_ptr<PlainStudent> plain;
    // Scripts a row brings along on plain sockets.
    std::vector<std::unique_ptr<PlainStudent>> scripts;
    std::vector<std::unique_ptr<Student>> classmates;
    // Students a row brings along, beside the three.
    std::vector<std::unique_ptr<Student>> crowd;
    // What the connections that a row ended sent and heard; what the
    // hostile student's earlier connections heard.
    qint64 goneSent = 0;
    qint64 goneReceived = 0;
    QByteArray hostileHeardBefore;
    qint64 now = 0; // the board's clock

    quint16 port() const { return server->serverPort(); }
    BoardService& board() { return classroom->board(); }
    BoardStore& store() { return classroom->boardStore(); }
    QString boardPath() const { return QDir(dir.path()).filePath(boardFile()); }
    // Every classmate has received the whole message.
    bool classmatesGot(const QByteArray& message) const
    {
        return std::ranges::all_of(classmates, [&](const auto& c) { return holdsWhole(c->received, message); });
    }
    // Everything the hostile student heard, on all its connections.
    QByteArray hostileHeard() const { return hostileHeardBefore + (hostile ? hostile->received : QByteArray()); }
};

struct Row {
    const char* name;
    // The shipped figures, changed only where a row says why.
    std::function<void(ChatServerOptions&)> options;
    // Whether the hostile student reads (eagerly), or never does.
    bool hostileReads;
    // What the hostile student does, and what it hears; returns when its
    // effect has arrived.
    std::function<void(Scene&)> act;
    // What each classmate received, the class's closing lines included.
    std::function<void(const Scene&, const Student& classmate)> othersReceive;
    // What the server, the classroom and the teacher's window keep.
    std::function<void(Scene&)> stored;
    // The most the server may send in all, to the class and back to the
    // students, per byte the students sent.
    double outPerByteIn = kRelayPerByteIn;
    // The most the classmates may receive per byte the students sent.
    double classmatesPerByteIn = kRelayPerByteIn;
    // The hostile student ends turned away: not joined, though it reads.
    bool turnedAway = false;
};

// A name per place: the hostile student is "Mallory", the classmates C0, C1.
QString nameOf(int classmate)
{
    return classmate < 0 ? QStringLiteral("Mallory") : QStringLiteral("C%1").arg(classmate);
}

QString postText(int i)
{
    return code::wordItem(QStringLiteral("Post %1").arg(i), false) + code::codeItem(u'\u4F60');
}

// The board a student is sent when it asks once the interval has passed:
// its subjects and its replies, as the student reads them.
std::pair<std::vector<BoardRow>, std::vector<BoardRow>> askForBoard(Scene& s, Student& student)
{
    s.now += kInterval;
    student.received.clear();
    student.send(build(MessageId::MsgBoardFyll));
    std::pair<std::vector<BoardRow>, std::vector<BoardRow>> board;
    const bool whole = waitUntil(
        [&] {
            for (const Message& m : student.messages()) {
                if (m.text.startsWith("\x01msgarray1"))
                    board.first = parseSubjects(QString::fromUtf8(m.text));
                else if (m.text.startsWith("\x01msgarray2")) {
                    board.second = parseReplies(QString::fromUtf8(m.text));
                    return true;
                }
            }
            return false;
        },
        kLongWaitMs);
    EXPECT_TRUE(whole);
    return board;
}

// ---- connections

// Bursts of posts, each on a connection of its own: the joins after the
// first count as renames, and these stay within a minute's bound.
constexpr int kBursts = kMaxRenamesPerMinute;
static_assert(kBursts - 1 <= kMaxRenamesPerMinute);
// Connections opened and closed in a loop: more than one address may open
// at once, with room for what joins.
constexpr int kLoopConnections = kConnectionBurst + 2 * kMaxRenamesPerMinute + 20;
// A class behind one router.
constexpr int kCrowd = 30;
// Connections opened and dropped at once, far past the address's pace.
constexpr int kDropLoop = 3 * kConnectionBurst;
// Joins under new names, far past a pace of kSmallNamePace.
constexpr int kSmallNamePace = 8;
constexpr int kNameLoop = 3 * kSmallNamePace;
// A classmate's posts are numbered from here, the script's below.
constexpr int kHers = 50000;
bool isHers(const QString& heading)
{
    const qsizetype at = heading.indexOf(QStringLiteral("Post "));
    return at >= 0 && heading.mid(at + 5, 5).toInt() >= kHers;
}
// How often a class joins again.
constexpr int kRejoins = 10;
// Connections that open and never send, all at once, far past the places
// and the waiting bound; a classmate joins once a second beside them, until
// after they are closed.
constexpr int kSilent = 200;
constexpr int kJoinsBesideSilent = kPacedJoinMs / 1000 + 4;
// A class whose programs restart together, beside the three of every row: a
// full class, three times.
constexpr int kRestartingClass = kPlaces - 3;
constexpr int kRestarts = 3;
// A connect flood: how long it runs, and how soon into it a classmate joins.
constexpr int kFloodMs = 2000;
constexpr int kJoinIntoFloodMs = 500;
QString crowdName(int i)
{
    return QStringLiteral("S%1").arg(i);
}

// The student's connection ends as the program's client ends it, with
// "closed" (after its farewell, where given); what it sent and heard still
// counts.
void goAway(Scene& s, std::unique_ptr<Student>& student, const QByteArray& lastWords = build(MessageId::Closed))
{
    student->send(lastWords);
    student->socket.flush();
    student->socket.disconnectFromHost();
    student->received += student->socket.readAll();
    s.goneSent += student->sent;
    s.goneReceived += student->received.size();
    if (student == s.hostile)
        s.hostileHeardBefore += student->received;
    student.reset();
}

// Everything a student sent before has been handled once it hears the
// answer to an address request sent after it (nothing else is "NameIP").
void roundTrip(Student& student)
{
    const int before = countOf(student.received, "\x01NameIP;");
    student.send(whoUserMessage(0));
    ASSERT_TRUE(waitUntil([&] { return countOf(student.received, "\x01NameIP;") > before; }, kLongWaitMs));
}

// A classmate joins the crowd under name, at her first try: her nickname
// goes as soon as she is connected, and she is told nothing but the class.
void joinsAtOnce(Scene& s, const QString& name)
{
    auto& st = s.crowd.emplace_back(
        std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)), false));
    st->send(nickMessage(name));
    ASSERT_TRUE(waitUntil([&] { return holdsWhole(st->received, joinMessage(name)); })) << name.toStdString();
    ASSERT_FALSE(st->received.contains(build(MessageId::NoNick)));
    ASSERT_FALSE(st->received.contains("\x01"
                                       "chat;Teacher :"));
    ASSERT_TRUE(st->isConnected());
}

// S0, the first of the crowd, leaves, and the server has heard it.
void firstDropsOut(Scene& s)
{
    goAway(s, s.crowd.front());
    s.crowd.erase(s.crowd.begin());
    ASSERT_TRUE(waitUntil([&] { return !s.server->users().entries().contains(crowdName(0)); }));
}

// The last to join is S0 again: first of the crowd.
void firstCameBack(Scene& s)
{
    std::rotate(s.crowd.begin(), s.crowd.end() - 1, s.crowd.end());
}

// The hostile student leaves, and the server has freed its place.
void hostileLeaves(Scene& s)
{
    goAway(s, s.hostile);
    ASSERT_TRUE(waitUntil([&] { return !s.server->isConnected(0); }));
}

// The hostile student connects again and joins under its name, on the
// place it left (socket 0).
void hostileComesBack(Scene& s)
{
    s.hostile = std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)));
    s.hostile->send(nickMessage(nameOf(-1)));
    ASSERT_TRUE(waitUntil([&] { return s.server->dispatcher().nickOf(0) == nameOf(-1); }));
}

QByteArray postMessages(int first, int count)
{
    QByteArray posts;
    for (int i = first; i < first + count; ++i)
        posts += build(MessageId::MsgBoardHeading, postText(i)) + build(MessageId::MsgBoardMessage, u"m");
    return posts;
}

// ---- renames

QByteArray renameMessage(const QString& name)
{
    return build(MessageId::ChNick, name);
}

// The accepted names of a rename run: Mallory, then the first
// kMaxRenamesPerMinute of the names tried (stem + i).
QStringList acceptedNames(const QString& stem)
{
    QStringList names{nameOf(-1)};
    for (int i = 0; i < kMaxRenamesPerMinute; ++i)
        names << stem + QString::number(i);
    return names;
}

// The hostile student writes bytes holding `tries` renames to stem + i:
// waits until it has heard every refusal, and the classmates the last
// rename the bound lets through.
void sendRenames(Scene& s, const QByteArray& bytes, int tries, const QString& stem)
{
    const QByteArray refusal = build(MessageId::NoNick);
    s.hostile->send(bytes);
    ASSERT_TRUE(
        waitUntil([&] { return countOf(s.hostile->received, refusal) == tries - kMaxRenamesPerMinute; }, kLongWaitMs));
    const QStringList names = acceptedNames(stem);
    const QByteArray last = chnickNoticeMessage(names.at(names.size() - 2), names.last());
    ASSERT_TRUE(waitUntil([&] { return s.classmatesGot(last); }));
    EXPECT_EQ(countOf(s.hostile->received, refusal), tries - kMaxRenamesPerMinute);
}

// The class hears each accepted rename, with the whole list after it, and
// none of the refusals.
void expectRenamesHeard(const Student& classmate, const QString& stem)
{
    const QStringList names = acceptedNames(stem);
    EXPECT_EQ(countOf(classmate.received, "\x01"
                                          "chnick;"),
              names.size() - 1);
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_EQ(countOf(classmate.received, chnickNoticeMessage(names[i - 1], names[i])), 1)
            << names[i].toStdString();
    EXPECT_FALSE(classmate.received.contains(build(MessageId::NoNick)));
}

// The teacher's pane has a line per accepted rename and one for all the
// refusals; the place keeps the last accepted name.
void expectRenamesKept(Scene& s, const QString& stem)
{
    const QStringList names = acceptedNames(stem);
    const QString pane = s.view.pane(Pane::Chat);
    EXPECT_EQ(pane.count(QStringLiteral(" is now known as ")), names.size() - 1);
    EXPECT_EQ(pane.count(QStringLiteral("Nick Colission Detected.")), 1);
    EXPECT_EQ(s.server->dispatcher().nickOf(0), names.back());
}

// ---- chat

// A flood of chat lines, 60 KB each, numbered: within what the server
// reads ahead of a student it holds.
constexpr int kFloodLines = 16;
static_assert(kFloodLines * 60 * 1000 < kMaxUnreadBytes);
QString floodText(int i)
{
    return QStringLiteral("%1:").arg(i, 3, 10, QLatin1Char('0')) + QString(60 * 1000, u'z');
}
QByteArray floodLine(const QString& nick, int i)
{
    return chatMessage(nick, floodText(i));
}

// The flood's lines a student got, in order, as the class hears them.
void expectWholeLinesInOrder(const Student& student, const QString& nick, int lines)
{
    QList<QByteArray> got;
    for (const Message& m : student.messages())
        if (m.word
                == "\x01"
                   "chat"
            && m.argument.startsWith((nick + QStringLiteral(" :")).toUtf8()))
            got << m.text;
    ASSERT_EQ(got.size(), lines);
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ(got[i] + "\r\n", floodLine(nick, i)) << i;
}

// ---- drawing

// A drawing flood of twice the drawing budget's burst, in one write.
constexpr int kDrawFlood = 2 * kDrawBurstPieces;

// A stroke across the pad, a different one for each i.
QByteArray strokeAcross(int i)
{
    return drawMessage(MessageId::Draw, i * 37 % (kPadWidthTwips + 1), i * 53 % (kPadHeightTwips + 1),
                       i * 91 % (kPadWidthTwips + 1), i * 17 % (kPadHeightTwips + 1));
}

// The hostile student writes its drawing flood at once, and a classmate
// says a line right after. The line reaches the teacher's pane and the other
// classmate while the flood is still being taken in, and the flood is taken
// in no faster than the drawing budget lets it: past its burst, a piece
// every 1/drawPiecesPerSecond s. `taken` tells when all of it is.
void floodWithDrawing(Scene& s, const QByteArray& flood, const std::function<bool()>& taken)
{
    QElapsedTimer clock;
    clock.start();
    s.hostile->send(flood);
    s.classmates[0]->send(chatMessage(nameOf(0), u"while Mallory draws"));
    const QString line = spokenBy(nameOf(0), u"while Mallory draws");
    ASSERT_TRUE(waitUntil(
        [&] {
            return s.view.pane(Pane::Chat).contains(line)
                   && holdsWhole(s.classmates[1]->received, build(MessageId::ChatToStudents, line));
        },
        kLongWaitMs));
    EXPECT_FALSE(taken()); // the line did not wait behind the flood
    ASSERT_TRUE(waitUntil(taken, kLongWaitMs));
    // One piece may be read in debt, and the two clocks' whole
    // milliseconds may part by one.
    EXPECT_GE(clock.elapsed() + 1,
              qint64(kDrawFlood - s.options.drawBurstPieces - 1) * 1000 / s.options.drawPiecesPerSecond);
}

// Drawing goes to the teacher's boxes only.
void expectNoDrawing(const Student& classmate)
{
    for (const char* word : {"draw;", "width;", "color;", "clear;"})
        EXPECT_EQ(countOf(classmate.received, word), 0) << word;
}

// ---- hanging up

// Far longer than these rows take to be seen gone, far shorter than what
// they leave would take to work through at their budgets (minutes).
constexpr int kGoneWaitMs = 10 * 1000;
// Drawing past the read-ahead, far past every buffer: the kernel's send
// buffer (4 MiB at most), the server's receive buffer (a few MiB), the
// read-ahead and what a closed connection's linger drops.
constexpr qsizetype kFarPastTheReadAhead = qsizetype{32} * 1024 * 1024;
static_assert(kFarPastTheReadAhead >= 4 * (qsizetype{4} * 1024 * 1024 + 2 * kMaxUnreadBytes));
// Drawing well past the budget, within the read-ahead.
constexpr qsizetype kWithinTheReadAhead = kMaxUnreadBytes * 3 / 4;
// The farewell of the program's client.
const QString kFarewell = QStringLiteral("Has left the building");

// Strokes across the pad making up some bytes, and how many there are.
std::pair<QByteArray, int> strokesOf(qsizetype bytes)
{
    QByteArray flood;
    int n = 0;
    while (flood.size() < bytes)
        flood += strokeAcross(n++);
    return {flood, n};
}

// The hostile student leaves, and its program connects again on a plain
// socket and joins under its name on the same place: the student whose
// program then writes and closes.
// The hostile student leaves, and its program connects again on a plain
// socket and joins under its name on the same place; it writes bytes and
// exits. It is gone from the class's list well within kGoneWaitMs of
// starting to write; returns once it has closed, with what it wrote and
// heard counted.
void writesAndExits(Scene& s, const QByteArray& bytes)
{
    ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
    s.plain = std::make_unique<PlainStudent>(s.port());
    s.plain->joinAs(nameOf(-1));
    ASSERT_TRUE(waitUntil([&] { return s.view.userList.contains(nameOf(-1)); }));
    // As a program does, it has heard its join before it goes: what comes to
    // a socket closed with bytes of its own still unsent resets it, and the
    // reset drops them (its farewell among them).
    ASSERT_TRUE(s.plain->hears(joinMessage(nameOf(-1)), kLongWaitMs));
    s.plain->writeAndClose(bytes);
    EXPECT_TRUE(waitUntil([&] { return !s.view.userList.contains(nameOf(-1)); }, kGoneWaitMs));
    ASSERT_TRUE(waitUntil([&] { return s.plain->closed(); }, kLongWaitMs));
    s.plain->finish();
    s.goneSent += s.plain->written();
    s.goneReceived += s.plain->received().size();
    ASSERT_FALSE(s.server->dispatcher().isJoined(0));
}

// A student's last words as the program's client says them.
QByteArray goodbye()
{
    return chatMessage(nameOf(-1), kFarewell) + build(MessageId::Closed);
}

// Far fewer strokes than were sent reached the teacher's window, and none
// comes after.
void expectStrokesDropped(Scene& s, int sent)
{
    const std::size_t painted = s.view.lines.size();
    EXPECT_LT(painted, std::size_t(sent / 10));
    ASSERT_NO_FATAL_FAILURE(roundTrip(*s.classmates[1]));
    EXPECT_EQ(s.view.lines.size(), painted);
}

void expectFarewellHeard(Scene& s)
{
    EXPECT_TRUE(
        waitUntil([&] { return s.view.pane(Pane::Chat).contains(spokenBy(nameOf(-1), kFarewell)); }, kLongWaitMs));
    EXPECT_TRUE(
        waitUntil([&] { return s.classmatesGot(build(MessageId::ChatToStudents, spokenBy(nameOf(-1), kFarewell))); }));
}

// The class heard that the place is empty.
void expectPlaceEmptied(const Student& c)
{
    EXPECT_TRUE(holdsWhole(c.received, userEntryMessage(u"Teacher") + userEntryMessage(u"") + userEntryMessage(u"C0")
                                           + userEntryMessage(u"C1")));
}

void heardItLeaveAndNoDrawing(const Scene&, const Student& c)
{
    expectNoDrawing(c);
    expectPlaceEmptied(c);
}

// The hostile student's place is empty in the list.
void placeFreed(Scene& s)
{
    EXPECT_EQ(s.server->users().entry(1), QString());
}

// ---- restarting together, and a connect flood

// The positions of needle in haystack, in order.
std::vector<qsizetype> positionsOf(const QByteArray& haystack, const QByteArray& needle)
{
    std::vector<qsizetype> at;
    for (qsizetype i = haystack.indexOf(needle); i >= 0; i = haystack.indexOf(needle, i + 1))
        at.push_back(i);
    return at;
}

// What each of a class that restarted says once back.
const QString kBackAgain = QStringLiteral("back again");

QByteArray farewellOf(const QString& name)
{
    return build(MessageId::ChatToStudents, spokenBy(name, kFarewell));
}

// The crowd joins, each at her first try.
void crowdJoins(Scene& s, int count)
{
    for (int i = 0; i < count; ++i)
        s.crowd
            .emplace_back(std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond))))
            ->send(nickMessage(crowdName(i)));
    for (int i = 0; i < count; ++i) {
        const Student& st = *s.crowd[std::size_t(i)];
        waitUntil([&] { return holdsWhole(st.received, joinMessage(crowdName(i))) || !st.isConnected(); }, kLongWaitMs);
        ASSERT_TRUE(holdsWhole(st.received, joinMessage(crowdName(i)))) << i << ": " << st.received.constData();
        ASSERT_FALSE(st.received.contains("The class is full")) << i;
        ASSERT_TRUE(st.isConnected()) << i;
    }
}

// A script's connections on loopback, as fast as it can open them, each
// reset at once, until stop.
void connectAndReset(quint16 port, const std::atomic<bool>& stop, std::atomic<int>& connects)
{
    while (!stop) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            ++connects;
            const linger abortive{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(fd);
    }
}

// ---- streams of messages no budget paid for before

// A stream a script writes as fast as its connection takes it: far more
// than the read-ahead and every buffer, so only the server's bound ends it.
QByteArray streamOf(const QByteArray& message)
{
    return message.repeated(int(kFarPastTheReadAhead / message.size()));
}

// How soon a classmate's line crosses while a stream runs: as fast as when
// quiet (a few milliseconds), with room for a busy machine.
constexpr qint64 kAtOnceMs = 1000;

// C0 says a line; C1 hears it within kAtOnceMs.
void classmateLineCrossesAtOnce(Scene& s, const QString& text)
{
    QElapsedTimer clock;
    clock.start();
    s.classmates[0]->send(chatMessage(nameOf(0), text));
    const QByteArray heard = build(MessageId::ChatToStudents, spokenBy(nameOf(0), text));
    ASSERT_TRUE(waitUntil([&] { return holdsWhole(s.classmates[1]->received, heard); }, kLongWaitMs));
    std::printf("[ a classmate's line crossed in %lld ms ]\n", static_cast<long long>(clock.elapsed()));
    EXPECT_LE(clock.elapsed(), kAtOnceMs);
}

// ---- a board at its bound

// Some 1,000 ordinary posts of 300 Chinese characters: the board at its
// bound of rows (half subjects, half replies) and all but at its bound of
// text, some 2 MB sent to whoever asks.
constexpr int kBoardPostItems = 330;
static_assert(qint64{kMaxBoardRows} * kBoardPostItems * 6 < kMaxBoardBytes);
void fillBoardToItsBound(Scene& s)
{
    const QString text = code::codeItem(u'\u4F60').repeated(kBoardPostItems);
    auto writer = platform::Database::open(s.boardPath(), nullptr);
    writer->run("BEGIN");
    for (int i = 0; i < kMaxBoardRows / 2; ++i) {
        const qint64 id = writer
                              ->run("INSERT INTO subjects (heading, message, \"date\") VALUES (?, ?, ?)",
                                    {postText(i), text, "2024-05-01"})
                              .lastInsertId()
                              .toLongLong();
        writer->run("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (?, ?, ?, ?)",
                    {id, QStringLiteral("\x02Re.:"), text, "2024-05-01"});
    }
    writer->run("COMMIT");
    s.board().reload();
}

// The bytes of the boards in what a student received.
qint64 boardBytesIn(const QByteArray& received)
{
    qint64 bytes = 0;
    for (const Message& m : messagesOf(received))
        if (m.text.startsWith("\x01msgarray"))
            bytes += m.text.size();
    return bytes;
}

// The most a name may be sent of the board in a minute (Limits.h): the
// burst, one board past it and the minute's refill.
qint64 boardBytesAMinute(qint64 board)
{
    return kBoardBurstBytes + board + 60 * kBoardBytesPerSecond;
}

// The student says a line and C1 hears it within kAtOnceMs; she is told
// nothing about waiting.
void lineHeardAtOnce(Scene& s, Student& student, const QString& nick, const QString& text)
{
    QElapsedTimer clock;
    clock.start();
    student.send(chatMessage(nick, text));
    const QByteArray heard = build(MessageId::ChatToStudents, spokenBy(nick, text));
    ASSERT_TRUE(waitUntil([&] { return holdsWhole(s.classmates[1]->received, heard); }, kLongWaitMs));
    std::printf("[ %s's line \"%s\" crossed in %lld ms ]\n", qUtf8Printable(nick), qUtf8Printable(text),
                static_cast<long long>(clock.elapsed()));
    EXPECT_LE(clock.elapsed(), kAtOnceMs) << text.toStdString();
    EXPECT_FALSE(student.received.contains("Your line waits")) << text.toStdString();
}

// A classmate who stayed while the class restarted heard, of each who
// restarted, her goodbye before her farewell, both before she joined again,
// and her first line once back.
void heardEveryGoodbyeAndFarewell(const QByteArray& received)
{
    for (int i = 0; i < kRestartingClass; ++i) {
        EXPECT_EQ(countOf(received, build(MessageId::ChatToStudents, spokenBy(crowdName(i), kBackAgain))), 1) << i;
        const auto joins = positionsOf(received, joinMessage(crowdName(i)));
        const auto farewells = positionsOf(received, farewellOf(crowdName(i)));
        ASSERT_EQ(joins.size(), std::size_t(kRestarts + 1)) << i;
        ASSERT_EQ(farewells.size(), std::size_t(kRestarts)) << i;
        for (int r = 0; r < kRestarts; ++r) {
            const auto goodbyes =
                positionsOf(received, build(MessageId::ChatToStudents,
                                            spokenBy(crowdName(i), QStringLiteral("goodbye %1").arg(r))));
            ASSERT_EQ(goodbyes.size(), 1u) << i << " " << r;
            EXPECT_LT(goodbyes[0], farewells[std::size_t(r)]) << i << " " << r;
            EXPECT_LT(farewells[std::size_t(r)], joins[std::size_t(r) + 1]) << i << " " << r;
        }
    }
}

// The student joins as the program's client does: its nickname, its
// address and a request for the board at once.
QByteArray clientJoin(const QString& nick)
{
    return nickMessage(nick) + ipMessage(u"127.0.0.1") + build(MessageId::MsgBoardFyll);
}

// The hostile student's program joins again under its name on a plain
// socket and streams one message: it is held, and once more than the
// read-ahead waits it is told why and closed, while a classmate's line
// crosses at once.
void streamsUntilClosed(Scene& s, const QByteArray& message)
{
    ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
    s.plain = std::make_unique<PlainStudent>(s.port());
    s.plain->joinAs(nameOf(-1));
    ASSERT_TRUE(waitUntil([&] { return s.view.userList.contains(nameOf(-1)); }));
    s.plain->writeAndClose(streamOf(message));
    ASSERT_NO_FATAL_FAILURE(classmateLineCrossesAtOnce(s, QStringLiteral("while Mallory streams")));
    EXPECT_TRUE(waitUntil([&] { return !s.view.userList.contains(nameOf(-1)); }, kGoneWaitMs));
    ASSERT_TRUE(waitUntil([&] { return s.plain->closed(); }, kLongWaitMs));
    s.plain->finish();
    s.goneSent += s.plain->written();
    s.goneReceived += s.plain->received().size();
    EXPECT_TRUE(s.plain->received().contains("waited unread, far more than a class needs"));
    EXPECT_EQ(ServerLog::matching({"Dropped", "127.0.0.1", "waited unread"}).size(), 1);
}

// A row of a joined script streaming one message (streamsUntilClosed).
Row streamRow(const char* name, const QByteArray& message)
{
    return {.name = name,
            .options = {},
            .hostileReads = true,
            .act = [message](Scene& s) { streamsUntilClosed(s, message); },
            .othersReceive = [](const Scene&, const Student& c) { expectPlaceEmptied(c); },
            .stored = placeFreed,
            // The long lines its relay budget paid for went to the class.
            .outPerByteIn = 1.0,
            .turnedAway = true};
}

// Scripts that never join, each streaming chat lines on a connection of
// its own; the join deadline, cut to kShortJoinMs, closes them.
constexpr int kScripts = 4;
constexpr int kShortJoinMs = 4000;

// ---- an honest pen with pasted lines in a full class
//
// A student drawing with a pen tablet throughout (200 strokes a second)
// pastes five long lines, one every 5 s, while the teacher sends four long
// multi chat lines; the class is full. The lines' time runs kFaster times
// faster than the lesson's: the relay budget a second and the pasting are
// that much quicker, so each line holds the next as many seconds of the
// lesson (38 s for the first, 54 s for each after, in sixteenths) and the
// whole takes some 16 s rather than four minutes. The pen keeps its own
// pace: strokes that waited for a line would be seconds late.
constexpr int kFaster = 16;
constexpr int kPastedLines = 5;
constexpr int kPasteEveryMs = 5000 / kFaster;
constexpr int kPenStrokesPerSecond = 200;
constexpr int kTeacherLines = 4;
// The longest a stroke may take to reach the teacher's box: strokes wait
// for no line, only for the server's turn.
constexpr qint64 kStrokeLateMs = 1000;

QByteArray pastedLine(int i)
{
    return chatMessage(nameOf(-1), QStringLiteral("%1:").arg(i) + QString(chatTextRoom() - 2, u'p'));
}

QByteArray teacherMultiChatLine(int i)
{
    QString code = code::wordItem(QStringLiteral("T%1").arg(i));
    while (code.size() < 53 * 1000)
        code += code::codeItem(u'\u4F60');
    return build(MessageId::TeacherMultiChat, spokenBy(u"Teacher", code));
}

// The pen of the hostile student: a stroke across the pad at the pen's
// pace, each sent at a time it keeps, and how late each reached the
// teacher's box.
class Pen {
public:
    explicit Pen(Scene& s) : m_scene(s)
    {
        m_clock.start();
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { draw(); });
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    // Looks at what reached the teacher's box: its strokes in order, and
    // how late the newest of them and the oldest still on its way are.
    bool allArrived()
    {
        const auto& lines = m_scene.view.lines;
        for (; m_seen < lines.size() && m_seen < m_sentAt.size(); ++m_seen) {
            const QLineF& l = lines[m_seen].full;
            EXPECT_EQ(drawMessage(MessageId::Draw, int(l.x1()), int(l.y1()), int(l.x2()), int(l.y2())),
                      strokeAcross(int(m_seen)))
                << m_seen;
            m_late = std::max(m_late, m_clock.elapsed() - m_sentAt[m_seen]);
        }
        if (m_seen < m_sentAt.size())
            m_late = std::max(m_late, m_clock.elapsed() - m_sentAt[m_seen]);
        return m_seen == m_sentAt.size();
    }
    qint64 latestMs() const { return m_late; }
    std::size_t strokes() const { return m_sentAt.size(); }

private:
    void draw()
    {
        allArrived();
        const qint64 due = m_clock.elapsed() * kPenStrokesPerSecond / 1000;
        QByteArray strokes;
        while (qint64(m_sentAt.size()) < due) {
            strokes += strokeAcross(int(m_sentAt.size()));
            m_sentAt.push_back(m_clock.elapsed());
        }
        if (!strokes.isEmpty())
            m_scene.hostile->send(strokes);
    }

    Scene& m_scene;
    QElapsedTimer m_clock;
    QTimer m_tick;
    std::vector<qint64> m_sentAt;
    std::size_t m_seen = 0;
    qint64 m_late = 0;
};

// Whether a classmate has heard the whole of a line (as the hostile student
// sent it), looking only at what came since the last look: a full class
// pokes the waits thousands of times a second, and its received bytes grow
// to megabytes.
class Hears {
public:
    explicit Hears(const Student& classmate) : m_classmate(classmate) {}
    bool whole(const QByteArray& line)
    {
        const QByteArray& bytes = m_classmate.received;
        if (m_at < 0) {
            m_at = bytes.indexOf(line.left(64), m_from);
            if (m_at < 0) {
                m_from = std::max<qsizetype>(0, bytes.size() - 64);
                return false;
            }
        }
        if (bytes.size() < m_at + line.size())
            return false;
        EXPECT_EQ(QByteArrayView(bytes).sliced(m_at, line.size()), line);
        m_from = m_at + line.size();
        m_at = -1;
        return true;
    }

private:
    const Student& m_classmate;
    qsizetype m_from = 0;
    qsizetype m_at = -1;
};

// The class beside the three of every row, so that it is full: students
// on plain sockets who join and then read and drop what they are sent on a
// thread of their own, so that they cost the server's thread only what it
// sends them.
class FullClass {
public:
    explicit FullClass(quint16 port)
    {
        for (int i = 0; i < kPlaces - 3; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const QByteArray nick = nickMessage(crowdName(i));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0
                || ::send(fd, nick.constData(), std::size_t(nick.size()), MSG_NOSIGNAL) != nick.size())
                ADD_FAILURE() << "no connection";
            m_fds.push_back({fd, POLLIN, 0});
        }
        m_thread = std::thread([this] {
            char buffer[64 * 1024];
            while (!m_stop)
                if (::poll(m_fds.data(), m_fds.size(), 50) > 0)
                    for (pollfd& p : m_fds)
                        if ((p.revents & POLLIN) != 0)
                            ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        });
    }
    FullClass(const FullClass&) = delete;
    FullClass& operator=(const FullClass&) = delete;
    ~FullClass()
    {
        m_stop = true;
        m_thread.join();
        for (const pollfd& p : m_fds)
            ::close(p.fd);
    }

private:
    std::vector<pollfd> m_fds;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

const Row kRows[] = {
    {"a drawing flood: strokes across the pad and between the far corners, in one write",
     {},
     true,
     [](Scene& s) {
         QByteArray flood;
         for (int i = 0; i < kDrawFlood; i += 2)
             flood += drawMessage(MessageId::Draw, -32768, i % 4 ? -32768 : 32767, 32767, 32767) + strokeAcross(i);
         floodWithDrawing(s, flood, [&s] { return s.view.lines.size() == std::size_t(kDrawFlood / 2); });
     },
     [](const Scene&, const Student& c) { expectNoDrawing(c); },
     [](Scene& s) {
         // Every stroke across the pad is painted, none that reaches the far corners.
         ASSERT_EQ(s.view.lines.size(), std::size_t(kDrawFlood / 2));
         for (std::size_t i = 0; i < s.view.lines.size(); ++i)
             EXPECT_EQ(drawMessage(MessageId::Draw, int(s.view.lines[i].full.x1()), int(s.view.lines[i].full.y1()),
                                   int(s.view.lines[i].full.x2()), int(s.view.lines[i].full.y2())),
                       strokeAcross(int(2 * i)))
                 << i;
     }},

    {"pen changes: widths and colours, in one write",
     {},
     true,
     [](Scene& s) {
         QByteArray flood;
         for (int i = 0; i < kDrawFlood - 1; i += 2)
             flood += build(MessageId::Width, QString::number(1 + i % kMaxPenWidth))
                      + build(MessageId::Color, QString::number(i * 4099 % 0x1000000));
         // One stroke at the end shows the pen the changes left.
         flood += strokeAcross(1);
         floodWithDrawing(s, flood, [&s] { return !s.view.lines.empty(); });
     },
     [](const Scene&, const Student& c) { expectNoDrawing(c); },
     [](Scene& s) {
         ASSERT_EQ(s.view.lines.size(), 1u);
         const int last = kDrawFlood - 2;
         EXPECT_EQ(s.view.lines[0].fullPen, (chat::server::Pen{1 + last % kMaxPenWidth, last * 4099 % 0x1000000}));
     }},

    {"a rename flood: a thousand renames in one write",
     {},
     true,
     [](Scene& s) {
         QByteArray flood;
         for (int i = 0; i < 1000; ++i)
             flood += renameMessage(QStringLiteral("R%1").arg(i));
         sendRenames(s, flood, 1000, QStringLiteral("R"));
     },
     [](const Scene&, const Student& c) { expectRenamesHeard(c, QStringLiteral("R")); },
     [](Scene& s) { expectRenamesKept(s, QStringLiteral("R")); }},

    {"renames between posts: a new name after every board post",
     // Both bounds count per connection: a new name starts neither afresh.
     {},
     true,
     [](Scene& s) {
         QByteArray script;
         for (int i = 0; i < 20; ++i)
             script += build(MessageId::MsgBoardHeading, postText(i)) + build(MessageId::MsgBoardMessage, u"m")
                       + renameMessage(QStringLiteral("P%1").arg(i));
         sendRenames(s, script, 20, QStringLiteral("P"));
         // The last rename came after the last post: every post's answer is
         // in, and past the pace the writer is told once a minute.
         EXPECT_EQ(countOf(s.hostile->received,
                           QStringLiteral("At most %1 board posts").arg(kMaxBoardPostsPerMinute).toUtf8()),
                   1);
     },
     [](const Scene&, const Student& c) {
         expectRenamesHeard(c, QStringLiteral("P"));
         EXPECT_EQ(countOf(c.received, "Post"), 0);
     },
     [](Scene& s) {
         expectRenamesKept(s, QStringLiteral("P"));
         EXPECT_EQ(s.store().subjects().size(), std::size_t(kMaxBoardPostsPerMinute));
     }},

    {"replies to subjects that are not on the board",
     {},
     true,
     [](Scene& s) {
         ASSERT_TRUE(s.board().postSubject(postText(0), QStringLiteral("m")));
         // A reply an older server stored under no subject.
         platform::Database::open(s.boardPath(), nullptr)
             ->run("INSERT INTO reply (subjectid, heading, message, \"date\") VALUES (99, 'old', 'orphan', '')");
         s.board().reload();
         const qint64 id = s.store().subjects().front().id;
         for (const qint64 missing : {id + 1, qint64(0), -id, qint64(99)})
             s.hostile->send(valtSubjectMessage(QString::number(missing), u"\x02Re.:", u"x"));
         ASSERT_TRUE(waitUntil([&] { return countOf(s.hostile->received, "not on the board") == 4; }));
     },
     [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "\x01msgarray"), 0); },
     [](Scene& s) {
         ASSERT_EQ(s.store().replies().size(), 1u); // the older server's only
         // A classmate asking for the board gets the subject alone.
         const auto [subjects, replies] = askForBoard(s, *s.classmates[0]);
         EXPECT_EQ(subjects.size(), 1u);
         EXPECT_TRUE(replies.empty());
     },
     // Each refusal is a sentence saying why, four times the size of the
     // one-letter reply it answers; nothing reaches the classmates.
     4.0},

    {"board requests in a loop",
     {},
     true,
     [](Scene& s) {
         for (int i = 0; i < 20; ++i)
             s.board().postSubject(postText(i), QStringLiteral("m"));
         // A thousand requests in one write, then one more each time
         // something arrives, while the board's clock moves on four
         // intervals: five boards go out.
         const QByteArray request = build(MessageId::MsgBoardFyll);
         QObject::connect(&s.hostile->socket, &QTcpSocket::readyRead, s.hostile.get(),
                          [&s, request] { s.hostile->send(request); });
         s.hostile->send(request.repeated(1000));
         for (int i = 1; i <= 5; ++i) {
             ASSERT_TRUE(waitUntil([&] { return countOf(s.hostile->received, "\x01msgarray2") == i; }));
             if (i < 5)
                 s.now += kInterval;
         }
         // A round trip: nothing more was on its way.
         s.hostile->send(build(MessageId::Relist));
         ASSERT_TRUE(waitUntil([&] { return s.hostile->received.contains("\x11user;"); }));
         EXPECT_EQ(countOf(s.hostile->received, "\x01msgarray1"), 5);
     },
     [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "\x01msgarray"), 0); },
     [](Scene& s) { EXPECT_EQ(s.store().subjects().size(), 20u); }},

    {"posts to a board at its bound",
     {},
     true,
     [](Scene& s) {
         {
             auto writer = platform::Database::open(s.boardPath(), nullptr);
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
         s.board().reload();
         for (int i = 0; i < kMaxBoardPostsPerMinute; ++i)
             s.hostile->send(build(MessageId::MsgBoardHeading, code::wordItem(QStringLiteral("Flood %1").arg(i)))
                             + build(MessageId::MsgBoardMessage, u"f"));
         ASSERT_TRUE(waitUntil([&] { return s.store().subjects().back().heading == code::wordItem(u"Flood 5"); }));
         ASSERT_TRUE(s.board().postSubject(code::wordItem(u"Teacher"), QStringLiteral("t")));
     },
     [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "Flood"), 0); },
     [](Scene& s) {
         const auto subjects = s.store().subjects();
         // Every other post needed room: four subjects moved with their
         // replies, the seven posts are on the board.
         EXPECT_EQ(subjects.size() + s.store().replies().size(), std::size_t(kMaxBoardRows - 1));
         EXPECT_EQ(subjects.back().heading, code::wordItem(u"Teacher"));
         EXPECT_EQ(subjects[subjects.size() - 7].heading, code::wordItem(u"Flood 0"));
         EXPECT_EQ(subjects.front().heading, postText(4));
         QStringList moved;
         {
             auto db = platform::Database::open(s.boardPath(), nullptr);
             QSqlQuery q = db->run("SELECT heading FROM archive WHERE replyid IS NULL ORDER BY ID");
             while (q.next())
                 moved << q.value(0).toString();
         }
         EXPECT_EQ(moved, QStringList({postText(0), postText(1), postText(2), postText(3)}));
         // A classmate gets the newest part, the posts just made last.
         const auto sent = askForBoard(s, *s.classmates[1]).first;
         ASSERT_FALSE(sent.empty());
         EXPECT_EQ(sent.back().heading, code::wordItem(u"Teacher"));
         EXPECT_EQ(sent.front().heading, postText(4));
     }},

    {"a chat flood next to two students that read at a modest rate",
     // 0.96 MB of chat at once, within the read-ahead: its copies to the
     // class are some eleven bursts, which the server relays no faster than
     // the budget lets it, so the classmates' queues stay within the output
     // bound, set at one burst. The budget is 32 times the shipped one and
     // its burst a quarter of the shipped one, so the row ends in seconds and
     // the flood is still many bursts; the classmates read at the budget, as
     // with the shipped figures.
     [](ChatServerOptions& o) {
         o.relayBurstBytes = kRelayBurstBytes / 4;
         o.outputLimit = o.relayBurstBytes;
         o.relayBytesPerSecond = 32 * kRelayBytesPerSecond;
     },
     true,
     [](Scene& s) {
         QByteArray flood;
         for (int i = 0; i < kFloodLines; ++i)
             flood += floodLine(nameOf(-1), i);
         QElapsedTimer clock;
         clock.start();
         bool held = false;
         s.hostile->send(flood);
         ASSERT_TRUE(waitUntil(
             [&] {
                 held = held || s.server->isHeld(0);
                 return s.view.pane(Pane::Chat).count(QStringLiteral("Mallory :")) == kFloodLines;
             },
             kLongWaitMs));
         // The server took the flood in no faster than the budget lets it:
         // each line reached the two classmates and the teacher's pane, and
         // only the last may have been read in debt.
         EXPECT_TRUE(held);
         const qint64 copies = 3;
         const qint64 paid = qint64(flood.size()) * (kFloodLines - 1) / kFloodLines * copies;
         EXPECT_GE(clock.elapsed(), (paid - s.options.relayBurstBytes) * 1000 / s.options.relayBytesPerSecond);
         const QByteArray last = floodLine(nameOf(-1), kFloodLines - 1);
         ASSERT_TRUE(waitUntil([&] { return s.classmatesGot(last); }, kLongWaitMs));
     },
     [](const Scene&, const Student& c) { expectWholeLinesInOrder(c, nameOf(-1), kFloodLines); },
     [](Scene& s) {
         // The teacher's pane holds every line whole, in order.
         QString lines;
         for (int i = 0; i < kFloodLines; ++i)
             lines += spokenBy(nameOf(-1), floodText(i)) + QStringLiteral("\r\n");
         EXPECT_TRUE(s.view.pane(Pane::Chat).contains(lines));
     }},

    {"a peer that never reads, beside a classmate chatting at the budget",
     // The output bound at one burst and the budget sixteen times the
     // shipped one, so the row ends in seconds; the classmates read at the
     // budget, as with the shipped figures.
     [](ChatServerOptions& o) {
         o.outputLimit = kRelayBurstBytes;
         o.relayBytesPerSecond = 16 * kRelayBytesPerSecond;
     },
     false,
     [](Scene& s) {
         QElapsedTimer clock;
         clock.start();
         Student& chatter = *s.classmates[0];
         for (int i = 0; s.server->dispatcher().isJoined(0) && i < 200; ++i) {
             const QByteArray line = floodLine(nameOf(0), i);
             chatter.send(line);
             ASSERT_TRUE(waitUntil([&] { return holdsWhole(s.classmates[1]->received, line); }, kLongWaitMs)) << i;
         }
         ASSERT_FALSE(s.server->dispatcher().isJoined(0));
         // The output bound ends it; only a machine so slow that the row
         // outlasts the time TCP gives a peer that takes nothing may see TCP
         // end it first.
         const qsizetype dropped = ServerLog::matching({"Dropped", "127.0.0.1", "unread"}).size();
         const qsizetype timedOut = ServerLog::matching({"broke", "127.0.0.1", "timed out"}).size();
         EXPECT_EQ(dropped + timedOut, 1);
         if (timedOut > 0) {
             EXPECT_GE(clock.elapsed() / 1000, kPeerTimeoutS - 5);
         }
     },
     [](const Scene&, const Student& c) {
         // The class hears that the place is empty, and the chatter's lines
         // whole and in order.
         EXPECT_TRUE(holdsWhole(c.received, userEntryMessage(u"Teacher") + userEntryMessage(u"")
                                                + userEntryMessage(u"C0") + userEntryMessage(u"C1")));
         const QByteArray fromC0 = QByteArrayLiteral("\x01"
                                                     "chat;C0 :");
         expectWholeLinesInOrder(c, nameOf(0), countOf(c.received, fromC0));
     },
     [](Scene& s) { EXPECT_EQ(s.server->users().entry(1), QString()); }},

    // ---- Reconnecting buys nothing

    {.name = "reconnecting between bursts of posts: six posts, closed, connect again",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             for (int burst = 0; burst < kBursts; ++burst) {
                 if (burst > 0) {
                     ASSERT_NO_FATAL_FAILURE(hostileComesBack(s));
                 }
                 s.hostile->send(postMessages(burst * 10, kMaxBoardPostsPerMinute));
                 ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
                 if (burst + 1 < kBursts) {
                     ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
                 }
             }
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             EXPECT_EQ(countOf(c.received, "Post"), 0);
             EXPECT_EQ(countOf(c.received, joinMessage(nameOf(-1))), kBursts - 1);
         },
     .stored =
         [](Scene& s) {
             // One connection's posts of a minute, whatever the connections.
             const auto subjects = s.store().subjects();
             ASSERT_EQ(subjects.size(), std::size_t(kMaxBoardPostsPerMinute));
             EXPECT_EQ(subjects.back().heading, postText(kMaxBoardPostsPerMinute - 1));
             // The writer is told of the pace once, the teacher once.
             EXPECT_EQ(countOf(s.hostileHeard(), "At most 6 board posts"), 1);
             EXPECT_EQ(s.testView.notes.size(), 1);
             EXPECT_EQ(s.view.pane(Pane::Chat).count(QStringLiteral("Mallory has joined")), kBursts);
         }},

    {.name = "a board request on each new connection",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             for (int i = 0; i < 20; ++i)
                 s.board().postSubject(postText(i), QStringLiteral("m"));
             // Within one interval of the board's clock: the first
             // connection is sent the board, the others' requests wait for
             // the interval and go with them.
             for (int c = 0; c < kBursts; ++c) {
                 if (c > 0) {
                     ASSERT_NO_FATAL_FAILURE(hostileComesBack(s));
                 }
                 s.hostile->send(build(MessageId::MsgBoardFyll));
                 ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
                 if (c + 1 < kBursts) {
                     ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
                 }
             }
             EXPECT_EQ(countOf(s.hostileHeard(), "\x01msgarray2"), 1);
             // The connection that stays is sent the next board when the
             // interval ends, as one that stayed all along would be.
             s.now += kInterval;
             ASSERT_TRUE(waitUntil([&] { return countOf(s.hostileHeard(), "\x01msgarray2") == 2; }));
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
             EXPECT_EQ(countOf(s.hostileHeard(), "\x01msgarray1"), 2);
         },
     .othersReceive = [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "\x01msgarray"), 0); },
     .stored = [](Scene& s) { EXPECT_EQ(s.store().subjects().size(), 20u); },
     // Two boards of 20 subjects for six connections' requests: without the
     // ledger, six.
     .outPerByteIn = 12.0,
     // Each join and departure sends the list to the class.
     .classmatesPerByteIn = 8.0},

    {.name = "refused posts in one write: 1,200 replies that name no subject",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QSignalSpy teacherTold(&s.board(), &BoardService::postRefused);
             QByteArray flood;
             for (int i = 0; i < 1200; ++i)
                 flood += valtSubjectMessage(QStringLiteral("x%1").arg(i), u"\x02Re.:", u"r");
             s.hostile->send(flood);
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
             // The status note once: it is shown for each signal.
             EXPECT_EQ(teacherTold.count(), 1);
         },
     .othersReceive = [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "not stored"), 0); },
     .stored =
         [](Scene& s) {
             EXPECT_TRUE(s.store().replies().empty());
             // The writer hears why for each post the pace allows, then
             // once that it posts too often; the teacher's chat pane gets
             // one line (the window shows each note there).
             EXPECT_EQ(countOf(s.hostileHeard(), "names no subject"), kMaxBoardPostsPerMinute);
             EXPECT_EQ(countOf(s.hostileHeard(), "At most 6 board posts"), 1);
             EXPECT_EQ(s.testView.notes.size(), 1);
         },
     .outPerByteIn = 0.05},

    {.name = "joining again and again under its own name: each join goes on with what the name spent",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QSignalSpy paced(s.server.get(), &ChatServer::connectionsPaced);
             ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
             for (int i = 0; i < kLoopConnections; ++i) {
                 auto st = std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)));
                 st->send(nickMessage(nameOf(-1)));
                 // Joining again under one's own name is no rename: every
                 // join goes through.
                 ASSERT_TRUE(waitUntil([&] { return holdsWhole(st->received, joinMessage(nameOf(-1))); })) << i;
                 goAway(s, st);
                 ASSERT_TRUE(waitUntil([&] { return !s.server->isConnected(0); }));
             }
             EXPECT_EQ(paced.count(), 0);
             EXPECT_TRUE(ServerLog::matching({"Refused"}).isEmpty());
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             EXPECT_EQ(countOf(c.received, joinMessage(nameOf(-1))), kLoopConnections);
         },
     .stored =
         [](Scene& s) {
             EXPECT_EQ(s.view.pane(Pane::Chat).count(QStringLiteral("Mallory has joined")), 1 + kLoopConnections);
         },
     // Each join and departure sends the list to the class, paid from the
     // relay budget that the name carries from join to join.
     .outPerByteIn = 20.0,
     .classmatesPerByteIn = 16.0,
     .turnedAway = true},

    {.name = "a connect-and-drop loop beside classmates joining and joining again",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QSignalSpy paced(s.server.get(), &ChatServer::connectionsPaced);
             int newcomers = 0;
             // Far past the address's pace of connections that do not join:
             // a classmate comes every twenty, and one who dropped joins
             // again under her own name.
             for (int i = 0; i < kDropLoop; ++i) {
                 QTcpSocket drop;
                 drop.connectToHost(QHostAddress::LocalHost, s.port());
                 ASSERT_TRUE(drop.waitForConnected(3000));
                 drop.abort();
                 if (i % 20 == 10) {
                     ASSERT_NO_FATAL_FAILURE(joinsAtOnce(s, crowdName(newcomers++)));
                 }
                 if (i % 20 == 15 && newcomers > 0) {
                     ASSERT_NO_FATAL_FAILURE(firstDropsOut(s));
                     ASSERT_NO_FATAL_FAILURE(joinsAtOnce(s, crowdName(0)));
                     firstCameBack(s);
                 }
             }
             // The loop's connections are all gone again.
             ASSERT_TRUE(waitUntil([&] { return s.server->studentCount() == 3 + int(s.crowd.size()); }, kLongWaitMs));
             EXPECT_EQ(paced.count(), 0);
             EXPECT_TRUE(ServerLog::matching({"Refused"}).isEmpty());
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             EXPECT_EQ(countOf(c.received, joinMessage(crowdName(0))), kDropLoop / 20 + 1);
             EXPECT_EQ(countOf(c.received, joinMessage(crowdName(1))), 1);
         },
     .stored = [](Scene&) {},
     // The class hears the comings and goings; the loop itself sent nothing.
     .outPerByteIn = 200.0,
     .classmatesPerByteIn = 60.0},

    {.name = "200 connections that never send, beside a classmate joining once a second",
     // Each of them is closed at the join deadline if it has not given way
     // before: the shipped 30 s cut to the 5 s in which those past their
     // address's pace are closed, so the row ends in seconds and all of them
     // are closed at once, far past what may wait to close.
     .options = [](ChatServerOptions& o) { o.joinDeadlineMs = kPacedJoinMs; },
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QSignalSpy full(s.server.get(), &ChatServer::classFull);
             QSignalSpy paced(s.server.get(), &ChatServer::connectionsPaced);
             std::vector<std::unique_ptr<QTcpSocket>> silent;
             const auto closed = [&silent] {
                 return std::ranges::count_if(
                     silent, [](const auto& q) { return q->state() == QAbstractSocket::UnconnectedState; });
             };
             for (int i = 0; i < kSilent; ++i) {
                 auto& q = silent.emplace_back(std::make_unique<QTcpSocket>());
                 QObject::connect(q.get(), &QTcpSocket::disconnected, [] { chattest::Probe::instance().poke(); });
                 q->connectToHost(QHostAddress::LocalHost, s.port());
             }
             // A classmate joins at once, while they are being taken in,
             // and again every second, until after they are closed.
             QTimer second;
             QObject::connect(&second, &QTimer::timeout, [] { chattest::Probe::instance().poke(); });
             second.start(1000);
             QElapsedTimer clock;
             clock.start();
             for (int i = 0; i < kJoinsBesideSilent; ++i) {
                 ASSERT_TRUE(waitUntil([&] { return clock.elapsed() >= 1000 * i; }, kLongWaitMs));
                 ASSERT_NO_FATAL_FAILURE(joinsAtOnce(s, crowdName(i)));
             }
             ASSERT_TRUE(waitUntil([&] { return closed() == kSilent; }, kLongWaitMs)) << closed();
             // Every one of them read why it was closed: it waited longest
             // while more waited, its address opened too many that did not
             // join, or it did not join in time. None was told the class is
             // full: it never was.
             const QByteArray reasons[] = {"yours had waited longest without a nickname",
                                           "Too many connections from your address",
                                           "No nickname came within 5 seconds"};
             int told[3] = {};
             for (const auto& q : silent) {
                 const QByteArray heard = q->readAll();
                 ASSERT_TRUE(heard.startsWith("\x01"
                                              "chat;Teacher :"))
                     << heard.constData();
                 EXPECT_EQ(countOf(heard, "\x01"), 1);
                 for (int r = 0; r < 3; ++r)
                     told[r] += heard.contains(reasons[r]) ? 1 : 0;
             }
             std::printf("[ gave way %d, past the pace %d, no nickname in time %d ]\n", told[0], told[1], told[2]);
             EXPECT_EQ(told[0] + told[1] + told[2], kSilent);
             EXPECT_GT(told[0], 0);
             EXPECT_GT(told[1], 0);
             EXPECT_EQ(full.count(), 0);
             EXPECT_EQ(paced.count(), 1); // the teacher hears once a minute
             EXPECT_EQ(s.server->waitingCount(), 0);
             EXPECT_EQ(s.server->studentCount(), 3 + kJoinsBesideSilent);
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             for (int i = 0; i < kJoinsBesideSilent; ++i)
                 EXPECT_EQ(countOf(c.received, joinMessage(crowdName(i))), 1) << i;
             EXPECT_EQ(countOf(c.received, "The class is full"), 0);
         },
     .stored = [](Scene& s) { EXPECT_TRUE(s.testView.notes.isEmpty()); },
     // Each join sends the list to the class; the silent connections sent
     // nothing and were told one line each (not counted here).
     .outPerByteIn = 200.0,
     .classmatesPerByteIn = 60.0},

    {.name = "a join-and-leave loop under new names, posting and asking for the board each time",
     // A pace of 8 new names so that the row ends in seconds; the shipped
     // pace (a class) scales it.
     .options = [](ChatServerOptions& o) { o.newNameBurst = o.newNamesPerMinute = kSmallNamePace; },
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QElapsedTimer clock;
             clock.start();
             ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
             // A classmate who arrived before the script.
             ASSERT_NO_FATAL_FAILURE(joinsAtOnce(s, crowdName(0)));
             s.crowd.front()->send(postMessages(kHers, 2));
             int boards = 0;
             for (int i = 0; i < kNameLoop; ++i) {
                 const QString name = QStringLiteral("X%1").arg(i);
                 auto st = std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)));
                 st->send(nickMessage(name) + postMessages(100 * i, kMaxBoardPostsPerMinute)
                          + build(MessageId::MsgBoardFyll));
                 ASSERT_TRUE(waitUntil([&] { return holdsWhole(st->received, joinMessage(name)); })) << i;
                 ASSERT_NO_FATAL_FAILURE(roundTrip(*st));
                 boards += countOf(st->received, "\x01msgarray2");
                 goAway(s, st);
                 if (i == kNameLoop / 2) {
                     // Past the pace: a newcomer still joins and chats, and
                     // the classmate who drops joins again under her name.
                     ASSERT_NO_FATAL_FAILURE(joinsAtOnce(s, crowdName(1)));
                     s.crowd.back()->send(chatMessage(crowdName(1), u"made it"));
                     ASSERT_TRUE(waitUntil([&] {
                         return s.classmatesGot(build(MessageId::ChatToStudents, spokenBy(crowdName(1), u"made it")));
                     }));
                     ASSERT_NO_FATAL_FAILURE(firstDropsOut(s));
                     ASSERT_NO_FATAL_FAILURE(joinsAtOnce(s, crowdName(0)));
                     firstCameBack(s);
                 }
             }
             // Its new names started afresh as far as the pace let them (the
             // class's three and S0 came first), and then all went on with
             // one: a minute's posts and one board each, and no more.
             const int fresh = kSmallNamePace - 4 + int(double(clock.elapsed()) * kSmallNamePace / 60000.0) + 1;
             const auto countPosts = [&s](bool hers) {
                 return int(std::ranges::count_if(
                     s.store().subjects(), [hers](const auto& subject) { return isHers(subject.heading) == hers; }));
             };
             const int stored = countPosts(false);
             EXPECT_GE(stored, (kSmallNamePace - 4 + 1) * kMaxBoardPostsPerMinute);
             EXPECT_LE(stored, (fresh + 1) * kMaxBoardPostsPerMinute);
             EXPECT_GE(boards, kSmallNamePace - 4 + 1);
             EXPECT_LE(boards, fresh + 1);
             // S0 went on with what she had spent: four posts left.
             s.crowd.front()->send(postMessages(kHers + 10, kMaxBoardPostsPerMinute));
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.crowd.front()));
             EXPECT_EQ(countPosts(true), kMaxBoardPostsPerMinute);
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             EXPECT_EQ(countOf(c.received, "Post"), 0);
             EXPECT_EQ(countOf(c.received, joinMessage(crowdName(0))), 2);
         },
     .stored = [](Scene&) {},
     // Every join and departure sends the list to the class; each new name
     // within the pace is sent a board.
     .outPerByteIn = 20.0,
     .classmatesPerByteIn = 8.0,
     // S0 holds the place the script left, which is not turned away.
     .turnedAway = false},

    {.name = "a drawing flood that hangs up: gone at once, nothing more painted",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             const auto [flood, strokes] = strokesOf(kWithinTheReadAhead);
             s.hostile->send(flood);
             ASSERT_TRUE(waitUntil([&] { return s.server->isHeld(0); }, kLongWaitMs));
             QElapsedTimer clock;
             clock.start();
             s.hostile->socket.abort();
             ASSERT_TRUE(waitUntil([&] { return !s.server->dispatcher().isJoined(0); }, kLongWaitMs));
             std::printf("[ gone %lld ms after hanging up ]\n", static_cast<long long>(clock.elapsed()));
             const std::size_t painted = s.view.lines.size();
             // What it sent past its budget was dropped, not worked through;
             // it was not closed for what it left unread.
             EXPECT_LT(painted, std::size_t(strokes / 10));
             EXPECT_TRUE(ServerLog::matching({"waited unread"}).isEmpty());
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.classmates[1]));
             EXPECT_EQ(s.view.lines.size(), painted);
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             expectNoDrawing(c);
             EXPECT_TRUE(holdsWhole(c.received, userEntryMessage(u"Teacher") + userEntryMessage(u"")
                                                    + userEntryMessage(u"C0") + userEntryMessage(u"C1")));
         },
     .stored = [](Scene& s) { EXPECT_EQ(s.server->users().entry(1), QString()); },
     .turnedAway = true},

    {.name = "a drawing flood far past the read-ahead from a program that then exits: told why, gone at once",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             const auto [flood, strokes] = strokesOf(kFarPastTheReadAhead);
             ASSERT_NO_FATAL_FAILURE(writesAndExits(s, flood));
             // It could write no more than the buffers, the read-ahead and
             // what the closing connection dropped took.
             EXPECT_LT(s.plain->written(), flood.size());
             EXPECT_TRUE(s.plain->received().contains("waited unread, far more than a class needs"));
             EXPECT_EQ(ServerLog::matching({"Dropped", "127.0.0.1", "waited unread"}).size(), 1);
             ASSERT_NO_FATAL_FAILURE(expectStrokesDropped(s, strokes));
         },
     .othersReceive = heardItLeaveAndNoDrawing,
     .stored = placeFreed,
     .turnedAway = true},

    {.name = "a drawing flood within the read-ahead, then the farewell and closed, from a program that then exits: "
             "the farewell heard, the strokes past the budget dropped",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             const auto [flood, strokes] = strokesOf(kWithinTheReadAhead);
             ASSERT_NO_FATAL_FAILURE(writesAndExits(s, flood + goodbye()));
             ASSERT_NO_FATAL_FAILURE(expectStrokesDropped(s, strokes));
             expectFarewellHeard(s);
         },
     .othersReceive = heardItLeaveAndNoDrawing,
     .stored = placeFreed,
     .turnedAway = true},

    {.name = "a chat flood within the read-ahead from a program that then exits: the lines past the budget dropped",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QByteArray flood;
             for (int i = 0; i < kFloodLines; ++i)
                 flood += floodLine(nameOf(-1), i);
             ASSERT_NO_FATAL_FAILURE(writesAndExits(s, flood + build(MessageId::Closed)));
             // The lines within the relay budget went to the class (its
             // burst holds some six); the rest did not wait for it.
             const int heard = s.view.pane(Pane::Chat).count(spokenBy(nameOf(-1), QString()));
             EXPECT_GE(heard, 1);
             EXPECT_LT(heard, kFloodLines / 2);
         },
     .othersReceive =
         [](const Scene& s, const Student& c) {
             expectWholeLinesInOrder(c, nameOf(-1), s.view.pane(Pane::Chat).count(spokenBy(nameOf(-1), QString())));
             expectPlaceEmptied(c);
         },
     .stored = placeFreed,
     .turnedAway = true},

    {.name =
         "drawing within the budget, then the farewell and closed, from a program that exits while not held: all of "
         "it handled",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             const int strokes = kDrawBurstPieces - 100;
             QByteArray drawing;
             for (int i = 0; i < strokes; ++i)
                 drawing += strokeAcross(i);
             ASSERT_NO_FATAL_FAILURE(writesAndExits(s, drawing + goodbye()));
             EXPECT_EQ(s.view.lines.size(), std::size_t(strokes));
             expectFarewellHeard(s);
         },
     .othersReceive = heardItLeaveAndNoDrawing,
     .stored = placeFreed,
     // Its join and its leaving send the list to the class.
     .outPerByteIn = 20.0,
     .classmatesPerByteIn = 8.0,
     .turnedAway = true},

    {.name = "an honest student's farewell and closed, then its program exits at once",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             ASSERT_NO_FATAL_FAILURE(writesAndExits(s, goodbye()));
             expectFarewellHeard(s);
         },
     .othersReceive = [](const Scene&, const Student& c) { expectPlaceEmptied(c); },
     .stored = placeFreed,
     .outPerByteIn = 20.0,
     .classmatesPerByteIn = 16.0,
     .turnedAway = true},

    {.name = "a class of 54 behind one router drops and joins again ten times",
     // The class beside the three of every row.
     .options = [](ChatServerOptions& o) { o.maxStudents = kPlaces + 3; },
     .hostileReads = true,
     .act =
         [](Scene& s) {
             QElapsedTimer clock;
             clock.start();
             for (int round = 0; round <= kRejoins; ++round) {
                 for (int i = 0; i < kPlaces; ++i)
                     s.crowd
                         .emplace_back(std::make_unique<Student>(
                             s.port(), qint64(kEager * double(s.options.relayBytesPerSecond))))
                         ->send(nickMessage(crowdName(i)));
                 for (int i = 0; i < kPlaces; ++i) {
                     const Student& st = *s.crowd[std::size_t(i)];
                     ASSERT_TRUE(
                         waitUntil([&] { return holdsWhole(st.received, joinMessage(crowdName(i))); }, kLongWaitMs))
                         << round << " " << i;
                 }
                 if (round == kRejoins)
                     break;
                 for (auto& st : s.crowd)
                     goAway(s, st);
                 s.crowd.clear();
                 ASSERT_TRUE(waitUntil([&] { return s.server->studentCount() == 3; }, kLongWaitMs));
             }
             EXPECT_LT(clock.elapsed(), 60 * 1000);
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             for (int i = 0; i < kPlaces; ++i)
                 EXPECT_EQ(countOf(c.received, joinMessage(crowdName(i))), kRejoins + 1) << i;
         },
     .stored =
         [](Scene& s) {
             EXPECT_TRUE(s.testView.notes.isEmpty());
             EXPECT_TRUE(ServerLog::matching({"Refused"}).isEmpty());
         },
     // Each of 57 who join or leave sends the list to the 57: what a class
     // costs, eleven times. A classmate hears each join as the whole list
     // and a line, each leaving as the list entry by entry: some 70 bytes a
     // byte in when every list reaches her, as on a busy machine, where the
     // class comes and goes slowly enough for her to take them all; fewer
     // reach her on a fast one.
     .outPerByteIn = 500.0,
     .classmatesPerByteIn = 80.0},

    {.name = "a full class whose programs restart together, three times: taken in before their hang-ups are handled, "
             "every join goes through and every farewell is heard first",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             ASSERT_NO_FATAL_FAILURE(crowdJoins(s, kRestartingClass));
             for (int round = 0; round < kRestarts; ++round) {
                 // No event runs from the first farewell to the last
                 // nickname (this thread runs the server), so the new
                 // connections are queued before any hang-up is handled.
                 for (int i = 0; i < kRestartingClass; ++i)
                     goAway(s, s.crowd[std::size_t(i)],
                            chatMessage(crowdName(i), kFarewell) + build(MessageId::Closed));
                 s.crowd.clear();
                 ASSERT_NO_FATAL_FAILURE(crowdJoins(s, kRestartingClass)) << round;
             }
             // Each one whose join waited for a hang-up is read on once she
             // is in: her line reaches the class.
             for (int i = 0; i < kRestartingClass; ++i)
                 s.crowd[std::size_t(i)]->send(chatMessage(crowdName(i), kBackAgain));
             const auto allHeard = [&] {
                 for (int i = 0; i < kRestartingClass; ++i)
                     if (!holdsWhole(s.classmates[0]->received,
                                     build(MessageId::ChatToStudents, spokenBy(crowdName(i), kBackAgain))))
                         return false;
                 return true;
             };
             ASSERT_TRUE(waitUntil(allHeard, kLongWaitMs));
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             for (int i = 0; i < kRestartingClass; ++i) {
                 EXPECT_EQ(countOf(c.received, build(MessageId::ChatToStudents, spokenBy(crowdName(i), kBackAgain))), 1)
                     << i;
                 const auto joins = positionsOf(c.received, joinMessage(crowdName(i)));
                 const auto farewells = positionsOf(c.received, farewellOf(crowdName(i)));
                 ASSERT_EQ(joins.size(), std::size_t(kRestarts + 1)) << i;
                 ASSERT_EQ(farewells.size(), std::size_t(kRestarts)) << i;
                 // Each farewell came before she joined again.
                 for (int r = 0; r < kRestarts; ++r)
                     EXPECT_LT(farewells[std::size_t(r)], joins[std::size_t(r) + 1]) << i << " " << r;
             }
             EXPECT_EQ(countOf(c.received, "The class is full"), 0);
         },
     .stored =
         [](Scene& s) {
             EXPECT_EQ(s.view.pane(Pane::Chat).count(spokenBy(crowdName(0), kFarewell)), kRestarts);
             EXPECT_TRUE(s.testView.notes.isEmpty());
             EXPECT_TRUE(ServerLog::matching({"Refused"}).isEmpty());
         },
     // Each of 54 who join or leave sends the list to the 54: what a class
     // costs, four times.
     .outPerByteIn = 500.0,
     .classmatesPerByteIn = 60.0},

    {.name = "a join and a refresh beside a board at its bound: her next line is heard at once, and the requests "
             "that come before the board's budget allows are answered once, when it does",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             fillBoardToItsBound(s);
             ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
             s.hostile = std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)));
             s.hostile->send(clientJoin(nameOf(-1)));
             ASSERT_TRUE(waitUntil([&] { return s.server->dispatcher().nickOf(0) == nameOf(-1); }));
             ASSERT_NO_FATAL_FAILURE(lineHeardAtOnce(s, *s.hostile, nameOf(-1), QStringLiteral("first line")));
             ASSERT_NO_FATAL_FAILURE(lineHeardAtOnce(s, *s.hostile, nameOf(-1), QStringLiteral("second line")));
             // The board has come whole before the answer to a request
             // sent after it.
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
             ASSERT_EQ(countOf(s.hostile->received, "\x01msgarray2"), 1);
             const qint64 board = boardBytesIn(s.hostile->received);
             EXPECT_GT(board, 1900 * 1000);
             // "Refresh Message Board" and a line, three times: the board's
             // budget is spent, the line goes at once.
             for (int i = 0; i < 3; ++i) {
                 s.now += kInterval;
                 s.hostile->send(build(MessageId::MsgBoardFyll));
                 ASSERT_NO_FATAL_FAILURE(
                     lineHeardAtOnce(s, *s.hostile, nameOf(-1), QStringLiteral("after refresh %1").arg(i)));
             }
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
             EXPECT_EQ(countOf(s.hostile->received, "\x01msgarray2"), 1);
             // Once the budget is back at empty, the requests are answered
             // with one board.
             s.now += (board - kBoardBurstBytes) * 1000 / kBoardBytesPerSecond + 1000;
             ASSERT_TRUE(waitUntil([&] { return countOf(s.hostile->received, "\x01msgarray2") == 2; }, kLongWaitMs));
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
             EXPECT_EQ(countOf(s.hostile->received, "\x01msgarray1"), 2);
             EXPECT_EQ(countOf(s.hostile->received, "Your line waits"), 0);
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             EXPECT_EQ(countOf(c.received, "\x01msgarray"), 0);
             EXPECT_EQ(countOf(c.received, "after refresh"), 3);
         },
     .stored = [](Scene& s) { EXPECT_EQ(s.store().subjects().size(), std::size_t(kMaxBoardRows / 2)); },
     // Two boards of some 2 MB for a few requests.
     .outPerByteIn = 50000.0},

    {.name = "a full class whose programs restart together beside a board at its bound: every goodbye line and "
             "farewell is heard, and every first line once back at once",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             fillBoardToItsBound(s);
             const auto joinAsTheClientDoes = [&s] {
                 for (int i = 0; i < kRestartingClass; ++i)
                     s.crowd
                         .emplace_back(std::make_unique<Student>(
                             s.port(), qint64(kEager * double(s.options.relayBytesPerSecond))))
                         ->send(clientJoin(crowdName(i)));
                 for (int i = 0; i < kRestartingClass; ++i) {
                     const Student& st = *s.crowd[std::size_t(i)];
                     ASSERT_TRUE(
                         waitUntil([&] { return holdsWhole(st.received, joinMessage(crowdName(i))); }, kLongWaitMs))
                         << i;
                     ASSERT_TRUE(st.isConnected()) << i;
                 }
             };
             ASSERT_NO_FATAL_FAILURE(joinAsTheClientDoes());
             // Mallory stays, and is being sent the board as the class
             // restarts.
             s.hostile->send(build(MessageId::MsgBoardFyll));
             for (int round = 0; round < kRestarts; ++round) {
                 for (int i = 0; i < kRestartingClass; ++i)
                     goAway(s, s.crowd[std::size_t(i)],
                            chatMessage(crowdName(i), QStringLiteral("goodbye %1").arg(round))
                                + chatMessage(crowdName(i), kFarewell) + build(MessageId::Closed));
                 s.crowd.clear();
                 ASSERT_NO_FATAL_FAILURE(joinAsTheClientDoes()) << round;
             }
             // C1, who reads at the relay budget, has caught up with the
             // lists of the restart; then each says her first line.
             ASSERT_TRUE(waitUntil(
                 [&] {
                     return countOf(s.classmates[1]->received, joinMessage(crowdName(kRestartingClass - 1)))
                            == kRestarts + 1;
                 },
                 kLongWaitMs));
             QElapsedTimer clock;
             clock.start();
             for (int i = 0; i < kRestartingClass; ++i)
                 s.crowd[std::size_t(i)]->send(chatMessage(crowdName(i), kBackAgain));
             const auto allHeard = [&] {
                 for (int i = 0; i < kRestartingClass; ++i)
                     if (!holdsWhole(s.classmates[1]->received,
                                     build(MessageId::ChatToStudents, spokenBy(crowdName(i), kBackAgain))))
                         return false;
                 return true;
             };
             ASSERT_TRUE(waitUntil(allHeard, kLongWaitMs));
             std::printf("[ the class's first lines once back were heard within %lld ms ]\n",
                         static_cast<long long>(clock.elapsed()));
             EXPECT_LE(clock.elapsed(), kAtOnceMs);
             for (const auto& st : s.crowd)
                 EXPECT_FALSE(st->received.contains("Your line waits"));
             ASSERT_TRUE(waitUntil(
                 [&] {
                     return holdsWhole(
                         s.hostile->received,
                         build(MessageId::ChatToStudents, spokenBy(crowdName(kRestartingClass - 1), kBackAgain)));
                 },
                 kLongWaitMs));
             EXPECT_EQ(countOf(s.hostile->received, "\x01msgarray2"), 1);
             SCOPED_TRACE("Mallory, sent the board");
             heardEveryGoodbyeAndFarewell(s.hostile->received);
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             heardEveryGoodbyeAndFarewell(c.received);
             EXPECT_EQ(countOf(c.received, "\x01msgarray"), 0);
         },
     .stored =
         [](Scene& s) {
             EXPECT_EQ(s.view.pane(Pane::Chat).count(spokenBy(crowdName(0), kFarewell)), kRestarts);
             EXPECT_TRUE(ServerLog::matching({"Refused"}).isEmpty());
             EXPECT_TRUE(ServerLog::matching({"Dropped"}).isEmpty());
         },
     // Each of 54 who join or leave sends the list to the 54, and each join
     // is sent the board.
     .outPerByteIn = 5000.0,
     .classmatesPerByteIn = 60.0},

    {.name = "a board at its bound asked for in a loop, on one connection and under names of one address across "
             "reconnects and renames: the board bytes of a minute stay within the board budget, her lines go at once",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             fillBoardToItsBound(s);
             // One connection: ten requests every second of the board's
             // clock for a minute, a line every ten seconds.
             qint64 board = 0;
             for (int second = 0; second < 60; ++second) {
                 s.hostile->send(build(MessageId::MsgBoardFyll).repeated(10));
                 if (second % 10 == 0) {
                     ASSERT_NO_FATAL_FAILURE(
                         lineHeardAtOnce(s, *s.hostile, nameOf(-1), QStringLiteral("looping %1").arg(second)));
                 }
                 ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
                 if (second == 0)
                     board = boardBytesIn(s.hostile->received);
                 s.now += 1000;
             }
             ASSERT_GT(board, 1900 * 1000);
             ASSERT_NO_FATAL_FAILURE(roundTrip(*s.hostile));
             const qint64 looped = boardBytesIn(s.hostile->received);
             std::printf("[ one connection asking in a loop: %lld board bytes in the minute, at most %lld ]\n",
                         static_cast<long long>(looped), static_cast<long long>(boardBytesAMinute(board)));
             EXPECT_LE(looped, boardBytesAMinute(board));
             EXPECT_GE(looped, 2 * board); // answered as the budget allows

             // Three names of the address, each joining as the program's
             // client does, asking again and leaving, twelve times in the
             // next minute; every other time a rename before it leaves, so
             // it comes back under the name it left with.
             constexpr int kNames = 3;
             std::vector<QString> names;
             std::vector<qint64> bytes(kNames, 0);
             for (int i = 0; i < kNames; ++i)
                 names.push_back(crowdName(i));
             for (int cycle = 0; cycle < 12; ++cycle) {
                 for (int i = 0; i < kNames; ++i) {
                     auto st =
                         std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)));
                     st->send(clientJoin(names[std::size_t(i)]) + build(MessageId::MsgBoardFyll).repeated(5));
                     ASSERT_TRUE(waitUntil([&] { return holdsWhole(st->received, joinMessage(names[std::size_t(i)])); },
                                           kLongWaitMs))
                         << cycle << " " << i;
                     if (cycle % 2 == 0) {
                         const QString renamed = crowdName(i) + (cycle % 4 == 0 ? QStringLiteral("r") : QString());
                         st->send(renameMessage(renamed));
                         ASSERT_TRUE(
                             waitUntil([&] { return s.server->users().entries().contains(renamed); }, kLongWaitMs));
                         names[std::size_t(i)] = renamed;
                     }
                     // The board's clock stands still within a cycle: what
                     // waits for its budget is not answered before she
                     // leaves, and all she was sent has come with the
                     // answer to her address request.
                     ASSERT_NO_FATAL_FAILURE(roundTrip(*st));
                     bytes[std::size_t(i)] += boardBytesIn(st->received);
                     goAway(s, st);
                     ASSERT_TRUE(waitUntil([&] { return !s.server->users().entries().contains(names[std::size_t(i)]); },
                                           kLongWaitMs));
                 }
                 s.now += 5000;
             }
             qint64 all = 0;
             for (int i = 0; i < kNames; ++i) {
                 std::printf("[ %s, reconnecting: %lld board bytes in the minute, at most %lld ]\n",
                             qUtf8Printable(crowdName(i)), static_cast<long long>(bytes[std::size_t(i)]),
                             static_cast<long long>(boardBytesAMinute(board)));
                 EXPECT_LE(bytes[std::size_t(i)], boardBytesAMinute(board)) << i;
                 EXPECT_GE(bytes[std::size_t(i)], board) << i;
                 all += bytes[std::size_t(i)];
             }
             EXPECT_LE(all, kNames * boardBytesAMinute(board));
         },
     .othersReceive = [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "\x01msgarray"), 0); },
     .stored = [](Scene& s) { EXPECT_EQ(s.store().subjects().size(), std::size_t(kMaxBoardRows / 2)); },
     // Boards of some 2 MB for a few hundred requests, within the budget.
     .outPerByteIn = 50000.0,
     .classmatesPerByteIn = 60.0},

    {.name = "a connect flood that resets its connections at a full class, beside a classmate joining at her first "
             "try once a place frees: nothing on the console",
     // The three of every row are the class: the flood meets a full class
     // until the hostile student leaves.
     .options = [](ChatServerOptions& o) { o.maxStudents = 3; },
     .hostileReads = true,
     .act =
         [](Scene& s) {
             std::atomic<bool> stop = false;
             std::atomic<int> connects = 0;
             std::vector<std::thread> script;
             for (int t = 0; t < 2; ++t)
                 script.emplace_back(connectAndReset, s.port(), std::cref(stop), std::ref(connects));
             QTimer tick;
             QObject::connect(&tick, &QTimer::timeout, [] { chattest::Probe::instance().poke(); });
             tick.start(50);
             QElapsedTimer clock;
             clock.start();
             EXPECT_TRUE(waitUntil([&] { return clock.elapsed() >= kJoinIntoFloodMs; }, kLongWaitMs));
             ASSERT_NO_FATAL_FAILURE(hostileLeaves(s));
             // One connection, which joins, told nothing but the class.
             auto& st = s.crowd.emplace_back(
                 std::make_unique<Student>(s.port(), qint64(kEager * double(s.options.relayBytesPerSecond)), false));
             st->send(nickMessage(crowdName(0)));
             EXPECT_TRUE(waitUntil([&] { return holdsWhole(st->received, joinMessage(crowdName(0))); }, kLongWaitMs));
             const qint64 joinedAt = clock.elapsed();
             EXPECT_TRUE(waitUntil([&] { return clock.elapsed() >= kFloodMs; }, kLongWaitMs));
             stop = true;
             for (std::thread& t : script)
                 t.join();
             std::printf("[ %d connections reset in %lld ms; the classmate joined %lld ms into the flood ]\n",
                         connects.load(), static_cast<long long>(clock.elapsed()), static_cast<long long>(joinedAt));
             EXPECT_FALSE(st->received.contains("\x01"
                                                "chat;Teacher :"));
             EXPECT_TRUE(st->isConnected());
             // What the script left is gone: the classmates and S0 remain.
             ASSERT_TRUE(waitUntil([&] { return s.server->studentCount() == 3 && s.server->waitingCount() == 0; },
                                   kLongWaitMs));
             const QStringList console = ServerLog::console();
             EXPECT_TRUE(console.filter(QStringLiteral("device not open")).isEmpty());
             // No line for each connection: the first line of each kind met,
             // which says the rest are counted. Which kinds the flood meets
             // is the machine's pace: its connections refused at a full
             // class, gone before they were read, or, where one still waits
             // when the classmate joins, closed to give her its place.
             QStringList kinds;
             for (const QString& line : console) {
                 EXPECT_TRUE(line.endsWith(QStringLiteral("more are counted and written once a minute")))
                     << line.toStdString();
                 kinds << line.section(u':', 0, 0);
             }
             kinds.removeDuplicates();
             EXPECT_EQ(kinds.size(), console.size()) << console.mid(0, 5).join(u'\n').toStdString();
             EXPECT_LE(console.size(), 3);
         },
     .othersReceive = [](const Scene&,
                         const Student& c) { EXPECT_EQ(countOf(c.received, joinMessage(crowdName(0))), 1); },
     .stored = [](Scene&) {},
     // The script sends nothing; the class hears one leave and one join.
     .outPerByteIn = 200.0,
     .classmatesPerByteIn = 60.0,
     // S0 holds the place the hostile student left.
     .turnedAway = false},

    {.name = "a class behind one router joins at once, drops and joins again",
     .options = {},
     .hostileReads = true,
     .act =
         [](Scene& s) {
             // Each joins and asks for the board, as the program's client
             // does, and is sent it once the board's interval allows.
             const auto joinAll = [&s] {
                 for (int i = 0; i < kCrowd; ++i)
                     s.crowd
                         .emplace_back(std::make_unique<Student>(
                             s.port(), qint64(kEager * double(s.options.relayBytesPerSecond))))
                         ->send(nickMessage(crowdName(i)) + build(MessageId::MsgBoardFyll));
                 ASSERT_TRUE(waitUntil([&] { return s.server->studentCount() == kCrowd + 3; }, kLongWaitMs));
                 for (int i = 0; i < kCrowd; ++i)
                     ASSERT_TRUE(waitUntil([&] { return s.server->dispatcher().nickOf(i + 3) != QString(); }));
                 s.now += kInterval;
                 for (const auto& st : s.crowd)
                     ASSERT_TRUE(waitUntil([&] { return st->received.contains("\x01msgarray2"); }, kLongWaitMs));
             };
             const auto postAll = [&s](int first, int count) {
                 for (int i = 0; i < kCrowd; ++i)
                     s.crowd[std::size_t(i)]->send(postMessages(1000 * i + first, count));
                 const std::size_t expected = std::size_t(kCrowd) * std::size_t(first + count);
                 ASSERT_TRUE(waitUntil([&] { return s.store().subjects().size() == expected; }, kLongWaitMs));
             };
             ASSERT_NO_FATAL_FAILURE(joinAll());
             ASSERT_NO_FATAL_FAILURE(postAll(0, 2));
             // A network blip: all drop, and all come back at once.
             for (auto& st : s.crowd)
                 goAway(s, st);
             s.crowd.clear();
             ASSERT_TRUE(waitUntil([&] { return s.server->studentCount() == 3; }));
             ASSERT_NO_FATAL_FAILURE(joinAll());
             // Each goes on with what it had spent: the rest of a minute's posts.
             ASSERT_NO_FATAL_FAILURE(postAll(2, kMaxBoardPostsPerMinute - 2));
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             for (int i = 0; i < kCrowd; ++i)
                 EXPECT_EQ(countOf(c.received, joinMessage(crowdName(i))), 2) << i;
             EXPECT_EQ(countOf(c.received, "Post"), 0);
         },
     .stored =
         [](Scene& s) {
             EXPECT_EQ(s.store().subjects().size(), std::size_t(kCrowd * kMaxBoardPostsPerMinute));
             EXPECT_TRUE(s.testView.notes.isEmpty());
             EXPECT_TRUE(ServerLog::matching({"Refused"}).isEmpty());
         },
     // A class that joins is sent the list, each joiner the board: what a
     // class costs, not what one student can make the server send.
     .outPerByteIn = 40.0,
     .classmatesPerByteIn = 8.0},

    // ---- every message costs

    {.name = "an honest pen with five long lines pasted in a full class: never cut off, her strokes never wait for "
             "her lines",
     .options = [](ChatServerOptions& o) { o.relayBytesPerSecond *= kFaster; },
     .hostileReads = true,
     .act =
         [](Scene& s) {
             const FullClass full(s.port());
             ASSERT_TRUE(waitUntil(
                 [&] {
                     return s.server->users().entries().count(QString()) == 0
                            && s.server->users().entries().size() == kPlaces + 1;
                 },
                 kLongWaitMs));
             for (const auto& c : s.classmates)
                 c->received.clear();
             Pen pen(s);
             bool waited = false;
             QElapsedTimer clock;
             clock.start();
             for (int i = 0; i < kPastedLines; ++i) {
                 ASSERT_TRUE(waitUntil(
                     [&] {
                         pen.allArrived();
                         waited = waited || s.server->isHeld(0);
                         return clock.elapsed() >= qint64(i) * kPasteEveryMs;
                     },
                     kLongWaitMs));
                 s.hostile->send(pastedLine(i));
                 if (i < kTeacherLines)
                     s.server->sendToConnected(teacherMultiChatLine(i));
             }
             // Each of her lines reaches the class in turn, her pen going on.
             std::vector<Hears> hears;
             std::vector<int> heard(s.classmates.size(), 0);
             for (const auto& c : s.classmates)
                 hears.emplace_back(*c);
             ASSERT_TRUE(waitUntil(
                 [&] {
                     pen.allArrived();
                     waited = waited || s.server->isHeld(0);
                     bool all = true;
                     for (std::size_t c = 0; c < hears.size(); ++c) {
                         while (heard[c] < kPastedLines && hears[c].whole(pastedLine(heard[c])))
                             ++heard[c];
                         all = all && heard[c] == kPastedLines;
                     }
                     return all;
                 },
                 kLongWaitMs));
             pen.stop();
             ASSERT_TRUE(waitUntil([&] { return pen.allArrived(); }, kLongWaitMs));
             std::printf("[ %zu strokes, the latest %lld ms after it was drawn; lines heard after %lld ms ]\n",
                         pen.strokes(), static_cast<long long>(pen.latestMs()),
                         static_cast<long long>(clock.elapsed()));
             EXPECT_LE(pen.latestMs(), kStrokeLateMs);
             EXPECT_TRUE(s.hostile->isConnected());
             // She is told why a line waits long, once for each wait (a
             // busy machine may paste them late enough not to wait long).
             EXPECT_LE(countOf(s.hostile->received, "Your line waits"), kPastedLines - 1);
             EXPECT_TRUE(waited);
             EXPECT_FALSE(s.hostile->received.contains("waited unread"));
         },
     .othersReceive =
         [](const Scene&, const Student& c) {
             QList<QByteArray> lines;
             for (const Message& m : c.messages())
                 if (m.word
                         == "\x01"
                            "chat"
                     && m.argument.startsWith("Mallory :"))
                     lines << m.text + "\r\n";
             ASSERT_EQ(lines.size(), kPastedLines);
             for (int i = 0; i < kPastedLines; ++i)
                 EXPECT_EQ(lines[i], pastedLine(i)) << i;
             expectNoDrawing(c);
         },
     .stored =
         [](Scene& s) { EXPECT_EQ(s.view.pane(Pane::Chat).count(spokenBy(nameOf(-1), QString())), kPastedLines); },
     // Each line goes to the 53 others and the teacher's pane, and the
     // teacher's lines to everyone; her strokes go nowhere, and a busy
     // machine draws fewer of them.
     .outPerByteIn = 100.0,
     .classmatesPerByteIn = 5.0},

    streamRow("a joined script streaming Ip: held, then told and closed", ipMessage(u"10.0.0.1")),
    streamRow("a joined script streaming a word the server does not know: held, then told and closed",
              "\x01xyzzy;12345\r"),
    streamRow("a joined script streaming look-ups in the register: held, then told and closed",
              build(MessageId::StudentId, u"12345")),
    streamRow("a joined script pasting long lines without end: its lines wait, then it is told and closed",
              floodLine(nameOf(-1), 0)),

    {.name = "scripts that never join streaming chat lines: not read past their first, told and closed at the join "
             "deadline",
     .options = [](ChatServerOptions& o) { o.joinDeadlineMs = kShortJoinMs; },
     .hostileReads = true,
     .act =
         [](Scene& s) {
             for (int i = 0; i < kScripts; ++i) {
                 auto& script = s.scripts.emplace_back(std::make_unique<PlainStudent>(s.port()));
                 script->writeAndClose(streamOf(chatMessage(u"Nobody", u"a line before any nickname")));
             }
             // Each is held after its first line, in a place beside the class
             // (looked at every 10 ms: a hold tells no one), until its join
             // deadline, which on a busy machine may close the first before
             // the last is held.
             QTimer look;
             QObject::connect(&look, &QTimer::timeout, [] { chattest::Probe::instance().poke(); });
             look.start(10);
             std::vector<bool> held(kScripts, false);
             ASSERT_TRUE(waitUntil(
                 [&] {
                     for (int i = 0; i < kScripts; ++i)
                         held[std::size_t(i)] = held[std::size_t(i)] || s.server->isHeld(3 + i);
                     return std::ranges::all_of(held, [](bool h) { return h; });
                 },
                 kLongWaitMs));
             ASSERT_NO_FATAL_FAILURE(classmateLineCrossesAtOnce(s, QStringLiteral("while they stream")));
             for (auto& script : s.scripts) {
                 ASSERT_TRUE(waitUntil([&] { return script->closed(); }, kLongWaitMs));
                 script->finish();
                 EXPECT_TRUE(script->received().contains("No nickname came within 4 seconds"));
                 s.goneSent += script->written();
                 s.goneReceived += script->received().size();
             }
             EXPECT_EQ(s.server->studentCount(), 3);
         },
     .othersReceive = [](const Scene&, const Student& c) { EXPECT_EQ(countOf(c.received, "Nobody"), 0); },
     .stored = [](Scene& s) { EXPECT_FALSE(s.view.pane(Pane::Chat).contains(QStringLiteral("Nobody"))); }},
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class HostileStudents : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        const Row& row = GetParam();
        Scene& s = m_scene;
        ASSERT_TRUE(s.dir.isValid());
        s.options.address = QHostAddress::LocalHost;
        s.options.port = 0;
        if (row.options)
            row.options(s.options);
        s.server = std::make_unique<ChatServer>(s.view, "Teacher", s.options);
        QString error;
        s.classroom = Classroom::open(QDir(s.dir.path()), *s.server, s.testView, &error);
        ASSERT_TRUE(s.classroom) << error.toStdString();
        s.view.classroom = s.classroom.get();
        const auto poke = [] { chattest::Probe::instance().poke(); };
        QObject::connect(s.server.get(), &ChatServer::studentGone, poke);
        QObject::connect(&s.board(), &BoardService::boardChanged, poke);
        QObject::connect(&s.board(), &BoardService::postRefused, poke);
        s.board().setClock([&s] { return s.now; });
        s.board().setBoardInterval(kInterval);
        s.server->pressServerButton();
        ASSERT_TRUE(s.server->isListening());

        // The hostile student holds socket 0, the classmates the next ones.
        join(s.hostile, row.hostileReads ? kEager : 0, -1);
        for (int i = 0; i < kClassmates; ++i)
            join(s.classmates.emplace_back(), kModest, i);
        // Everyone who reads has heard the last join, and forgets it.
        const QByteArray lastJoin = joinMessage(nameOf(1));
        ASSERT_TRUE(waitUntil([&] {
            return s.classmatesGot(lastJoin) && (!row.hostileReads || holdsWhole(s.hostile->received, lastJoin));
        }));
        for (Student* student : students()) {
            student->received.clear();
            student->sent = 0;
        }
    }

    void join(std::unique_ptr<Student>& student, double budgets, int place)
    {
        const int socket = place + 1;
        student =
            std::make_unique<Student>(m_scene.port(), qint64(budgets * double(m_scene.options.relayBytesPerSecond)));
        student->send(nickMessage(nameOf(place)));
        ASSERT_TRUE(waitUntil([&] { return m_scene.server->dispatcher().nickOf(socket) == nameOf(place); }));
    }

    std::vector<Student*> students() const
    {
        std::vector<Student*> all;
        if (m_scene.hostile)
            all.push_back(m_scene.hostile.get());
        for (const auto* group : {&m_scene.classmates, &m_scene.crowd})
            for (const auto& c : *group)
                all.push_back(c.get());
        return all;
    }

    // Bytes the server sent per byte the students sent while the row acted.
    void reportBytes(const Row& row)
    {
        qint64 in = m_scene.goneSent;
        qint64 out = m_scene.goneReceived;
        for (Student* student : students()) {
            in += student->sent;
            out += student->received.size();
        }
        qint64 toClassmates = 0;
        for (const auto& c : m_scene.classmates)
            toClassmates += c->received.size();
        ASSERT_GT(in, 0);
        const double perByte = double(out) / double(in);
        RecordProperty("bytes_out_per_byte_in", QString::number(perByte, 'f', 2).toStdString());
        std::printf("[ bytes out per byte in: %.2f (%lld out, %lld in; %.2f per byte in to the classmates) ]\n",
                    perByte, static_cast<long long>(out), static_cast<long long>(in),
                    double(toClassmates) / double(in));
        EXPECT_LE(perByte, row.outPerByteIn);
        // Whatever a student is answered, the classmates get at most a relay.
        EXPECT_LE(double(toClassmates) / double(in), row.classmatesPerByteIn);
    }

    Scene m_scene;
};

TEST_P(HostileStudents, TheOthersKeepTheirPlaceAndHearOnlyWhatTheBoundsAllow)
{
    const Row& row = GetParam();
    Scene& s = m_scene;
    ASSERT_NO_FATAL_FAILURE(row.act(s));
    reportBytes(row);

    // The class goes on: the teacher's line reaches the classmates, and a
    // line from C1 reaches C0 (who may have chatted at its budget). Whatever
    // the row made arrives before them.
    const QByteArray teacher = build(MessageId::ChatToStudents, spokenBy(u"Teacher", u"still here"));
    s.server->sendToConnected(teacher);
    const QByteArray fromC1 = chatMessage(nameOf(1), u"still here");
    s.classmates[1]->send(fromC1);
    EXPECT_TRUE(waitUntil([&] { return s.classmatesGot(teacher) && holdsWhole(s.classmates[0]->received, fromC1); },
                          kLongWaitMs));
    for (int i = 0; i < kClassmates; ++i) {
        SCOPED_TRACE(nameOf(i).toStdString());
        const Student& classmate = *s.classmates[std::size_t(i)];
        EXPECT_TRUE(classmate.isConnected());
        EXPECT_TRUE(s.server->dispatcher().isJoined(i + 1));
        row.othersReceive(s, classmate);
    }
    // A student who reads is never dropped for what it sends; one who never
    // reads is, at the output bound.
    EXPECT_EQ(s.server->dispatcher().isJoined(0), row.hostileReads && !row.turnedAway);
    row.stored(s);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileStudents, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c && *c != ':'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
