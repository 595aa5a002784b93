// Hostile students over loopback with the real chat server and classroom:
// one table, each row a student doing what a modified client or a small
// script on the class network could, beside classmates who read at a modest
// rate. Each row checks what the others receive, that the readers stay, and
// what is stored, and reports the bytes the server sent per byte the student
// sent. A row is one entry of kRows.
#include "ClassroomTestSupport.h"

#include "chat/classroom/Classroom.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"
#include "chat/server/ChatServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace chat::classroom;
using namespace chat::protocol;
using chat::server::ChatServer;
using chat::server::ChatServerOptions;
using chat::server::Pane;
using chattest::ServerLog;
using chattest::waitUntil;

namespace {

constexpr int kLongWaitMs = 60 * 1000;

// A modest read rate: the relay budget, which the server guarantees a
// reader, well below what the program's own client reads.
constexpr double kModest = 1.0;
// Reads whatever comes.
constexpr double kEager = 64.0;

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
// window of a few kilobytes.
class Student : public QObject {
public:
    Student(quint16 port, qint64 bytesPerSecond) : m_rate(bytesPerSecond)
    {
        if (m_rate == 0) {
            connectWithSmallWindow(port);
            socket.setReadBufferSize(1);
        } else {
            // More than a loopback segment (64 KiB), so what it reads opens
            // the TCP window again at once.
            socket.setReadBufferSize(128 * 1024);
            socket.connectToHost(QHostAddress::LocalHost, port);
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

// The classroom of one row: the teacher's server and classroom, the
// classmates, and the hostile student (socket 0, "Mallory").
struct Scene {
    ChatServerOptions options;
    QTemporaryDir dir;
    ServerLog log;
    chattest::RecordingView view;
    classroomtest::RecordingTestView testView;
    std::unique_ptr<ChatServer> server;
    std::unique_ptr<Classroom> classroom;
    std::unique_ptr<Student> hostile;
    std::vector<std::unique_ptr<Student>> classmates;

    quint16 port() const { return server->serverPort(); }
    // The classmates that read.
    std::vector<Student*> readers() const
    {
        std::vector<Student*> r;
        for (const auto& c : classmates)
            if (c->reads())
                r.push_back(c.get());
        return r;
    }
    // Every reader has received the whole message.
    bool readersGot(const QByteArray& message) const
    {
        for (Student* r : readers())
            if (!holdsWhole(r->received, message))
                return false;
        return true;
    }
};

struct Row {
    const char* name;
    // The shipped figures, changed only where a row says why.
    std::function<void(ChatServerOptions&)> options;
    // The hostile student's read rate, then the classmates', in relay
    // budgets a second (0: never reads).
    double hostileRate;
    std::vector<double> classmates;
    // What the hostile student does; returns when its effect has arrived.
    std::function<void(Scene&)> act;
    // What the others received, and what is stored.
    std::function<void(Scene&)> expect;
};

// A name per place: the hostile student is "Mallory", the classmates C0, C1...
QString nameOf(int classmate)
{
    return classmate < 0 ? QStringLiteral("Mallory") : QStringLiteral("C%1").arg(classmate);
}

// ---- rows

QByteArray renameMessage(const QString& name)
{
    return build(MessageId::ChNick, name);
}

// The notice of an accepted rename, as the class hears it.
QByteArray noticeOf(const QString& from, const QString& to)
{
    return chnickNoticeMessage(from, to);
}

void expectRenamesHeard(Scene& s, const QStringList& names, int refused)
{
    // The class hears each accepted rename, with the whole list after it.
    for (Student* r : s.readers()) {
        EXPECT_EQ(countOf(r->received, "\x01"
                                       "chnick;"),
                  names.size() - 1);
        for (qsizetype i = 1; i < names.size(); ++i)
            EXPECT_EQ(countOf(r->received, noticeOf(names[i - 1], names[i])), 1) << names[i].toStdString();
        EXPECT_FALSE(r->received.contains(build(MessageId::NoNick)));
    }
    // Only the renamer hears the refusals; the teacher one line for them all.
    EXPECT_EQ(countOf(s.hostile->received, build(MessageId::NoNick)), refused);
    const QString pane = s.view.pane(Pane::Chat);
    EXPECT_EQ(pane.count(QStringLiteral(" is now known as ")), names.size() - 1);
    EXPECT_EQ(pane.count(QStringLiteral("Nick Colission Detected.")), refused > 0 ? 1 : 0);
    // Stored: the last accepted name, bound to the same place.
    EXPECT_EQ(s.server->dispatcher().nickOf(0), names.back());
}

// The accepted names of a rename run: Mallory, then the first
// kMaxRenamesPerMinute of the names tried.
QStringList acceptedNames(const QString& stem)
{
    QStringList names{nameOf(-1)};
    for (int i = 0; i < kMaxRenamesPerMinute; ++i)
        names << stem + QString::number(i);
    return names;
}

// The hostile student writes bytes holding `tries` renames to stem + i:
// waits until it has heard every refusal, and the readers the last rename
// the bound lets through.
void sendRenames(Scene& s, const QByteArray& bytes, int tries, const QString& stem)
{
    s.hostile->send(bytes);
    ASSERT_TRUE(waitUntil(
        [&] { return countOf(s.hostile->received, build(MessageId::NoNick)) == tries - kMaxRenamesPerMinute; },
        kLongWaitMs));
    const QStringList names = acceptedNames(stem);
    const QByteArray last = noticeOf(names.at(names.size() - 2), names.last());
    ASSERT_TRUE(waitUntil([&] { return s.readersGot(last); }));
}

const QByteArray kFromC0 = QByteArrayLiteral("\x01"
                                             "chat;C0 :");

// A flood of chat lines, 60 KB each, numbered.
constexpr int kFloodLines = 120;
QByteArray floodLine(const QString& nick, int i)
{
    return chatMessage(nick, QStringLiteral("%1:").arg(i, 3, 10, QLatin1Char('0')) + QString(60 * 1000, u'z'));
}

// The flood's lines a reader got, in order, as the class hears them.
void expectWholeLinesInOrder(const Student& reader, const QString& nick, int lines)
{
    QList<QByteArray> got;
    for (const Message& m : reader.messages())
        if (m.word
                == "\x01"
                   "chat"
            && m.argument.startsWith((nick + QStringLiteral(" :")).toUtf8()))
            got << m.text;
    ASSERT_EQ(got.size(), lines);
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ(got[i] + "\r\n", floodLine(nick, i)) << i;
}

const Row kRows[] = {
    {"a rename flood: a thousand renames in one write",
     {},
     kEager,
     {kModest, kModest},
     [](Scene& s) {
         QByteArray flood;
         for (int i = 0; i < 1000; ++i)
             flood += renameMessage(QStringLiteral("R%1").arg(i));
         sendRenames(s, flood, 1000, QStringLiteral("R"));
     },
     [](Scene& s) { expectRenamesHeard(s, acceptedNames(QStringLiteral("R")), 1000 - kMaxRenamesPerMinute); }},

    {"renames between posts: a new name after every board post",
     {},
     kEager,
     {kModest, kModest},
     [](Scene& s) {
         // The posts' own bound across renames is the board's row.
         QByteArray script;
         for (int i = 0; i < 20; ++i)
             script += build(MessageId::MsgBoardHeading, code::wordItem(QStringLiteral("Post %1").arg(i)))
                       + build(MessageId::MsgBoardMessage, code::wordItem(u"spam"))
                       + renameMessage(QStringLiteral("P%1").arg(i));
         sendRenames(s, script, 20, QStringLiteral("P"));
     },
     [](Scene& s) { expectRenamesHeard(s, acceptedNames(QStringLiteral("P")), 20 - kMaxRenamesPerMinute); }},

    {"a chat flood next to two students that read at a modest rate",
     // 7 MB of chat at once, far more than the output bound and the
     // kernel's buffers hold: without the budget both readers are dropped.
     // The budget is 32 times the shipped one, so the row ends in seconds,
     // and the output bound at its burst; the readers read at the budget, as
     // with the shipped figures.
     [](ChatServerOptions& o) {
         o.outputLimit = kRelayBurstBytes;
         o.relayBytesPerSecond = 32 * kRelayBytesPerSecond;
     },
     kEager,
     {kModest, kModest},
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
         // each line reached the two readers and the teacher's pane, and only
         // the last may have been read in debt.
         EXPECT_TRUE(held);
         const qint64 copies = 3;
         const qint64 paid = qint64(flood.size()) * (kFloodLines - 1) / kFloodLines * copies;
         EXPECT_GE(clock.elapsed(), (paid - s.options.relayBurstBytes) * 1000 / s.options.relayBytesPerSecond);
         const QByteArray last = floodLine(nameOf(-1), kFloodLines - 1);
         ASSERT_TRUE(waitUntil([&] { return s.readersGot(last); }, kLongWaitMs));
     },
     [](Scene& s) {
         for (Student* r : s.readers())
             expectWholeLinesInOrder(*r, nameOf(-1), kFloodLines);
     }},

    {"a peer that never reads, beside a classmate chatting at the budget",
     // The output bound at one burst and the budget sixteen times the
     // shipped one, so the row ends in seconds; the readers read at the
     // budget, as with the shipped figures.
     [](ChatServerOptions& o) {
         o.outputLimit = kRelayBurstBytes;
         o.relayBytesPerSecond = 16 * kRelayBytesPerSecond;
     },
     0,
     {kModest, kModest},
     [](Scene& s) {
         Student& chatter = *s.classmates[0];
         for (int i = 0; s.server->dispatcher().isJoined(0) && i < 200; ++i) {
             const QByteArray line = floodLine(nameOf(0), i);
             chatter.send(line);
             ASSERT_TRUE(waitUntil([&] { return holdsWhole(s.classmates[1]->received, line); }, kLongWaitMs)) << i;
         }
         ASSERT_FALSE(s.server->dispatcher().isJoined(0));
     },
     [](Scene& s) {
         EXPECT_EQ(ServerLog::matching({"Dropped", "127.0.0.1", "unread"}).size(), 1);
         EXPECT_EQ(s.server->users().entry(1), QString());
         // The class hears that its place is empty.
         const QByteArray list =
             userEntryMessage(u"Teacher") + userEntryMessage(u"") + userEntryMessage(u"C0") + userEntryMessage(u"C1");
         EXPECT_TRUE(waitUntil([&] { return s.readersGot(list); }));
         expectWholeLinesInOrder(*s.classmates[1], nameOf(0), countOf(s.classmates[1]->received, kFromC0));
     }},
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
        ASSERT_TRUE(m_scene.dir.isValid());
        ChatServerOptions& options = m_scene.options;
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        if (row.options)
            row.options(options);
        m_scene.server = std::make_unique<ChatServer>(m_scene.view, "Teacher", options);
        QString error;
        m_scene.classroom = Classroom::open(QDir(m_scene.dir.path()), *m_scene.server, m_scene.testView, &error);
        ASSERT_TRUE(m_scene.classroom) << error.toStdString();
        QObject::connect(m_scene.server.get(), &ChatServer::studentGone, [] { chattest::Probe::instance().poke(); });
        m_scene.server->pressServerButton();
        ASSERT_TRUE(m_scene.server->isListening());

        // The hostile student holds socket 0, the classmates the next ones.
        join(m_scene.hostile, row.hostileRate, -1);
        for (std::size_t i = 0; i < row.classmates.size(); ++i)
            join(m_scene.classmates.emplace_back(), row.classmates[i], int(i));
        ASSERT_TRUE(waitUntil([&] { return m_scene.readersGot(joinMessage(nameOf(int(row.classmates.size()) - 1))); }));
        m_scene.hostile->received.clear();
        for (auto& c : m_scene.classmates)
            c->received.clear();
        m_scene.hostile->sent = 0;
    }

    void join(std::unique_ptr<Student>& student, double budgets, int place)
    {
        const int socket = place + 1;
        student =
            std::make_unique<Student>(m_scene.port(), qint64(budgets * double(m_scene.options.relayBytesPerSecond)));
        student->send(nickMessage(nameOf(place)));
        ASSERT_TRUE(waitUntil([&] { return m_scene.server->dispatcher().nickOf(socket) == nameOf(place); }));
    }

    Scene m_scene;
};

TEST_P(HostileStudents, TheOthersKeepTheirPlaceAndHearOnlyWhatTheBoundsAllow)
{
    const Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(row.act(m_scene));
    row.expect(m_scene);

    // Bytes the server sent to the class per byte the hostile student sent.
    qint64 out = m_scene.hostile->received.size();
    for (Student* r : m_scene.readers())
        out += r->received.size();
    if (m_scene.hostile->sent > 0) {
        const double perByte = double(out) / double(m_scene.hostile->sent);
        RecordProperty("bytes_out_per_byte_in", QString::number(perByte, 'f', 2).toStdString());
        std::printf("[ bytes out per byte in: %.2f (%lld out, %lld in) ]\n", perByte, static_cast<long long>(out),
                    static_cast<long long>(m_scene.hostile->sent));
        // Relaying a line to each reader is the most any message makes.
        EXPECT_LE(perByte, double(m_scene.readers().size()) + 0.5);
    }

    // The readers stay, and the class goes on: the teacher's line reaches them.
    for (Student* r : m_scene.readers())
        EXPECT_TRUE(r->isConnected());
    const QByteArray line = build(MessageId::ChatToStudents, spokenBy(u"Teacher", u"still here"));
    m_scene.server->sendToConnected(line);
    EXPECT_TRUE(waitUntil([&] { return m_scene.readersGot(line); }, kLongWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileStudents, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c && *c != ':'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
