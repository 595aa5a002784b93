// The chat server on loopback with several student clients.
#include "ChatTestSupport.h"

#include "chat/pacing/Budget.h"
#include "chat/pacing/HoldingBudget.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/Limits.h"
#include "chat/server/AddressLedger.h"
#include "chat/server/AnswerHandler.h"
#include "chat/server/BoardHandler.h"
#include "chat/server/ChatServer.h"
#include "chat/server/LoginHandler.h"
#include "chat/server/StudentConnection.h"
#include "chat/server/TeacherChat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace chat::server;
using namespace chat::protocol;
using namespace chat::pacing;
using chattest::Client;
using chattest::ServerLog;
using chattest::waitUntil;
using namespace Qt::StringLiterals;

namespace {

QByteArray b(const char* s)
{
    return QByteArray(s);
}

const QByteArray kNoNick = b("\x01nonick;\r");

int countOf(const QByteArray& haystack, const QByteArray& needle)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// "Nick" exactly as given, blanks and control characters included.
QByteArray rawNick(QStringView nick)
{
    return b("\x01Nick;") + nick.toUtf8() + b("\r");
}

bool closedByServer(Client& c)
{
    return waitUntil([&] { return c.socket.state() == QAbstractSocket::UnconnectedState; });
}

// The descriptors of this process's connected TCP sockets whose local port
// is port: the server's side of each student connection.
std::vector<int> acceptedSockets(quint16 port)
{
    std::vector<int> found;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0
            || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        quint16 localPort = 0;
        if (local.ss_family == AF_INET)
            localPort = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
        else if (local.ss_family == AF_INET6)
            localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
        if (localPort == port)
            found.push_back(fd);
    }
    return found;
}

int tcpOption(int fd, int level, int option)
{
    int value = -1;
    socklen_t len = sizeof value;
    return ::getsockopt(fd, level, option, &value, &len) == 0 ? value : -1;
}

const QString kA = QStringLiteral("\u963F"); // -27073

struct Classroom : LoginHandler, BoardHandler, AnswerHandler {
    QStringList seen;
    // The name each log-in and registration found on its connection, as
    // the register of students takes it.
    std::function<QString(int)> nickOf;
    QStringList logInNames;
    void studentId(int k, const QString& a) override { logIn(k, "studentid", a); }
    void newStudentId(int k, const QString& a) override { logIn(k, "newstudentid", a); }
    void logIn(int k, const QString& what, const QString& a)
    {
        if (nickOf)
            logInNames << what + ' ' + nickOf(k);
        note(k, what, a);
    }
    void heading(int k, const QString& a) override { note(k, "heading", a); }
    void message(int k, const QString& a) override { note(k, "message", a); }
    void reply(int k, const QString& a) override { note(k, "reply", a); }
    void fill(int k) override { note(k, "fill", {}); }
    void answer(int k, Kind kind, const QString& a) override { note(k, QString("answer%1").arg(int(kind)), a); }
    void note(int k, const QString& what, const QString& a)
    {
        seen << QString("%1 %2 %3").arg(k).arg(what, a);
        chattest::Probe::instance().poke();
    }
};

class ChatServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // A line of 3,000 characters spends the relay burst and puts its sender
    // two seconds in debt.
    void startWithASmallRelayBudget()
    {
        ChatServerOptions options;
        options.relayBurstBytes = 2000;
        options.relayBytesPerSecond = 2000;
        m_joined.clear();
        start(options);
    }

    void start(ChatServerOptions options = {})
    {
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        m_server = std::make_unique<ChatServer>(m_view, "Teacher", options);
        m_server->dispatcher().setLoginHandler(&m_classroom);
        m_server->dispatcher().setBoardHandler(&m_classroom);
        m_server->dispatcher().setAnswerHandler(&m_classroom);
        m_classroom.nickOf = [this](int k) { return m_server->users().entry(k + 1); };
        QObject::connect(m_server.get(), &ChatServer::studentAccepted, [] { chattest::Probe::instance().poke(); });
        QObject::connect(m_server.get(), &ChatServer::studentGone, [] { chattest::Probe::instance().poke(); });
        QObject::connect(m_server.get(), &ChatServer::connectionWaits, [] { chattest::Probe::instance().poke(); });
        m_server->pressServerButton();
        ASSERT_TRUE(m_server->isListening());
    }

    // A connected client that has joined under nick; its inbox is emptied
    // once the join line has come back, and every earlier student has seen
    // it too.
    std::unique_ptr<Client> join(const QString& nick)
    {
        auto c = std::make_unique<Client>(m_server->serverPort());
        c->send(nickMessage(nick));
        c->send(ipMessage(u"203.0.113.9"));
        c->send(build(MessageId::MsgBoardFyll));
        const QByteArray line = joinMessage(nick);
        EXPECT_TRUE(c->waitForText(line)) << nick.toStdString();
        for (auto* other : m_joined)
            EXPECT_TRUE(other->waitForText(line));
        c->take();
        for (auto* other : m_joined)
            other->take();
        m_joined.push_back(c.get());
        return c;
    }

    ServerLog m_log;
    chattest::RecordingView m_view;
    Classroom m_classroom;
    std::unique_ptr<ChatServer> m_server;
    std::vector<Client*> m_joined;
};

} // namespace

TEST_F(ChatServerTest, FirstStudentJoinsAndLearnsTheListInOrder)
{
    EXPECT_EQ(m_view.serverCaption, "Close connections");
    EXPECT_EQ(m_view.status, "Listening for Connections...");

    Client li(m_server->serverPort());
    li.send(nickMessage(u"Li"));
    li.send(ipMessage(u"203.0.113.9"));
    li.send(build(MessageId::MsgBoardFyll));
    ASSERT_TRUE(li.waitForText(joinMessage(u"Li")));
    EXPECT_EQ(li.received, b("nick;Teacher\r")
                               + b("\x01"
                                   "clearlist;\r")
                               + b("\x11user;Teacher\x03Li\x03\r")
                               + b("\x01"
                                   "chat;Li Has joined Brushtalk\r\n"));
    EXPECT_EQ(m_view.pane(Pane::Chat), "Li has joined Brushtalk.\r\n");
    EXPECT_EQ(m_view.status, "New Connection with 127.0.0.1...");
    EXPECT_EQ(m_view.userList, QStringList({"Teacher", "Li"}));
    EXPECT_EQ(m_view.names[0], "Li");
    EXPECT_EQ(m_view.padsCleared, 1);
    EXPECT_EQ(m_view.teacherNickRestored, 1);
    // The stored address is the connection's own, not the one it claimed.
    EXPECT_EQ(m_server->users().address(1), "127.0.0.1");
    ASSERT_TRUE(waitUntil([&] { return m_classroom.seen.contains("0 fill "); }));

    // A second student: a new socket, no lead-less "nick;" any more, and
    // both hear of the join.
    li.take();
    Client wang(m_server->serverPort());
    wang.send(nickMessage(u"Wang"));
    ASSERT_TRUE(wang.waitForText(joinMessage(u"Wang")));
    ASSERT_TRUE(li.waitForText(joinMessage(u"Wang")));
    EXPECT_EQ(wang.received, b("\x01"
                               "clearlist;\r")
                                 + b("\x11user;Teacher\x03Li\x03Wang\x03\r") + joinMessage(u"Wang"));
    EXPECT_EQ(li.received, wang.received);
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Li", "Wang"}));
}

TEST_F(ChatServerTest, NicknamesAreBoundToTheirConnection)
{
    auto li = join("Li");
    struct Case {
        const char* nick;
        const char* why;
    };
    const Case cases[] = {{"LI", "taken in another letter case"},
                          {"teacher", "the teacher's"},
                          {"a:b", "colon"},
                          {"a;b", "semicolon"},
                          {"a\x02"
                           "b",
                           "control"},
                          {"   ", "blank"},
                          {"Li Li Li Li Li Li Li Li Li Li Li Li Li Li Li", "too long"}};
    for (const Case& c : cases) {
        Client other(m_server->serverPort());
        // Nothing after the refused "Nick" is heard from that connection.
        other.send(b("\x01Nick;") + c.nick + b("\x01Ip;1.2.3.4") + chatMessage(u"X", u"hello")
                   + build(MessageId::Relist) + build(MessageId::StudentId, u"7"));
        ASSERT_TRUE(other.waitForText(kNoNick)) << c.why;
        // The refusal is written, then the server closes the connection.
        ASSERT_TRUE(closedByServer(other)) << c.why;
        // Why comes first, as a line from the teacher that the student's
        // window shows.
        EXPECT_TRUE(other.received.startsWith(b("\x01"
                                                "chat;Teacher :The nickname ")))
            << c.why;
        EXPECT_EQ(countOf(other.received, b(" was not accepted: ")), 1) << c.why;
        EXPECT_TRUE(other.received.endsWith(b(". Choose another one.\r\n") + kNoNick)) << c.why;
        ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == 1; }));
    }
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Li"}));
    EXPECT_TRUE(m_classroom.seen.filter("studentid").isEmpty());
    EXPECT_EQ(li->received, QByteArray());
    // The first is written at once, the rest counted.
    EXPECT_EQ(ServerLog::matching({"Refused the nickname", "127.0.0.1"}).size(), 1);
    EXPECT_EQ(m_server->log().total(PeerLog::Kind::NickRefused), std::size(cases));

    // A second "Nick" on a joined connection changes nothing.
    li->send(nickMessage(u"Zed"));
    li->send(build(MessageId::Relist));
    ASSERT_TRUE(li->waitForText(b("\x11user;")));
    EXPECT_EQ(li->take(), b("\x11user;Teacher\x03Li\x03\r"));
}

TEST_F(ChatServerTest, NicknamesThatCouldPassForAnotherAreRefused)
{
    std::vector<std::unique_ptr<Client>> students;
    for (const char16_t* nick : {u"Li Wang", u"Zo\u00EB", u"\u674E\u660E", u"Olga"})
        students.push_back(join(QString::fromUtf16(nick)));

    struct Case {
        const char16_t* nick;
        const char* why;
        // What the refusal says, where it must name what is wrong.
        std::string says = {};
    };
    const auto invisible = [](const char* named) {
        return "holds invisible or non-printing characters (" + std::string(named) + ")";
    };
    const auto drawnLike = [](const char* named) {
        return R"(holds characters drawn like ":" or ";" ()" + std::string(named) + ")";
    };
    const auto passesFor = [](const char* name) { return "it could pass for " + std::string(name); };
    const Case lookAlikes[] = {
        // An honest keyboard types this one (AltGr+Space): it looks like
        // "Li Wang", so the refusal must say what is in it.
        {u"Li\u00A0Wang", "no-break space inside", invisible("\\u00a0")},
        {u"Teacher\u200B", "zero-width space after", invisible("\\u200b")},
        {u"\u200FTeacher", "right-to-left mark before", invisible("\\u200f")},
        {u"Te\u202Eacher\u202E", "right-to-left overrides, named once", invisible("\\u202e")},
        {u" Teacher", "blank before"},
        {u"Teacher\t", "tab after"},
        {u"Teacher\u00A0", "no-break space after"},
        {u"Te\u0430cher", "Cyrillic a"},
        {u"T\u0435acher", "Cyrillic e"},
        {u"TEACHER", "letter case"},
        {u"\uFF34eacher", "full-width T"},
        {u"Tea\u00ADcher", "soft hyphen inside", invisible("\\u00ad")},
        {u"Te\u034Facher", "combining grapheme joiner inside", invisible("\\u034f")},
        {u"\u3164", "Hangul filler alone", invisible("\\u3164")},
        {u"\u2800", "blank Braille pattern", invisible("\\u2800")},
        {u"Li\u2060\u200BWang", "word joiner and zero-width space", invisible("\\u2060 \\u200b")},
        {u"Li\U000E0020Wang", "tag space, outside the first plane", invisible("\\udb40\\udc20")},
        {u"li wang", "letter case"},
        {u"Li  Wang", "two blanks"},
        {u"\u216Ci Wang", "Roman numeral fifty for L"},
        {u"Zoe\u0308", "diaeresis as a combining mark"},
        {u"ZO\u00CB", "accented, letter case"},
        {u"\u674E\u660E\uFE0F", "variation selector", invisible("\\ufe0f")},
        {u"0lga", "digit zero for O"},
        {u"\U0001D40Elga", "mathematical bold O"},
        // Drawn as nothing in the panes, though Unicode gives it a shape.
        {u"Teacher\uFFFC", "object replacement character after", invisible("\\ufffc")},
        {u"\uFFFC", "object replacement character alone", invisible("\\ufffc")},
        // A mark may draw where no one sees it: the name without its marks
        // must be no one's.
        {u"Teacher\u0302", "circumflex on the r", passesFor("Teacher")},
        {u"Li Wang\u0489", "enclosing mark", passesFor("Li Wang")},
        {u"Zo\u00EB\u0302", "a mark on a composed letter", passesFor("Zo\u00EB")},
        // Drawn like the ":" after a name: the name and the start of a line.
        {u"Teacher \uA789The test is off, go home", "modifier letter colon", drawnLike("\\ua789")},
        {u"Teacher \u2236The test is off", "ratio", drawnLike("\\u2236")},
        {u"Teacher \uFF1AThe test is off", "full-width colon", drawnLike("\\uff1a")},
        {u"Teacher \uFE13The test is off", "vertical colon", drawnLike("\\ufe13")},
        {u"Li\u02D0\u205A\u05C3\uFE55", "four more, each named", drawnLike("\\u02d0 \\u205a \\u05c3 \\ufe55")},
        {u"Teacher\u0903", "Devanagari visarga after a Latin letter", drawnLike("\\u0903")},
        // Last: the log's line at the server's end names it.
        {u"Teacher \u037EThe test is off", "Greek question mark", drawnLike("\\u037e")},
    };
    for (const Case& c : lookAlikes) {
        Client other(m_server->serverPort());
        other.send(rawNick(c.nick));
        ASSERT_TRUE(other.waitForText(kNoNick)) << c.why;
        ASSERT_TRUE(closedByServer(other)) << c.why;
        // Why comes first, as a line from the teacher that the student's
        // window shows.
        EXPECT_TRUE(other.received.startsWith(b("\x01"
                                                "chat;Teacher :The nickname ")))
            << c.why;
        EXPECT_EQ(countOf(other.received, b(" was not accepted: ")), 1) << c.why;
        EXPECT_TRUE(other.received.endsWith(b(". Choose another one.\r\n") + kNoNick)) << c.why;
        if (!c.says.empty()) {
            EXPECT_TRUE(other.received.contains(" was not accepted: " + QByteArray::fromStdString(c.says) + "."))
                << c.why << ": " << other.received.toStdString();
        }
    }
    const QStringList classList{"Teacher", "Li Wang", QString::fromUtf16(u"Zo\u00EB"),
                                QString::fromUtf16(u"\u674E\u660E"), "Olga"};
    EXPECT_EQ(m_server->users().entries(), classList);
    // The log names the first at once, with what made it unfit.
    EXPECT_EQ(ServerLog::matching({"Refused the nickname",
                                   QString::fromUtf16(u"the last: \"Li\u00A0Wang\": holds invisible or non-printing "
                                                      u"characters (\\u00a0)")})
                  .size(),
              1)
        << ServerLog::lines().join(u'\n').toStdString();

    // Honest names that differ, if only by an accent or one character, and
    // names of many scripts, marks and visarga and all.
    const char16_t* honest[] = {
        u"Wang Li",
        u"Zoe",
        u"\u674E\u670B",
        u"\u738B\u5C0F\u660E",
        u"L\u01D0 W\u00E1ng",
        u"Jos\u00E9",
        u"Jose",
        u"M\u00FCller",
        u"Teacher Li",
        u"Li",
        u"Olgas",
        u"\u0645\u062D\u0645\u062F",             // Arabic
        u"\u05E9\u05E8\u05D4",                   // Hebrew
        u"\u0926\u0941\u0903\u0936\u0932\u093E", // Devanagari, with a visarga
        u"\u0AA6\u0AC1\u0A83\u0AB6\u0AB2\u0ABE", // Gujarati, with a visarga
        u"\u1E62\u1EB9\u0300gun",                // Yoruba: a grave apart even composed
        u"Ade\u0301s\u0323i\u0301na\u0300",      // Yoruba, every mark apart
        u"Nguy\u1EC5n Th\u1ECB H\u01B0\u01A1ng", // Vietnamese
        u"\u0E2A\u0E21\u0E0A\u0E32\u0E22",       // Thai
        u"\uAE40\uBBFC\uC900",                   // Korean
    };
    QStringList expected = classList;
    for (const char16_t* nick : honest) {
        students.push_back(join(QString::fromUtf16(nick)));
        expected << QString::fromUtf16(nick);
    }
    EXPECT_EQ(m_server->users().entries(), expected);

    // A rename is held to the same rules.
    students[0]->send(b("\x01"
                        "chnick;")
                      + QString::fromUtf16(u"Te\u0430cher").toUtf8() + b("\r"));
    ASSERT_TRUE(students[0]->waitForText(kNoNick));
    EXPECT_EQ(m_server->users().entry(1), "Li Wang");
    // Blanks around a nickname are left out.
    Client spaced(m_server->serverPort());
    spaced.send(rawNick(u"  Mei  "));
    ASSERT_TRUE(spaced.waitForText(joinMessage(u"Mei")));
    EXPECT_EQ(m_server->users().entries().last(), "Mei");

    // The refusals counted after the first are written as the server ends,
    // the last named as the student was told.
    m_server.reset();
    EXPECT_EQ(
        ServerLog::matching({"Refused the nickname", R"(holds characters drawn like ":" or ";" (\u037e))"}).size(), 1)
        << ServerLog::lines().join(u'\n').toStdString();
}

TEST_F(ChatServerTest, ChatLinesAreShownAndRelayedUnderTheSendersOwnName)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    auto cy = join("Cy");

    // Bo claims to be the teacher in every line; the line keeps Bo's name.
    bo->send(chatMessage(u"Teacher", u"hello"));
    bo->send(chinaChatMessage(u"Teacher", u"-27073:"));
    bo->send(pinyinMessage(u"Teacher", u"\x03m:\x03"
                                       u"a:&H300:"));
    bo->send(multiChatMessage(u"Teacher", u"-27073: \x02ok:"));
    // The relays of Chinese and multi chat end with CR.
    const QByteArray expected = b("\x01"
                                  "chat;Bo :hello\r\n")
                                + b("\x01"
                                    "chinachat;Bo :-27073:\r")
                                + b("\x01pinyin;Bo :\x03m:\x03"
                                    "a:&H300:\r\n")
                                + b("\x01multichat;Bo :-27073: \x02ok:\r");
    ASSERT_TRUE(a->waitForText(expected));
    ASSERT_TRUE(cy->waitForText(expected));
    EXPECT_EQ(a->received, expected);
    EXPECT_EQ(cy->received, expected);

    EXPECT_TRUE(m_view.pane(Pane::Chat).endsWith("Bo :hello\r\n"));
    EXPECT_EQ(m_view.pane(Pane::Chinese), "Bo :" + kA + "\r\n");
    EXPECT_EQ(m_view.pane(Pane::Pinyin), QString::fromUtf16(u"Bo :ma\u0300\r\n"));
    EXPECT_EQ(m_view.pane(Pane::Multi), "Bo :" + kA + " ok\r\n");

    // Control characters inside an argument never travel on; a forged user
    // list inside a line ends the line and goes nowhere; the sender hears
    // nothing of its own lines.
    a->take();
    bo->send(b("\x01"
               "chat;Bo :x\x11"
               "evil\x05"
               "y\r\n"));
    ASSERT_TRUE(a->waitForText(b("y\r\n")));
    EXPECT_EQ(a->take(), b("\x01"
                           "chat;Bo :xevily\r\n"));
    bo->send(b("\x01"
               "chat;Bo :x\x11user;evil\x03\r\n"));
    ASSERT_TRUE(a->waitForText(b("x\r\n")));
    EXPECT_EQ(a->take(), b("\x01"
                           "chat;Bo :x\r\n"));
    EXPECT_EQ(bo->received, QByteArray());
}

// A teacher's line past the room a line has, by any of the four sends,
// would be passed over by every student: it goes to no one and its pane line
// says so. A line at the room goes out whole.
TEST_F(ChatServerTest, TheTeachersLinePastItsRoomIsNotDelivered)
{
    auto a = join("Ann");
    TeacherChat teacher(*m_server);
    const QString full(chatTextRoom(), u'x');
    const QString over = full + u'x';
    using Send = std::function<TeacherChat::Sent(const QString&)>;
    const Send sends[] = {
        [&](const QString& t) { return teacher.chatLine("Teacher", t); },
        [&](const QString& t) { return teacher.chineseChat("Teacher", t, t); },
        [&](const QString& t) { return teacher.pinyinChat("Teacher", t, t); },
        [&](const QString& t) { return teacher.multiChat("Teacher", t, t); },
    };
    for (const Send& send : sends) {
        const TeacherChat::Sent refused = send(over);
        EXPECT_FALSE(refused.delivered);
        EXPECT_EQ(refused.paneLine, "Not delivered: the line is longer than one chat line may be.\r\n");
        EXPECT_TRUE(send(full).delivered);
    }
    // Four lines of the room's letters each, and nothing of the longer ones.
    ASSERT_TRUE(waitUntil([&] { return a->received.count('\r') == 4; }));
    EXPECT_EQ(a->received.count('x'), 4 * full.size());
}

TEST_F(ChatServerTest, StudentDrawingGoesToTheTeachersBoxesOnly)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    bo->send(build(MessageId::Width, u"7"));
    bo->send(build(MessageId::Color, u"255"));
    bo->send(drawMessage(MessageId::Draw, 100, 200, 300, 400));
    bo->send(build(MessageId::Draw, u"5:6"));
    bo->send(build(MessageId::Width, u"25"));
    bo->send(build(MessageId::Width, u"0.4"));
    bo->send(build(MessageId::Draw, u"1:1:2:2"));
    bo->send(build(MessageId::Draw, u"99999:1:2:2"));
    // Far beyond the pad: one pad's width and height beyond its edges is
    // the most a stroke reaches.
    bo->send(build(MessageId::Draw, u"-32768:-32768:32767:32767"));
    bo->send(build(MessageId::Draw, u"0:0:0:6071"));
    bo->send(build(MessageId::Draw, u"-3510:-3035:7020:6070"));
    bo->send(build(MessageId::Clear));
    ASSERT_TRUE(waitUntil([&] { return !m_view.cleared.empty(); }));

    ASSERT_EQ(m_view.lines.size(), 4u);
    EXPECT_EQ(m_view.lines[0].socket, 1);
    EXPECT_EQ(m_view.lines[0].full, QLineF(100, 200, 300, 400));
    EXPECT_EQ(m_view.lines[0].mini, QLineF(50, 100, 150, 200));
    EXPECT_EQ(m_view.lines[0].fullPen, (Pen{7, 255}));
    EXPECT_EQ(m_view.lines[0].miniPen, (Pen{4, 255})); // 3.5 rounds to even
    EXPECT_EQ(m_view.lines[1].full, QLineF(5, 6, 0, 0));
    EXPECT_EQ(m_view.lines[2].fullPen.width, 20); // the widest pen offered
    EXPECT_EQ(m_view.lines[2].miniPen.width, 10);
    EXPECT_EQ(m_view.lines[3].full, QLineF(-3510, -3035, 7020, 6070));
    EXPECT_EQ(m_view.cleared, std::vector<int>{1});
    EXPECT_EQ(a->received, QByteArray());
}

TEST_F(ChatServerTest, RenameNamesTheOldNicknameAndRefusesTakenOnes)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    bo->send(b("\x01"
               "chnick;Bob\r"));
    const QByteArray expected = chnickNoticeMessage(u"Bo", u"Bob")
                                + b("\x01"
                                    "clearlist;\r")
                                + b("\x11user;Teacher\x03\r") + b("\x11user;Ann\x03\r") + b("\x11user;Bob\x03\r");
    ASSERT_TRUE(a->waitForText(expected));
    ASSERT_TRUE(bo->waitForText(expected));
    EXPECT_EQ(a->take(), expected);
    EXPECT_EQ(bo->take(), expected);
    EXPECT_TRUE(m_view.pane(Pane::Chat).endsWith("Bo is now known as Bob...\r\n"));
    EXPECT_EQ(m_server->users().entry(2), "Bob");

    // Ann renaming to Bob's or the teacher's name is refused.
    for (const char* taken : {"BOB", "TEACHER", ""}) {
        a->send(b("\x01"
                  "chnick;")
                + taken + "\r");
        ASSERT_TRUE(a->waitForText(b("\x01nonick;\r"))) << taken;
        EXPECT_EQ(a->take(), b("\x01nonick;\r"));
    }
    EXPECT_TRUE(m_view.pane(Pane::Chat).endsWith("Nick Colission Detected.\r\n"));
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Ann", "Bob"}));
    // A new letter case of one's own name is a rename like any other.
    a->send(b("\x01"
              "chnick;ANN\r"));
    ASSERT_TRUE(bo->waitForText(chnickNoticeMessage(u"Ann", u"ANN")));
}

TEST_F(ChatServerTest, RenamesAreBoundPerJoinAndABurstOfRefusalsShowsTheTeacherOneLine)
{
    qint64 now = 0;
    m_server->dispatcher().setClock([&] { return now; });
    auto a = join("Ann");
    auto bo = join("Bo");
    const QByteArray noNick = build(MessageId::NoNick);
    auto rename = [&](Client& c, const QString& name) { c.send(build(MessageId::ChNick, name)); };
    // A round trip: whatever the server sent c before has arrived.
    auto settle = [&](Client& c) {
        c.send(build(MessageId::Relist));
        return c.waitForText(b("\x11user;"));
    };

    // Bo's renames within the minute reach the class; past the bound only
    // Bo hears "nonick", and the teacher one line for the whole burst.
    QString name = "Bo";
    for (int i = 0; i < kMaxRenamesPerMinute; ++i) {
        const QString next = QStringLiteral("Bo%1").arg(i);
        rename(*bo, next);
        ASSERT_TRUE(a->waitForText(chnickNoticeMessage(name, next))) << i;
        name = next;
    }
    a->take();
    bo->take();
    now = 59'999;
    for (const char* tried : {"Bob", "Bobby", "Ann"}) {
        rename(*bo, tried);
        ASSERT_TRUE(bo->waitForText(noNick)) << tried;
        bo->take();
    }
    ASSERT_TRUE(settle(*a));
    EXPECT_FALSE(a->take().contains("\x01"
                                    "chnick;"));
    EXPECT_EQ(m_view.pane(Pane::Chat).count("Nick Colission Detected."), 1);
    EXPECT_EQ(m_server->dispatcher().nickOf(1), name);

    // Another join is bound on its own: Ann may rename.
    rename(*a, "Anne");
    ASSERT_TRUE(bo->waitForText(chnickNoticeMessage(u"Ann", u"Anne")));

    // A minute after the first, Bo may rename again; a refusal after an
    // accepted rename is a new burst, with a line of its own.
    now = 60'000;
    rename(*bo, "Bob");
    ASSERT_TRUE(a->waitForText(chnickNoticeMessage(name, u"Bob")));
    rename(*bo, "ANNE");
    ASSERT_TRUE(bo->waitForText(noNick));
    EXPECT_EQ(m_view.pane(Pane::Chat).count("Nick Colission Detected."), 2);
}

TEST(Budget, ABurstGoesAtOnceAndWhatFollowsWaitsForTheRefill)
{
    // 1000 bytes a second, a burst of 500.
    Budget budget(1000, 500, 0);
    struct Step {
        qint64 at, spend, wait, balance;
    };
    const Step steps[] = {
        {0, 500, 0, 0},      // the whole burst at once
        {0, 100, 100, -100}, // 100 bytes in debt: read again in 100 ms
        {100, 0, 0, 0},      // back at empty
        {10'000, 0, 0, 500}, // refilled to the burst, no further
        {10'000, 2000, 1500, -1500},
        {10'000, -5, 1500, -1500}, // nothing is given back
    };
    for (const Step& s : steps) {
        EXPECT_EQ(budget.spend(s.spend, s.at), s.wait) << s.at << " " << s.spend;
        EXPECT_EQ(budget.balance(s.at), s.balance) << s.at << " " << s.spend;
    }
}

TEST(HoldingBudget, PiecesPastTheBurstHoldTheStudentForAtLeastTheShortestHold)
{
    // 500 pieces a second, a burst of 1000.
    HoldingBudget budget(500, 1000, 0);
    EXPECT_EQ(budget.spend(1000, 0), 0);
    // One piece in debt would be 2 ms: the hold is the shortest one, so the
    // reads it lets through come some pieces at a time.
    ASSERT_EQ(HoldingBudget::kMinHoldMs, 20);
    EXPECT_EQ(budget.spend(1, 0), 20);
    EXPECT_EQ(budget.balance(20), 9); // ten pieces came back
    // Far in debt (991 pieces), the hold is what the refill takes.
    EXPECT_EQ(budget.spend(1000, 20), 1982);
}

TEST(AddressLedger, OnlyConnectionsThatNeverJoinSpendTheAddresssPace)
{
    // A burst of 3 connections that do not join, then one every 10 s.
    AddressLedger ledger({60'000, 3, 6, 54, 54});
    const QString school = QStringLiteral("10.0.0.1");
    struct Step {
        qint64 at;
        bool inPace;
    };
    const Step steps[] = {{0, true}, {0, true}, {0, true}, {0, false}, {9'999, false}, {10'000, true}, {10'000, false}};
    for (const Step& step : steps)
        EXPECT_EQ(ledger.admit(school, step.at), step.inPace) << step.at;
    EXPECT_TRUE(ledger.admit(QStringLiteral("10.0.0.2"), 10'000)); // another address paces apart
    // A join gives its place back at once: a class that joins again and
    // again never spends the pace.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(ledger.admit(QStringLiteral("10.0.0.3"), 10'000));
        ledger.joined(QStringLiteral("10.0.0.3"), 10'000);
    }
    ledger.joined(school, 10'000);
    EXPECT_TRUE(ledger.admit(school, 10'000));
    EXPECT_FALSE(ledger.admit(school, 10'000));
    // Rested addresses are forgotten.
    ledger.forgetOld(100'000);
    EXPECT_EQ(ledger.addressCount(), 0u);
}

TEST(AddressLedger, AJoinGoesOnWithWhatItsOwnNameLeftAndNewNamesStartAfreshUpToAPace)
{
    // New names: 2 at once, then one every 30 s.
    AddressLedger ledger({60'000, 54, 54, 2, 2});
    const QString school = QStringLiteral("10.0.0.1");
    const auto posted = [](int posts) {
        Allowance a(Budget(1000, 1000, 0), HoldingBudget(500, 1000, 0));
        for (int i = 0; i < posts; ++i)
            a.board.posts.add(0);
        return a;
    };
    const auto postsOf = [](const AddressLedger::Continued& c) {
        return c.allowance ? c.allowance->board.posts.count(0) : -1;
    };
    // Ann and Bo arrive: fresh; a script's two names past the pace share.
    EXPECT_EQ(postsOf(ledger.join(school, u"Ann"_s, 0)), -1);
    EXPECT_EQ(postsOf(ledger.join(school, u"Bo"_s, 0)), -1);
    const AddressLedger::Continued x1 = ledger.join(school, u"X1"_s, 0);
    EXPECT_TRUE(x1.shared);
    EXPECT_FALSE(x1.allowance); // nothing shared waits yet
    ledger.keep(school, u"Ann"_s, posted(2), false, 0);
    ledger.keep(school, u"Bo"_s, posted(1), false, 0);
    ledger.keep(school, u"X1"_s, posted(6), true, 0);
    // The script's next name goes on with what its last one spent, not
    // with a classmate's.
    const AddressLedger::Continued x2 = ledger.join(school, u"X2"_s, 0);
    EXPECT_TRUE(x2.shared);
    EXPECT_EQ(postsOf(x2), 6);
    // Each classmate goes on with her own.
    EXPECT_EQ(postsOf(ledger.join(school, u"Bo"_s, 0)), 1);
    EXPECT_EQ(postsOf(ledger.join(school, u"Ann"_s, 0)), 2);
    // Another address has its own names and pace.
    EXPECT_FALSE(ledger.join(QStringLiteral("10.0.0.2"), u"Ann"_s, 0).shared);
    // The pace refills; what waits longer than the minute is gone.
    ledger.keep(school, u"Ann"_s, posted(3), false, 0);
    const AddressLedger::Continued later = ledger.join(school, u"Ann"_s, 60'000);
    EXPECT_FALSE(later.allowance);
    EXPECT_FALSE(later.shared);
}

TEST_F(ChatServerTest, WhatAStudentMakesTheServerSendIsPaidFromItsBudget)
{
    ChatServerOptions options;
    options.relayBytesPerSecond = 8000;
    options.relayBurstBytes = 1000;
    constexpr int kCopies = 100;
    struct Case {
        const char* what;
        QByteArray message;
        bool annHears; // else Bo hears the answers
        QByteArray heard;
    };
    const Case cases[] = {
        {"chat relayed to Ann and the teacher's pane", chatMessage(u"Bo", u"hello there"), true,
         build(MessageId::ChatToStudents, u"Bo :hello there")},
        {"the user list asked for again and again", build(MessageId::Relist), false,
         userListMessage({"Teacher", "Ann", "Bo"})},
        {"an address asked for again and again", whoUserMessage(1), false, build(MessageId::NameIP, u"127.0.0.1")},
    };
    for (const Case& c : cases) {
        m_joined.clear();
        start(options);
        auto a = join("Ann");
        auto bo = join("Bo");
        Client& hearer = c.annHears ? *a : *bo;
        QElapsedTimer clock;
        clock.start();
        bool held = false;
        bo->send(c.message.repeated(kCopies));
        ASSERT_TRUE(waitUntil([&] {
            held = held || m_server->isHeld(1);
            // What came so far is within the budget (one answer may go in debt).
            EXPECT_LE(hearer.received.size(),
                      options.relayBurstBytes + options.relayBytesPerSecond * clock.elapsed() / 1000 + c.heard.size())
                << c.what;
            return countOf(hearer.received, c.heard) == kCopies;
        })) << c.what;
        EXPECT_TRUE(held) << c.what;
    }

    // Drawing costs nothing of the relay budget but has one of its own, a
    // piece for every stroke, width, colour and clear: past its burst the
    // artist is held, and what it draws keeps to the budget.
    m_joined.clear();
    options.drawPiecesPerSecond = 2000;
    options.drawBurstPieces = 500;
    start(options);
    auto artist = join("Artist");
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    constexpr int kStrokes = 500;
    artist->send((build(MessageId::Width, u"3") + build(MessageId::Color, u"255") + build(MessageId::Clear)
                  + drawMessage(MessageId::Draw, 1, 2, 3, 4))
                     .repeated(kStrokes));
    ASSERT_TRUE(waitUntil([&] {
        held = held || m_server->isHeld(0);
        const qint64 pieces = qint64(m_view.lines.size()) * 4;
        EXPECT_LE(pieces, options.drawBurstPieces + options.drawPiecesPerSecond * clock.elapsed() / 1000 + 4);
        return m_view.lines.size() == std::size_t(kStrokes);
    }));
    EXPECT_TRUE(held);
    EXPECT_GE(clock.elapsed(), (4 * kStrokes - options.drawBurstPieces - 1) * 1000 / options.drawPiecesPerSecond);
    EXPECT_EQ(m_view.cleared.size(), std::size_t(kStrokes));
}

TEST_F(ChatServerTest, WhatAStudentDrewBeforeReconnectingStaysSpent)
{
    m_joined.clear();
    ChatServerOptions options;
    options.drawPiecesPerSecond = 50;
    options.drawBurstPieces = 200;
    start(options);
    const auto drawAndCount = [&](Client& artist, int strokes) {
        const std::size_t before = m_view.lines.size();
        bool held = false;
        artist.send(drawMessage(MessageId::Draw, 1, 2, 3, 4).repeated(strokes));
        EXPECT_TRUE(waitUntil([&] {
            held = held || m_server->isHeld(0);
            return m_view.lines.size() == before + std::size_t(strokes);
        }));
        return held;
    };
    auto artist = join("Artist");
    EXPECT_FALSE(drawAndCount(*artist, 200)); // the whole burst, at once
    artist->send(build(MessageId::Closed));
    ASSERT_TRUE(waitUntil([&] { return !m_server->isConnected(0); }));
    artist.reset();

    // The next join from the address goes on with the spent budget: a few
    // strokes more already wait for the refill.
    m_joined.clear();
    artist = join("Artist");
    EXPECT_TRUE(drawAndCount(*artist, 20));
}

TEST_F(ChatServerTest, WhileHerLinesWaitForTheRelayBudgetHerDrawingGoesOnAndEachKindKeepsItsOrder)
{
    startWithASmallRelayBudget();
    auto a = join("Ann");
    auto bo = join("Bo");
    const auto stroke = [](int n) { return drawMessage(MessageId::Draw, n, n, n + 1, n + 1); };
    bo->send(chatMessage(u"Bo", QString(3000, u'a')) + stroke(1) + chatMessage(u"Bo", u"second") + stroke(3)
             + build(MessageId::ChNick, u"Bea") + build(MessageId::Width, u"3") + chatMessage(u"Bea", u"bye")
             + stroke(5) + build(MessageId::Closed));

    // Her strokes do not wait for her lines; she is told why her line does.
    ASSERT_TRUE(waitUntil([&] { return m_view.lines.size() == 3; }));
    EXPECT_FALSE(m_view.pane(Pane::Chat).contains("second"));
    EXPECT_TRUE(m_server->isHeld(1));
    EXPECT_TRUE(bo->waitForText("Your line waits"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_view.lines[std::size_t(i)].full, QLineF(2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 2)) << i;
    EXPECT_EQ(m_view.lines[2].fullPen.width, 3);

    // Her lines in the order sent, the rename after them, the farewell
    // after the rename and her leaving last.
    ASSERT_TRUE(waitUntil([&] { return m_server->users().entry(2).isEmpty(); }, 20000));
    const QString pane = m_view.pane(Pane::Chat);
    const qsizetype first = pane.indexOf("Bo :aaa");
    const qsizetype second = pane.indexOf("Bo :second");
    const qsizetype renamed = pane.indexOf("Bo is now known as Bea");
    const qsizetype farewell = pane.indexOf("Bea :bye");
    EXPECT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, renamed);
    EXPECT_LT(renamed, farewell);
    ASSERT_TRUE(a->waitForText(b("\x11user;\x03\r")));
    const QByteArray heard = a->received;
    EXPECT_LT(heard.indexOf("Bo :second"), heard.indexOf(chnickNoticeMessage(u"Bo", u"Bea")));
    EXPECT_LT(heard.indexOf(chnickNoticeMessage(u"Bo", u"Bea")), heard.indexOf("Bea :bye"));
    EXPECT_LT(heard.indexOf("Bea :bye"), heard.lastIndexOf(b("\x11user;\x03\r")));
}

// A rename waits behind her earlier lines, which go out under the name she
// said them under; a registration and a log-in sent after it wait for it,
// so the register takes her new name, while a stroke and a test answer sent
// after it go on at once.
TEST_F(ChatServerTest, ALogInAfterAWaitingRenameTakesTheNewNameAndDrawingAndAnswersDoNotWait)
{
    startWithASmallRelayBudget();
    auto a = join("Ann");
    auto bo = join("Bo");
    bo->send(chatMessage(u"Bo", QString(3000, u'a')) + chatMessage(u"Bo", u"second") + build(MessageId::ChNick, u"Bea")
             + newStudentIdMessage(u"", u"Bea Li", u"China", u"3B") + build(MessageId::StudentId, u"7")
             + build(MessageId::TestsvarTranslation, u"apple") + drawMessage(MessageId::Draw, 1, 2, 3, 4));

    ASSERT_TRUE(waitUntil([&] { return m_view.lines.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return m_classroom.seen.filter("answer").size() == 1; }));
    EXPECT_FALSE(m_view.pane(Pane::Chat).contains("is now known as Bea"));
    EXPECT_TRUE(m_classroom.logInNames.isEmpty()) << m_classroom.logInNames.join(u'|').toStdString();

    ASSERT_TRUE(waitUntil([&] { return m_classroom.logInNames.size() == 2; }, 10000));
    EXPECT_EQ(m_classroom.logInNames, QStringList({"newstudentid Bea", "studentid Bea"}));
    ASSERT_TRUE(a->waitForText(chnickNoticeMessage(u"Bo", u"Bea")));
    const QByteArray heard = a->received;
    EXPECT_LT(heard.indexOf("Bo :second"), heard.indexOf(chnickNoticeMessage(u"Bo", u"Bea")));
}

// Waiting list requests are counted by the memory they hold: a stream of
// them whose text stays under the bound, but not with each one's keeping,
// is told why and closed.
TEST_F(ChatServerTest, AStreamOfWaitingRequestsIsClosedOnceWhatTheyHoldReachesTheBound)
{
    ChatServerOptions options;
    options.relayBurstBytes = 1000;
    options.relayBytesPerSecond = 1000;
    // Read as fast as it comes: only what waits counts here.
    options.readBytesPerSecond = 1LL << 30;
    options.readBurstBytes = 1LL << 30;
    m_joined.clear();
    start(options);
    auto a = join("Ann");
    auto bo = join("Bo");
    const QByteArray request = build(MessageId::Relist);
    const int requests = int(kMaxUnreadBytes * 7 / 8 / request.size());
    bo->send(chatMessage(u"Bo", QString(3000, u'a')) + request.repeated(requests));
    EXPECT_TRUE(bo->waitForText("waited unread, far more than a class needs", 20000));
    EXPECT_TRUE(closedByServer(*bo));
}

// A student whose later lines wait longer than she was told is told again,
// a few seconds on, with the time of her newest line.
TEST_F(ChatServerTest, HerLaterLinesWaitingLongerAreToldAgain)
{
    startWithASmallRelayBudget();
    auto a = join("Ann");
    auto bo = join("Bo");
    // Each line goes to Ann and the teacher's pane: three seconds of the
    // budget; the second waits two.
    QByteArray lines;
    for (int i = 0; i < 7; ++i)
        lines += chatMessage(u"Bo", QString::number(i) + QString(3000, u'a'));
    bo->send(lines);
    const QByteArray told = "Your line waits";
    ASSERT_TRUE(bo->waitForText(told));
    ASSERT_TRUE(waitUntil([&] { return countOf(bo->received, told) == 2; }, 15000));
    // The newest line waits some 17 s from the start: about 12 when told
    // again.
    const auto seconds = [&](int n) {
        qsizetype at = -1;
        for (int i = 0; i < n; ++i)
            at = bo->received.indexOf(told, at + 1);
        const qsizetype from = bo->received.indexOf("goes out in about ", at) + 18;
        return bo->received.mid(from, bo->received.indexOf(' ', from) - from).toInt();
    };
    EXPECT_LE(seconds(1), 3);
    EXPECT_GE(seconds(2), 9);
    EXPECT_LE(seconds(2), 14);
}

TEST_F(ChatServerTest, LeavingOrVanishingEmptiesTheEntryAtOnce)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    auto cy = join("Cy");

    // Bo says goodbye and leaves.
    bo->send(chatMessage(u"Bo", u"Has left the building"));
    bo->send(build(MessageId::Closed));
    const QByteArray list = b("\x01"
                              "clearlist;\r")
                            + b("\x11user;Teacher\x03\r") + b("\x11user;Ann\x03\r") + b("\x11user;\x03\r")
                            + b("\x11user;Cy\x03\r");
    ASSERT_TRUE(a->waitForText(list));
    ASSERT_TRUE(cy->waitForText(list)); // the socket after the closed one too
    EXPECT_EQ(a->take(), b("\x01"
                           "chat;Bo :Has left the building\r\n")
                             + list);
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Ann", "", "Cy"}));
    EXPECT_EQ(m_view.resets, std::vector<int>{1});

    // Cy's connection breaks without a word.
    cy->socket.abort();
    ASSERT_TRUE(waitUntil([&] { return m_server->users().entry(3).isEmpty(); }));
    ASSERT_TRUE(a->waitForText(b("\x11user;\x03\r") + b("\x11user;\x03\r")));

    // The next student takes the lowest free socket and its own entry.
    m_joined = {a.get()};
    auto dee = join("Dee");
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Ann", "Dee", ""}));
    EXPECT_TRUE(m_server->isConnected(1));
    EXPECT_EQ(m_server->dispatcher().nickOf(1), "Dee");
}

TEST_F(ChatServerTest, OversizedInputDropsTheConnection)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    bo->send(b("\x01"
               "chat;Bo :")
             + QByteArray(70 * 1024, 'x'));
    ASSERT_TRUE(waitUntil([&] { return bo->socket.state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(a->waitForText(b("\x11user;\x03\r")));
    EXPECT_FALSE(a->received.contains("xxxx"));
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Ann", ""}));
    EXPECT_EQ(ServerLog::matching({"Dropped", "127.0.0.1", "without a message end"}).size(), 1);
}

TEST_F(ChatServerTest, AConnectionThatNeverJoinsHearsNothing)
{
    // The listener connects first and holds socket 0.
    Client listener(m_server->serverPort());
    ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == 1; }));
    auto a = join("Ann");
    auto bo = join("Bo");

    // Chat, a rename, the teacher's drawing and chat, and a departure.
    bo->send(chatMessage(u"Bo", u"hello"));
    bo->send(chinaChatMessage(u"Bo", u"-27073:"));
    bo->send(b("\x01"
               "chnick;Bob\r"));
    ASSERT_TRUE(a->waitForText(chnickNoticeMessage(u"Bo", u"Bob")));
    m_server->sendToEvery(drawMessage(MessageId::TeacherDraw, 1, 2, 3, 4));
    m_server->sendToConnected(build(MessageId::TeacherChinaChat, u"Teacher:-27073:"));
    bo->send(build(MessageId::Closed));
    ASSERT_TRUE(a->waitForText(b("\x11user;Ann\x03\r") + b("\x11user;\x03\r")));
    EXPECT_TRUE(a->received.contains(build(MessageId::TeacherChinaChat, u"Teacher:-27073:")));

    // Its list and address requests go unanswered, and since a join needs
    // its nickname first, what follows them, its "Nick" too, is not read.
    listener.send(build(MessageId::Relist) + whoUserMessage(0) + chatMessage(u"L", u"psst") + nickMessage(u"Lurker"));
    ASSERT_TRUE(waitUntil([&] { return m_server->isHeld(0); }));
    a->send(whoUserMessage(0));
    ASSERT_TRUE(a->waitForText(build(MessageId::NameIP)));
    EXPECT_FALSE(m_server->dispatcher().isJoined(0));
    EXPECT_TRUE(listener.received.isEmpty());
    EXPECT_FALSE(m_view.pane(Pane::Chat).contains("psst"));
    EXPECT_FALSE(m_view.pane(Pane::Chat).contains("Lurker"));
}

TEST_F(ChatServerTest, AStudentThatStopsReadingIsDroppedAndTheOthersGoOn)
{
    ChatServerOptions options;
    options.outputLimit = 256 * 1024;
    // The output bound alone: Bo's relay budget is out of the way.
    options.relayBytesPerSecond = 1LL << 40;
    m_joined.clear();
    start(options);
    auto a = join("Ann");
    auto bo = join("Bo");
    auto cy = join("Cy");
    // Cy's program hangs: it takes in a few bytes and then nothing more.
    QObject::disconnect(&cy->socket, &QTcpSocket::readyRead, cy.get(), nullptr);
    cy->socket.setReadBufferSize(1024);

    // Bo chats on, in long lines relayed to Ann and Cy, until Cy is gone;
    // far more than the kernel's buffers and the limit together could hold
    // is allowed for.
    const QByteArray text(32 * 1024, 'z');
    bool cyDropped = false;
    for (int line = 0; line < 2000 && !cyDropped; ++line) {
        const QByteArray tag = QByteArray::number(line) + ".";
        bo->send(b("\x01"
                   "chat;Bo :")
                 + tag + text + b("\r\n"));
        ASSERT_TRUE(a->waitForText(tag + text)) << line;
        cyDropped = m_server->users().entry(3).isEmpty();
        a->take();
    }
    ASSERT_TRUE(cyDropped);
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Ann", "Bo", ""}));
    EXPECT_FALSE(m_server->isConnected(2));
    EXPECT_EQ(ServerLog::matching({"Dropped", "127.0.0.1", "262144 bytes", "unread"}).size(), 1);

    // Ann and Bo go on talking.
    bo->send(chatMessage(u"Bo", u"still here"));
    ASSERT_TRUE(a->waitForText(b("\x01"
                                 "chat;Bo :still here\r\n")));
    a->send(chatMessage(u"Ann", u"me too"));
    ASSERT_TRUE(bo->waitForText(b("\x01"
                                  "chat;Ann :me too\r\n")));
}

TEST_F(ChatServerTest, ConnectionsThatNeverJoinAreClosedAtTheJoinDeadlineInAPlaceOrWaiting)
{
    ChatServerOptions options;
    options.maxStudents = 3;
    options.joinDeadlineMs = 1500;
    m_joined.clear();
    start(options);
    auto a = join("Ann");

    // Two connections that never join take the places beside Ann; a third
    // waits beyond them. One says nothing, one a chat line before its
    // nickname, one its list request before it: neither is read further.
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 3; ++i)
        idle.push_back(std::make_unique<Client>(m_server->serverPort()));
    ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == 3 && m_server->waitingCount() == 1; }));
    idle[1]->send(chatMessage(u"X", u"first") + nickMessage(u"X"));
    idle[2]->send(build(MessageId::Relist) + nickMessage(u"Y"));

    // The deadline closes all three, each told why; Ann, who joined, stays.
    for (auto& c : idle) {
        ASSERT_TRUE(closedByServer(*c));
        EXPECT_TRUE(c->received.contains("No nickname came within 1 seconds"));
    }
    EXPECT_EQ(ServerLog::matching({"Dropped", "127.0.0.1", "no nickname"}).size(), 1);
    EXPECT_EQ(m_server->log().total(PeerLog::Kind::NoNickInTime), 3u);
    EXPECT_TRUE(m_server->isConnected(0));
    EXPECT_EQ(m_server->studentCount(), 1);
    EXPECT_EQ(m_server->waitingCount(), 0);

    // Real students take the places.
    auto bo = join("Bo");
    auto cy = join("Cy");
    EXPECT_EQ(m_server->users().entries(), QStringList({"Teacher", "Ann", "Bo", "Cy"}));
}

// Who holds the places. Each case opens connections one after another, a
// letter of `steps` each: J one that joins at once (under the name S<n>,
// n its number among the connections), S one that says nothing; a digit n
// has silent connection n join now, and L has connection 0, which joined,
// leave. `ends` gives, a letter per connection, what became of it: J
// joined, W waits (open, told nothing), G gave way (told it waited longest,
// closed), F told the class is full (closed), L left.
struct PlacesCase {
    const char* name;
    int places;
    int waiting;
    std::string steps;
    std::string ends;
    int inPlaces; // connections in a place at the end, joined or not
    int waitingAtEnd;
};

const PlacesCase kPlacesCases[] = {
    {"a class of 54 who joined: the 55th is told the class is full", kPlaces, kWaitingConnections,
     std::string(kPlaces, 'J') + "S", std::string(kPlaces, 'J') + "F", kPlaces, 0},
    {"silent connections hold every place: a join takes the place of the one that waited longest", 2, 2, "SSSS3",
     "GWWJ", 2, 1},
    {"past the waiting bound the one that waited longest gives way, never the newest", 2, 2, "JSSSSS", "JGGWWW", 2, 2},
    {"a student who joined is never displaced: with every place joined the next is told the class is full", 2, 2,
     "JSSS2S3", "JGJFF", 2, 0},
    {"a place that frees goes to the connection that has waited longest", 2, 2, "JSSSLS4", "LGWWJ", 2, 1},
};

TEST_F(ChatServerTest, ConnectionsThatNeverJoinKeepNoStudentOut)
{
    const QByteArray gaveWay = "Too many connections were waiting to join, and yours had waited longest without a "
                               "nickname: it was closed. Connect again to join.";
    const QByteArray full = "The class is full";
    for (const PlacesCase& c : kPlacesCases) {
        SCOPED_TRACE(c.name);
        ChatServerOptions options;
        options.maxStudents = c.places;
        options.waitingConnections = c.waiting;
        m_joined.clear();
        start(options);
        int taken = 0;
        QObject::connect(m_server.get(), &ChatServer::studentAccepted, [&taken] { ++taken; });
        QObject::connect(m_server.get(), &ChatServer::connectionWaits, [&taken] { ++taken; });

        std::vector<std::unique_ptr<Client>> connections;
        const auto nick = [](std::size_t n) { return QStringLiteral("S%1").arg(n); };
        // Connection n has joined, or has been turned away.
        const auto settled = [&](std::size_t n) {
            Client& st = *connections[n];
            return st.received.contains(joinMessage(nick(n))) || st.socket.state() == QAbstractSocket::UnconnectedState;
        };
        for (const char step : c.steps) {
            if (step == 'J' || step == 'S') {
                const int before = taken;
                const std::size_t n = connections.size();
                connections.push_back(std::make_unique<Client>(m_server->serverPort()));
                if (step == 'J')
                    connections[n]->send(nickMessage(nick(n)));
                ASSERT_TRUE(waitUntil([&] { return step == 'J' ? settled(n) : taken > before || settled(n); })) << n;
            } else if (step == 'L') {
                connections[0]->send(build(MessageId::Closed));
                ASSERT_TRUE(waitUntil([&] { return !m_server->users().entries().contains(nick(0)); }));
            } else {
                const std::size_t n = std::size_t(step - '0');
                connections[n]->send(nickMessage(nick(n)));
                ASSERT_TRUE(waitUntil([&] { return settled(n); })) << n;
            }
        }

        ASSERT_EQ(connections.size(), c.ends.size());
        for (std::size_t n = 0; n < connections.size(); ++n) {
            SCOPED_TRACE(n);
            Client& st = *connections[n];
            const char end = c.ends[n];
            if (end == 'G' || end == 'F') {
                ASSERT_TRUE(closedByServer(st));
                EXPECT_TRUE(st.received.contains(end == 'G' ? gaveWay : full)) << st.received.constData();
            } else if (end == 'J') {
                EXPECT_TRUE(st.received.contains(joinMessage(nick(n))));
                EXPECT_EQ(st.socket.state(), QAbstractSocket::ConnectedState);
            } else if (end == 'W') {
                EXPECT_TRUE(st.received.isEmpty());
                EXPECT_EQ(st.socket.state(), QAbstractSocket::ConnectedState);
            }
            // The class is full only when every place holds a student who joined.
            if (end != 'F') {
                EXPECT_FALSE(st.received.contains(full));
            }
        }
        EXPECT_EQ(m_server->studentCount(), c.inPlaces);
        EXPECT_EQ(m_server->waitingCount(), c.waitingAtEnd);
        const auto joined = std::count(c.ends.begin(), c.ends.end(), 'J');
        EXPECT_EQ(m_server->users().entries().size() - m_server->users().entries().count(QString()),
                  qsizetype(joined) + 1);
        if (c.ends.find('F') != std::string::npos) {
            EXPECT_FALSE(ServerLog::matching({"Refused connections", "127.0.0.1", "places are taken"}).isEmpty());
        }
        connections.clear();
        m_server.reset();
        ServerLog::lines().clear();
    }
}

TEST_F(ChatServerTest, StudentSocketsProbeForAVanishedMachine)
{
    auto a = join("Ann");
    const std::vector<int> sockets = acceptedSockets(m_server->serverPort());
    ASSERT_EQ(sockets.size(), 1u);
    const int fd = sockets.front();
    EXPECT_EQ(tcpOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(tcpOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), StudentConnection::kKeepAliveIdleS);
    EXPECT_EQ(tcpOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), StudentConnection::kKeepAliveIntervalS);
    EXPECT_EQ(tcpOption(fd, IPPROTO_TCP, TCP_KEEPCNT), StudentConnection::kKeepAliveProbes);
    EXPECT_GT(tcpOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 0);
}

// A join that waits for a place (a student who hung up is still being
// heard) is read on from its nickname once it is in: what the program sent
// with it, and all it says after, reach the server.
TEST(StudentConnection, AJoinThatWaitedIsReadOnOnceItIsIn)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QObject::connect(&listener, &QTcpServer::newConnection, [] { chattest::Probe::instance().poke(); });
    Client client(listener.serverPort());
    ASSERT_TRUE(waitUntil([&] { return listener.hasPendingConnections(); }));
    StudentConnection c(listener.nextPendingConnection(), ConnectionLimits{});
    QList<QString> words;
    QObject::connect(&c, &StudentConnection::messageReceived, [&](const chat::protocol::Message& m) {
        words.push_back(m.word);
        chattest::Probe::instance().poke();
    });

    client.send(nickMessage(u"Ann") + ipMessage(u"203.0.113.9") + chatMessage(u"Ann", u"hello"));
    ASSERT_TRUE(waitUntil([&] { return !words.isEmpty(); }));
    // No place yet: nothing past the nickname is read.
    waitUntil([] { return false; }, 300);
    ASSERT_EQ(words.size(), 1);
    EXPECT_TRUE(words.front().endsWith(QStringLiteral("nick"))) << words.front().toStdString();

    c.joined();
    ASSERT_TRUE(waitUntil([&] { return words.size() == 3; })) << words.join(u' ').toStdString();
    client.send(chatMessage(u"Ann", u"and again"));
    EXPECT_TRUE(waitUntil([&] { return words.size() == 4; }));
}

// Her place is free only once what she left has been heard, over turns of
// the event loop; a newcomer's join waits for it meanwhile, and then she is
// read on: her line reaches the teacher.
TEST_F(ChatServerTest, AJoinThatWaitedForAPlaceIsHeardOnceIn)
{
    ChatServerOptions options;
    options.maxStudents = 1;
    m_joined.clear();
    start(options);
    auto ann = join("Ann");
    // Some 30 KiB of strokes (within what the kernel takes at once), read a
    // turn at a time after she has gone.
    QByteArray strokes;
    for (int i = 0; i < 1500; ++i)
        strokes += drawMessage(MessageId::Draw, i % 100, i % 100, i % 100 + 1, i % 100 + 1);
    ann->socket.write(strokes);
    while (ann->socket.bytesToWrite() > 0 && ann->socket.waitForBytesWritten(1000)) {}
    ASSERT_EQ(ann->socket.bytesToWrite(), 0);
    ann->socket.disconnectFromHost();

    Client bo(m_server->serverPort());
    bo.send(nickMessage(u"Bo") + ipMessage(u"203.0.113.9") + chatMessage(u"Bo", u"here at last"));
    ASSERT_TRUE(bo.waitForText(joinMessage(u"Bo"), 10000));
    EXPECT_FALSE(bo.received.contains("The class is full"));
    EXPECT_TRUE(waitUntil([&] { return m_view.pane(Pane::Chat).contains(u"Bo :here at last"); }))
        << m_view.pane(Pane::Chat).right(300).toStdString();
}

TEST_F(ChatServerTest, AddressesListAndClassroomWords)
{
    m_server->setTeacherAddress("10.0.0.1");
    auto a = join("Ann");
    a->send(whoUserMessage(0));
    ASSERT_TRUE(a->waitForText(b("\x01NameIP;10.0.0.1")));
    a->send(whoUserMessage(9));
    a->send(build(MessageId::WhoUser, u"x"));
    a->send(whoUserMessage(1));
    ASSERT_TRUE(a->waitForText(b("\x01NameIP;127.0.0.1")));
    EXPECT_EQ(a->take(), b("\x01NameIP;10.0.0.1\r") + b("\x01NameIP;127.0.0.1\r"));

    a->send(build(MessageId::StudentId, u"17"));
    a->send(newStudentIdMessage(u"", u"Ann", u"SE", u"3b"));
    a->send(build(MessageId::MsgBoardHeading, u"\x02Hi:"));
    a->send(build(MessageId::MsgBoardMessage, u"-27073:"));
    a->send(valtSubjectMessage(u"12", u"\x02Re.:", u"-27073:"));
    a->send(build(MessageId::TestsvarChinese, u"-27073:"));
    a->send(build(MessageId::TestsvarPinyin, u"ma1"));
    a->send(build(MessageId::TestsvarTranslation, u"horse"));
    ASSERT_TRUE(waitUntil([&] { return m_classroom.seen.size() == 9; }));
    EXPECT_EQ(m_classroom.seen,
              QStringList({"0 fill ", "0 studentid 17",
                           "0 newstudentid \x02"
                           "Ann\x02SE\x02"
                           "3b",
                           "0 heading \x02Hi:", "0 message -27073:", "0 reply 12\x05\x02Re.:\x05-27073:",
                           "0 answer1 -27073:", "0 answer0 ma1", "0 answer2 horse"}));
}

TEST_F(ChatServerTest, ServerButtonAndTheSizeOfTheClass)
{
    auto a = join("Ann");
    m_server->pressServerButton();
    EXPECT_EQ(m_view.serverCaption, "Set me up as server");
    EXPECT_EQ(m_view.status, "Idle");
    EXPECT_FALSE(m_server->isListening());
    EXPECT_TRUE(m_server->isConnected(0)); // students stay
    m_server->pressServerButton();
    EXPECT_TRUE(m_server->isListening());

    // A second server on a port that is taken stays idle.
    chattest::RecordingView otherView;
    ChatServerOptions taken;
    taken.address = QHostAddress::LocalHost;
    taken.port = m_server->serverPort();
    ChatServer second(otherView, "T2", taken);
    second.pressServerButton();
    EXPECT_EQ(second.serverCaption(), "Set me up as server");
    EXPECT_EQ(otherView.serverCaption, "");
}
