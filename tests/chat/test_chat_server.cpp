// The chat server on loopback with several student clients.
#include "ChatTestSupport.h"

#include "chat/protocol/Builders.h"
#include "chat/server/AnswerHandler.h"
#include "chat/server/BoardHandler.h"
#include "chat/server/ChatServer.h"
#include "chat/server/LoginHandler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace chat::server;
using namespace chat::protocol;
using chattest::Client;
using chattest::waitUntil;

namespace {

// The helper stops at the first NUL, so literals that hold control bytes such as \x01 and \x11
// come through whole.
QByteArray b(const char* s) { return QByteArray(s); }

// U+963F is 38463 as a code unit; read as a signed 16-bit value it is 38463 - 65536 = -27073, the
// number these lines send for it.
const QString A = QStringLiteral("\u963F"); // -27073

// One object takes all three handler roles and records each call as "socket what argument", so a
// test can check order and content as one list.
struct Classroom : LoginHandler, BoardHandler, AnswerHandler {
    QStringList seen;
    void studentId(int k, const QString& a) override { note(k, "studentid", a); }
    void newStudentId(int k, const QString& a) override { note(k, "newstudentid", a); }
    void heading(int k, const QString& a) override { note(k, "heading", a); }
    void message(int k, const QString& a) override { note(k, "message", a); }
    void reply(int k, const QString& a) override { note(k, "reply", a); }
    void fill(int k) override { note(k, "fill", {}); }
    void answer(int k, Kind kind, const QString& a) override
    {
        // The kind goes in as its integer: the last test expects Chinese answers as answer1,
        // pinyin as answer0 and translations as answer2.
        note(k, QString("answer%1").arg(int(kind)), a);
    }
    void note(int k, const QString& what, const QString& a)
    {
        // With an empty argument the string keeps its trailing space, which is why the tests look
        // for "0 fill ".
        seen << QString("%1 %2 %3").arg(k).arg(what, a);
        // Poking the probe wakes any waitUntil that is waiting on seen.
        chattest::Probe::instance().poke();
    }
};

class ChatServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // Loopback with port 0 lets the system choose a free port, which serverPort then reports to
    // the clients.
    void start(ChatServerOptions options = {})
    {
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        server = std::make_unique<ChatServer>(view, "Teacher", options);
        server->dispatcher().setLoginHandler(&classroom);
        server->dispatcher().setBoardHandler(&classroom);
        server->dispatcher().setAnswerHandler(&classroom);
        // Both signals poke the probe so that waits on student count or connection state are woken
        // at once.
        QObject::connect(server.get(), &ChatServer::studentAccepted, [] { chattest::Probe::instance().poke(); });
        QObject::connect(server.get(), &ChatServer::studentGone, [] { chattest::Probe::instance().poke(); });
        // The button toggles listening; the server-button test shows a second press stopping it.
        server->pressServerButton();
        // An ASSERT inside a void helper ends only start, not the test, so a failed listen shows
        // here but the test goes on.
        ASSERT_TRUE(server->isListening());
    }

    // A connected client that has joined under nick; its inbox is emptied
    // once the join line has come back, and every earlier student has seen
    // it too.
    std::unique_ptr<Client> join(const QString& nick)
    {
        // Each client connects to the port the server actually bound.
        auto c = std::make_unique<Client>(server->serverPort());
        c->send(nickMessage(nick));
        c->send(ipMessage(u"203.0.113.9"));
        // Nick, address and MsgBoardFyll are sent in this order because the first test shows the
        // join line coming back after them.
        c->send(build(MessageId::MsgBoardFyll));
        const QByteArray line = joinMessage(nick);
        // EXPECT rather than ASSERT lets the helper still return a client, so the test reports
        // every missing line.
        EXPECT_TRUE(c->waitForText(line)) << nick.toStdString();
        for (auto* other : joined)
            EXPECT_TRUE(other->waitForText(line));
        // Emptying every inbox after the join line means each test sees only what its own steps
        // cause.
        c->take();
        for (auto* other : joined)
            other->take();
        // joined keeps plain pointers whose clients are owned by the test; a test that lets
        // clients go must reset joined, or the next join waits on them.
        joined.push_back(c.get());
        return c;
    }

    // view and classroom are declared before server, so the server is destroyed first and never
    // outlives what it points at.
    chattest::RecordingView view;
    Classroom classroom;
    std::unique_ptr<ChatServer> server;
    std::vector<Client*> joined;
};

} // namespace

TEST_F(ChatServerTest, FirstStudentJoinsAndLearnsTheListInOrder)
{
    EXPECT_EQ(view.caption_, "Close connections");
    EXPECT_EQ(view.status, "Listening for Connections...");

    Client li(server->serverPort());
    li.send(nickMessage(u"Li"));
    li.send(ipMessage(u"203.0.113.9"));
    li.send(build(MessageId::MsgBoardFyll));
    ASSERT_TRUE(li.waitForText(joinMessage(u"Li")));
    // The first student alone gets a lead-less "nick;" line with the teacher's name, then one user
    // line listing every name separated by \x03.
    EXPECT_EQ(li.received, b("nick;Teacher\r") + b("\x01" "clearlist;") + b("\x11user;Teacher\x03Li\x03")
                               + b("\x01" "chat;Li Has joined Brushtalk\r\n"));
    EXPECT_EQ(view.pane(Pane::Chat), "Li has joined Brushtalk.\r\n");
    EXPECT_EQ(view.status, "New Connection with 127.0.0.1...");
    EXPECT_EQ(view.userList, QStringList({"Teacher", "Li"}));
    // Li sits on socket 0 and in list entry 1, entry 0 being the teacher; the rest of the file
    // keeps that offset of one.
    EXPECT_EQ(view.names[0], "Li");
    EXPECT_EQ(view.padsCleared, 1);
    EXPECT_EQ(view.teacherNickRestored, 1);
    // The stored address is the connection's own, not the one it claimed.
    EXPECT_EQ(server->users().address(1), "127.0.0.1");
    // Li's MsgBoardFyll reaches the handler as a fill from socket 0.
    ASSERT_TRUE(waitUntil([&] { return classroom.seen.contains("0 fill "); }));

    // A second student: a new socket, no lead-less "nick;" any more, and
    // both hear of the join.
    li.take();
    Client wang(server->serverPort());
    wang.send(nickMessage(u"Wang"));
    ASSERT_TRUE(wang.waitForText(joinMessage(u"Wang")));
    ASSERT_TRUE(li.waitForText(joinMessage(u"Wang")));
    // Wang's bytes open with clearlist, with no "nick;Teacher" line in front.
    EXPECT_EQ(wang.received, b("\x01" "clearlist;") + b("\x11user;Teacher\x03Li\x03Wang\x03")
                                 + joinMessage(u"Wang"));
    // Both students hold the same bytes, so the list and the join line reach every student alike.
    EXPECT_EQ(li.received, wang.received);
    EXPECT_EQ(server->users().entries(), QStringList({"Teacher", "Li", "Wang"}));
}

TEST_F(ChatServerTest, NicknamesAreBoundToTheirConnection)
{
    auto li = join("Li");
    // The refusal is the only reply the tests allow for a bad name.
    const QByteArray nonick = b("\x01nonick;\r");
    struct Case {
        const char* nick;
        const char* why;
    };
    for (const Case& c : {Case{"LI", "taken in another letter case"}, Case{"teacher", "the teacher's"},
                          Case{"a:b", "colon"}, Case{"a;b", "semicolon"}, Case{"a\x02" "b", "control"},
                          Case{"   ", "blank"}}) {
        Client other(server->serverPort());
        // Nick and Ip go in one send, so both commands have to be split out of a single read.
        other.send(b("\x01Nick;") + c.nick + b("\x01Ip;1.2.3.4"));
        ASSERT_TRUE(other.waitForText(nonick)) << c.why;
        EXPECT_EQ(other.received, nonick) << c.why;
        // Nothing else is accepted from a connection that has not joined.
        other.take();
        other.send(chatMessage(u"X", u"hello"));
        other.send(build(MessageId::Relist));
        other.send(build(MessageId::StudentId, u"7"));
        other.socket.disconnectFromHost();
        // Waiting for the count to fall back to one makes sure the refused connection is gone
        // before the next case opens another.
        ASSERT_TRUE(waitUntil([&] { return server->studentCount() == 1; }));
    }
    EXPECT_EQ(server->users().entries(), QStringList({"Teacher", "Li"}));
    EXPECT_TRUE(classroom.seen.filter("studentid").isEmpty());
    // Li hears nothing of any refused attempt.
    EXPECT_EQ(li->received, QByteArray());

    // A second "Nick" on a joined connection changes nothing.
    li->send(nickMessage(u"Zed"));
    li->send(build(MessageId::Relist));
    ASSERT_TRUE(li->waitForText(b("\x11user;")));
    // The relist still names Li, so the second nick was ignored.
    EXPECT_EQ(li->take(), b("\x11user;Teacher\x03Li\x03"));
}

TEST_F(ChatServerTest, ChatLinesAreShownAndRelayedUnderTheSendersOwnName)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    auto cy = join("Cy");

    // Bo claims to be the teacher in every line; the line keeps Bo's name.
    bo->send(chatMessage(u"Teacher", u"hello"));
    bo->send(chinaChatMessage(u"Teacher", u"-27073:"));
    bo->send(pinyinMessage(u"Teacher", u"\x03m:\x03" u"a:&H300:"));
    bo->send(multiChatMessage(u"Teacher", u"-27073: \x02ok:"));
    // A final unterminated relay arrives after the quiet time.
    const QByteArray expected = b("\x01" "chat;Bo :hello\r\n") + b("\x01" "chinachat;Bo :-27073:")
                                + b("\x01pinyin;Bo :\x03m:\x03" "a:&H300:\r\n")
                                + b("\x01multichat;Bo :-27073: \x02ok:");
    ASSERT_TRUE(a->waitForText(expected));
    ASSERT_TRUE(cy->waitForText(expected));
    EXPECT_EQ(a->received, expected);
    EXPECT_EQ(cy->received, expected);

    EXPECT_TRUE(view.pane(Pane::Chat).endsWith("Bo :hello\r\n"));
    // The Chinese pane turns -27073 back into U+963F.
    EXPECT_EQ(view.pane(Pane::Chinese), "Bo :" + A + "\r\n");
    // The "&H300" piece reaches the pinyin pane as U+0300 after the "ma" built from the
    // \x03-wrapped parts.
    EXPECT_EQ(view.pane(Pane::Pinyin), QString::fromUtf16(u"Bo :ma\u0300\r\n"));
    // In the multi pane the number becomes U+963F and the \x02-led "ok:" becomes " ok".
    EXPECT_EQ(view.pane(Pane::Multi), "Bo :" + A + " ok\r\n");

    // Control characters inside an argument never travel on; a forged user
    // list inside a line ends the line and goes nowhere; the sender hears
    // nothing of its own lines.
    a->take();
    // The \x11 and \x05 bytes are removed, so the relayed text reads "xevily".
    bo->send(b("\x01" "chat;Bo :x\x11" "evil\x05" "y\r\n"));
    ASSERT_TRUE(a->waitForText(b("y\r\n")));
    EXPECT_EQ(a->take(), b("\x01" "chat;Bo :xevily\r\n"));
    // A \x11user; sequence inside the text cuts the line there, and only "x" is relayed.
    bo->send(b("\x01" "chat;Bo :x\x11user;evil\x03\r\n"));
    ASSERT_TRUE(a->waitForText(b("x\r\n")));
    EXPECT_EQ(a->take(), b("\x01" "chat;Bo :x\r\n"));
    // Across the whole test Bo receives nothing, not even its own lines.
    EXPECT_EQ(bo->received, QByteArray());
}

TEST_F(ChatServerTest, StudentDrawingGoesToTheTeachersBoxesOnly)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    bo->send(build(MessageId::Width, u"7"));
    bo->send(build(MessageId::Color, u"255"));
    // Bo is socket 1, so each recorded line and the clear carry socket 1.
    bo->send(drawMessage(MessageId::Draw, 100, 200, 300, 400));
    bo->send(build(MessageId::Draw, u"5:6"));
    bo->send(build(MessageId::Width, u"25"));
    bo->send(build(MessageId::Width, u"0.4"));
    bo->send(build(MessageId::Draw, u"1:1:2:2"));
    // Of the six draw commands, the malformed or oversized ones leave three lines.
    bo->send(build(MessageId::Draw, u"99999:1:2:2"));
    bo->send(build(MessageId::Clear));
    ASSERT_TRUE(waitUntil([&] { return !view.cleared.empty(); }));

    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[0].socket, 1);
    EXPECT_EQ(view.lines[0].full, QLineF(100, 200, 300, 400));
    // The mini line is the full line halved: (100, 200, 300, 400) becomes (50, 100, 150, 200).
    EXPECT_EQ(view.lines[0].mini, QLineF(50, 100, 150, 200));
    EXPECT_EQ(view.lines[0].fullPen, (Pen{7, 255}));
    EXPECT_EQ(view.lines[0].miniPen, (Pen{4, 255})); // 3.5 rounds to even
    // A draw with only two coordinates fills the missing end point with zeros.
    EXPECT_EQ(view.lines[1].full, QLineF(5, 6, 0, 0));
    // Width 25 is cut to 20, and the later width of 0.4 leaves the pen at 20; the mini pen is half
    // that, 10.
    EXPECT_EQ(view.lines[2].fullPen.width, 20); // the widest pen offered
    EXPECT_EQ(view.lines[2].miniPen.width, 10);
    EXPECT_EQ(view.cleared, std::vector<int>{1});
    EXPECT_EQ(a->received, QByteArray());
}

TEST_F(ChatServerTest, RenameNamesTheOldNicknameAndRefusesTakenOnes)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    bo->send(b("\x01" "chnick;Bob\r"));
    // A rename sends the notice and clearlist, then one user line per entry, unlike the single
    // joined list sent at login.
    const QByteArray expected = chnickNoticeMessage(u"Bo", u"Bob") + b("\x01" "clearlist;")
                                + b("\x11user;Teacher\x03") + b("\x11user;Ann\x03") + b("\x11user;Bob\x03");
    ASSERT_TRUE(a->waitForText(expected));
    ASSERT_TRUE(bo->waitForText(expected));
    EXPECT_EQ(a->take(), expected);
    EXPECT_EQ(bo->take(), expected);
    EXPECT_TRUE(view.pane(Pane::Chat).endsWith("Bo is now known as Bob...\r\n"));
    // Bo is socket 1, so the new name lands in entry 2.
    EXPECT_EQ(server->users().entry(2), "Bob");

    // Ann renaming to Bob's or the teacher's name is refused.
    for (const char* taken : {"BOB", "TEACHER", ""}) {
        a->send(b("\x01" "chnick;") + taken + "\r");
        ASSERT_TRUE(a->waitForText(b("\x01nonick;\r"))) << taken;
        EXPECT_EQ(a->take(), b("\x01nonick;\r"));
    }
    // The pane text is checked exactly as the server writes it.
    EXPECT_TRUE(view.pane(Pane::Chat).endsWith("Nick Colission Detected.\r\n"));
    EXPECT_EQ(server->users().entries(), QStringList({"Teacher", "Ann", "Bob"}));
    // A new letter case of one's own name is a rename like any other.
    a->send(b("\x01" "chnick;ANN\r"));
    ASSERT_TRUE(bo->waitForText(chnickNoticeMessage(u"Ann", u"ANN")));
}

TEST_F(ChatServerTest, LeavingOrVanishingEmptiesTheEntryAtOnce)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    auto cy = join("Cy");

    // Bo says goodbye and leaves.
    bo->send(chatMessage(u"Bo", u"Has left the building"));
    bo->send(build(MessageId::Closed));
    // Bo's entry stays in the list as an empty name, so the entries after it keep their positions.
    const QByteArray list = b("\x01" "clearlist;") + b("\x11user;Teacher\x03") + b("\x11user;Ann\x03")
                            + b("\x11user;\x03") + b("\x11user;Cy\x03");
    ASSERT_TRUE(a->waitForText(list));
    ASSERT_TRUE(cy->waitForText(list)); // the socket after the closed one too
    EXPECT_EQ(a->take(), b("\x01" "chat;Bo :Has left the building\r\n") + list);
    EXPECT_EQ(server->users().entries(), QStringList({"Teacher", "Ann", "", "Cy"}));
    // The view is told to reset socket 1, the one Bo used.
    EXPECT_EQ(view.resets, std::vector<int>{1});

    // Cy's connection breaks without a word.
    cy->socket.abort();
    ASSERT_TRUE(waitUntil([&] { return server->users().entry(3).isEmpty(); }));
    // Once Cy vanishes, the list sent to Ann holds two empty entries in a row.
    ASSERT_TRUE(a->waitForText(b("\x11user;\x03") + b("\x11user;\x03")));

    // The next student takes the lowest free socket and its own entry.
    joined = {a.get()};
    auto dee = join("Dee");
    // Dee takes socket 1 and so entry 2; entry 3 stays empty, since the list is not compacted.
    EXPECT_EQ(server->users().entries(), QStringList({"Teacher", "Ann", "Dee", ""}));
    EXPECT_TRUE(server->isConnected(1));
    EXPECT_EQ(server->dispatcher().nickOf(1), "Dee");
}

TEST_F(ChatServerTest, OversizedInputDropsTheConnection)
{
    auto a = join("Ann");
    auto bo = join("Bo");
    // 70 KiB of text with no line end is sent; the server drops Bo rather than relay it.
    bo->send(b("\x01" "chat;Bo :") + QByteArray(70 * 1024, 'x'));
    ASSERT_TRUE(waitUntil([&] { return bo->socket.state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(a->waitForText(b("\x11user;\x03")));
    // None of the oversized text reached Ann.
    EXPECT_FALSE(a->received.contains("xxxx"));
    EXPECT_EQ(server->users().entries(), QStringList({"Teacher", "Ann", ""}));
}

TEST_F(ChatServerTest, AddressesListAndClassroomWords)
{
    server->setTeacherAddress("10.0.0.1");
    auto a = join("Ann");
    // Entry 0 answers with the address set for the teacher, not a socket's.
    a->send(whoUserMessage(0));
    ASSERT_TRUE(a->waitForText(b("\x01NameIP;10.0.0.1")));
    a->send(whoUserMessage(9));
    a->send(build(MessageId::WhoUser, u"x"));
    // Entry 1 is Ann, socket 0, so the reply is her connection's loopback address.
    a->send(whoUserMessage(1));
    ASSERT_TRUE(a->waitForText(b("\x01NameIP;127.0.0.1")));
    EXPECT_EQ(a->take(), b("\x01NameIP;10.0.0.1") + b("\x01NameIP;127.0.0.1"));

    a->send(build(MessageId::StudentId, u"17"));
    a->send(newStudentIdMessage(u"", u"Ann", u"SE", u"3b"));
    a->send(build(MessageId::MsgBoardHeading, u"\x02Hi:"));
    a->send(build(MessageId::MsgBoardMessage, u"-27073:"));
    a->send(valtSubjectMessage(u"12", u"\x02Re.:", u"-27073:"));
    a->send(build(MessageId::TestsvarChinese, u"-27073:"));
    a->send(build(MessageId::TestsvarPinyin, u"ma1"));
    a->send(build(MessageId::TestsvarTranslation, u"horse"));
    // Nine calls: the fill from Ann's join plus the eight lines sent here.
    ASSERT_TRUE(waitUntil([&] { return classroom.seen.size() == 9; }));
    // The new-student fields are joined with \x02, and the reply's subject, title and text with
    // \x05.
    EXPECT_EQ(classroom.seen, QStringList({"0 fill ", "0 studentid 17", "0 newstudentid \x02" "Ann\x02SE\x02" "3b",
                                           "0 heading \x02Hi:", "0 message -27073:",
                                           "0 reply 12\x05\x02Re.:\x05-27073:", "0 answer1 -27073:",
                                           "0 answer0 ma1", "0 answer2 horse"}));
}

TEST_F(ChatServerTest, ServerButtonAndTheSizeOfTheClass)
{
    auto a = join("Ann");
    server->pressServerButton();
    EXPECT_EQ(view.caption_, "Set me up as server");
    EXPECT_EQ(view.status, "Idle");
    EXPECT_FALSE(server->isListening());
    // Stopping the listener leaves students that have already joined connected.
    EXPECT_TRUE(server->isConnected(0)); // students stay
    server->pressServerButton();
    EXPECT_TRUE(server->isListening());

    // A second server on a port that is taken stays idle.
    chattest::RecordingView otherView;
    ChatServerOptions taken;
    taken.address = QHostAddress::LocalHost;
    taken.port = server->serverPort();
    // The second server asks for the port the first already holds, so its listen fails.
    ChatServer second(otherView, "T2", taken);
    second.pressServerButton();
    EXPECT_EQ(second.serverCaption(), "Set me up as server");
    // A failed start writes nothing to its view; the caption stays empty.
    EXPECT_EQ(otherView.caption_, "");
}

TEST_F(ChatServerTest, AFullClassTurnsAwayTheNextConnection)
{
    ChatServerOptions small;
    small.maxStudents = 2;
    // Clearing joined before start replaces the server means join never waits on clients of the
    // server being replaced.
    joined.clear();
    start(small);
    auto a = join("Ann");
    auto bo = join("Bo");
    Client third(server->serverPort());
    // With two students already in, the server closes the third connection, and the count stays at
    // two.
    ASSERT_TRUE(waitUntil([&] { return third.socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server->studentCount(), 2);
}

int main(int argc, char** argv)
{
    // QCoreApplication must exist before any test, since the sockets and waits run on its event
    // loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
