// The chat client engine over loopback with the real server engine: joining,
// refusals, renames, the four chat kinds, drawing, leaving, the server going
// away and connections that never come about; a board that comes slowly.
#include "ClientClassroom.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Limits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace chat::client;
using namespace chat::protocol;
using chat::server::ChatServer;
using chattest::kLocal;
using chattest::Student;
using chattest::waitUntil;

using ClientEngineTest = chattest::Classroom;

namespace {
const QString kA = QStringLiteral("\u963F"); // -27073

// Connects the student to a teacher the test plays itself; the teacher's
// end of the connection, or null.
QTcpSocket* teacherEnd(QTcpServer& teacher, Student& student)
{
    student.client->pressConnectButton();
    if (!waitUntil([&] { return student.client->isConnected(); }))
        return nullptr;
    if (!teacher.hasPendingConnections() && !teacher.waitForNewConnection(3000))
        return nullptr;
    return teacher.nextPendingConnection();
}
} // namespace

TEST_F(ClientEngineTest, JoiningAnnouncesTheStudentAndShowsTheList)
{
    auto li = join("Li");
    EXPECT_EQ(li->view.caption, "Close");
    EXPECT_TRUE(li->view.enabled);
    EXPECT_EQ(li->client->acceptedNickname(), "Li");
    EXPECT_EQ(li->view.users, QStringList({"Teacher", "Li"}));
    EXPECT_TRUE(li->view.pane(Pane::Chat).endsWith("Li Has joined Brushtalk\r\n"));
    EXPECT_EQ(li->client->stateText(), "State = Connected");
    // "Nick", "Ip" and the board request reached the server.
    ASSERT_TRUE(waitUntil([&] { return !m_board.fills.empty(); }));
    EXPECT_EQ(m_server->users().address(1), kLocal);

    auto wang = join("Wang");
    ASSERT_TRUE(waitUntil([&] { return li->view.users.size() == 3; }));
    EXPECT_EQ(li->view.users, QStringList({"Teacher", "Li", "Wang"}));

    // The list on request.
    wang->client->refreshUserList();
    EXPECT_TRUE(wang->view.users.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return wang->view.users.size() == 3; }));
    // A click outside the list asks nothing; a click on Li asks for Li's
    // address, which arrives before the list asked for after it.
    wang->client->chooseUser(7);
    wang->client->chooseUser(1);
    wang->client->refreshUserList();
    ASSERT_TRUE(waitUntil([&] { return wang->view.users.size() == 3; }));
    EXPECT_EQ(wang->client->peerAddress(), kLocal);

    // Blanks around a nickname do not keep a student from joining, whether
    // the server keeps them or trims them.
    Student mei(m_server->serverPort(), "  Mei ");
    mei.client->pressConnectButton();
    ASSERT_TRUE(waitUntil([&] { return mei.client->hasJoined(); }));
}

TEST_F(ClientEngineTest, ARefusedNicknameClosesTheConnectionBeforeJoining)
{
    auto li = join("Li");
    Student twin(m_server->serverPort(), "Li");
    twin.client->pressConnectButton();
    ASSERT_TRUE(twin.waitForPane(Pane::Chat, "Nick Colission Detected.\r\n"));
    EXPECT_FALSE(twin.client->isConnected());
    EXPECT_FALSE(twin.client->hasJoined());
    EXPECT_EQ(twin.view.caption, "Connect");
    EXPECT_TRUE(twin.view.enabled);
    EXPECT_TRUE(twin.view.stateTexts.contains("Your nickname is invalid. Please choose onother one..."));
    EXPECT_TRUE(twin.view.saw("focusnick"));
    EXPECT_FALSE(twin.view.pane(Pane::Chat).contains("Your connections is closed."));
    ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == 1; }));

    // Under another name the same window joins.
    twin.client->setNickname("Li2");
    twin.client->pressConnectButton();
    ASSERT_TRUE(waitUntil([&] { return twin.client->hasJoined(); }));
}

TEST_F(ClientEngineTest, ConnectNeedsANicknameAndAHost)
{
    struct Case {
        const char* nick;
        const char* host;
        const char* error;
    };
    for (const Case& c : {Case{"", "127.0.0.1", "error Unable to complete: You need to type in a nickname first!"},
                          Case{"Li", "  ", "error Unable to complete: You need to type in remotehost first!"}}) {
        Student s(m_server->serverPort(), c.nick);
        s.client->setRemoteHost(c.host);
        s.client->pressConnectButton();
        EXPECT_TRUE(s.view.saw(c.error)) << c.error;
        EXPECT_EQ(s.view.caption, "Connect");
        EXPECT_TRUE(s.view.enabled);
        EXPECT_EQ(s.client->stateNumber(), 0);
    }
    EXPECT_EQ(m_server->studentCount(), 0);
}

TEST_F(ClientEngineTest, RenamesAndARefusedRenameKeepTheAcceptedName)
{
    auto ann = join("Ann");
    auto bo = join("Bo");
    bo->client->setNickname("Bob");
    bo->client->confirmNickname();
    const QString notice = "Bo Is now known as Bob...\r\n";
    ASSERT_TRUE(ann->waitForPane(Pane::Chat, notice));
    ASSERT_TRUE(bo->waitForPane(Pane::Chat, notice));
    EXPECT_EQ(bo->client->acceptedNickname(), "Bob");
    ASSERT_TRUE(waitUntil([&] { return ann->view.users == QStringList({"Teacher", "Ann", "Bob"}); }));

    // Ann asks for Bob's name: refused, and still connected under "Ann".
    ann->client->setNickname("BOB");
    ann->client->confirmNickname();
    ASSERT_TRUE(ann->waitForPane(Pane::Chat, "Nick Colission Detected.\r\n"));
    EXPECT_TRUE(ann->client->isConnected());
    EXPECT_EQ(ann->view.caption, "Close");
    EXPECT_EQ(ann->client->nickname(), "Ann");
    EXPECT_EQ(ann->client->requestedNickname(), "BOB");
    EXPECT_TRUE(ann->view.saw("nickbox Ann"));
    EXPECT_TRUE(ann->view.stateTexts.contains("Your nickname is invalid. Please choose onother one..."));

    // The next rename goes through as usual.
    ann->client->setNickname("Anne");
    ann->client->confirmNickname();
    ASSERT_TRUE(bo->waitForPane(Pane::Chat, "Ann Is now known as Anne...\r\n"));
    ASSERT_TRUE(waitUntil([&] { return ann->client->acceptedNickname() == "Anne"; }));

    // A rename while not connected only remembers the name.
    Student idle(m_server->serverPort(), "Zed");
    idle.client->confirmNickname();
    EXPECT_EQ(idle.client->requestedNickname(), "Zed");
}

TEST_F(ClientEngineTest, TheFourChatKindsReachTheOthersDecoded)
{
    auto ann = join("Ann");
    auto bo = join("Bo");
    EXPECT_TRUE(ann->client->sendChat("hello"));
    EXPECT_TRUE(ann->client->sendChineseChat("-27073:", kA));
    EXPECT_TRUE(ann->client->sendPinyinChat("\x03m:\x03"
                                            "a:&H300:",
                                            QString::fromUtf16(u"ma\u0300")));
    EXPECT_TRUE(ann->client->sendMultiChat("-27073: \x02ok:", kA + " ok"));

    ASSERT_TRUE(bo->waitForPane(Pane::Chat, "Ann :hello\r\n"));
    ASSERT_TRUE(bo->waitForPane(Pane::Chinese, "Ann :" + kA + "\r\n"));
    ASSERT_TRUE(bo->waitForPane(Pane::Pinyin, QString::fromUtf16(u"Ann :ma\u0300\r\n")));
    ASSERT_TRUE(bo->waitForPane(Pane::Multi, "Ann :" + kA + " ok\r\n"));

    // The own panes show the lines as sent; the sender hears nothing back.
    EXPECT_TRUE(ann->view.pane(Pane::Chat).endsWith("Ann - hello\r\n"));
    EXPECT_EQ(ann->view.pane(Pane::Chinese), "Ann:" + kA + "\r");
    EXPECT_EQ(ann->view.pane(Pane::Pinyin), QString::fromUtf16(u"Ann :ma\u0300\r\n"));
    EXPECT_EQ(ann->view.pane(Pane::Multi), "Ann: " + kA + " ok\r\n");
    EXPECT_EQ(m_serverView.pane(chat::server::Pane::Chinese), "Ann :" + kA + "\r\n");

    // A line past the room a line has is not sent: the server would drop
    // Ann for it. Ann's pane shows nothing of it, and Ann stays.
    const QString over(chatTextRoom() + 1, u'x');
    EXPECT_FALSE(ann->client->sendChat(over));
    EXPECT_FALSE(ann->client->sendMultiChat(over, over));
    EXPECT_FALSE(ann->view.pane(Pane::Chat).contains(over));
    EXPECT_TRUE(ann->view.pane(Pane::Multi).endsWith(" ok\r\n"));
    EXPECT_TRUE(ann->client->sendChat("still here"));
    ASSERT_TRUE(bo->waitForPane(Pane::Chat, "Ann :still here\r\n"));

    // The teacher's own lines.
    m_server->sendToConnected(teacherChinaChatMessage(u"Teacher", u"-27073:"));
    m_server->sendToConnected(build(MessageId::TeacherMultiChat, u"Teacher :-27073:"));
    ASSERT_TRUE(ann->waitForPane(Pane::Chinese, "Teacher:" + kA + "\r\n"));
    ASSERT_TRUE(bo->waitForPane(Pane::Multi, "Teacher :" + kA + "\r\n"));
}

TEST_F(ClientEngineTest, AFullClassUsedAsPeopleUseItNeverMeetsABound)
{
    // A full class does at once what people spread over a lesson: joins
    // under names of twenty letters and asks for the board, draws a stroke,
    // says a line of 200 characters, a plain and a mixed line, and renames.
    const auto name = [](const char* stem, int i) {
        return QStringLiteral("%1 %2").arg(stem).arg(i, 2, 10, QChar(u'0'));
    };
    std::vector<std::unique_ptr<Student>> cls;
    for (int i = 0; i < kPlaces; ++i)
        cls.push_back(join(name("Student with a name", i)));
    QString chinese;
    for (int i = 0; i < 200; ++i)
        chinese += code::codeItem(char16_t(0x4E00 + i));
    bool held = false;
    const auto anyHeld = [&] {
        for (int k = 0; k < m_server->socketCount(); ++k)
            held = held || m_server->isHeld(k);
    };
    for (int i = 0; i < kPlaces; ++i) {
        ChatClient& c = *cls[std::size_t(i)]->client;
        c.requestBoard();
        for (int step = 0; step < 60; ++step)
            c.sendDraw(10 * step, 100, 10 * step + 10, 110);
        c.sendChineseChat(chinese, QStringLiteral("x"));
        c.sendChat(QStringLiteral("hello"));
        c.sendMultiChat(code::wordItem(u"and you"), QStringLiteral("and you"));
        c.setNickname(name("Renamed student name", i));
        c.confirmNickname();
        anyHeld();
    }
    // Each student hears every other's three lines and every rename, its
    // own included. The students' state labels tick, so a check now and
    // then is enough.
    QElapsedTimer lastCheck;
    lastCheck.start();
    const auto everyoneHeardAll = [&] {
        anyHeld();
        if (lastCheck.elapsed() < 100)
            return false;
        lastCheck.restart();
        for (const auto& st : cls) {
            const chattest::RecordingClientView& v = st->view;
            if (v.pane(Pane::Chinese).count(u'\r') < kPlaces || v.pane(Pane::Multi).count(u'\n') < kPlaces
                || v.pane(Pane::Chat).count(QStringLiteral(" :hello")) < kPlaces - 1
                || v.pane(Pane::Chat).count(QStringLiteral(" Is now known as ")) < kPlaces)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(everyoneHeardAll, 60000));
    EXPECT_FALSE(held);
    EXPECT_EQ(m_serverView.lines.size(), std::size_t(kPlaces) * 60);
    EXPECT_EQ(m_board.fills.size(), std::size_t(kPlaces) * 2); // at the join and on "Refresh"
    for (int k = 0; k < kPlaces; ++k)
        EXPECT_EQ(m_server->dispatcher().nickOf(k), name("Renamed student name", k));
}

TEST_F(ClientEngineTest, DrawingGoesToTheTeacherAndTheTeachersDrawingComesBack)
{
    auto ann = join("Ann");
    auto bo = join("Bo");
    EXPECT_TRUE(ann->client->sendPenWidth("7"));
    EXPECT_FALSE(ann->client->sendPenWidth("abc"));
    EXPECT_TRUE(ann->client->sendPenColor(255));
    EXPECT_TRUE(ann->client->sendDraw(100, 200, 300, 400));
    EXPECT_TRUE(ann->client->sendClearOwn());
    ASSERT_TRUE(waitUntil([&] { return !m_serverView.cleared.empty(); }));
    ASSERT_EQ(m_serverView.lines.size(), 1u);
    EXPECT_EQ(m_serverView.lines[0].socket, 0);
    EXPECT_EQ(m_serverView.lines[0].full, QLineF(100, 200, 300, 400));
    EXPECT_EQ(m_serverView.lines[0].fullPen, (chat::server::Pen{7, 255}));

    m_server->sendToConnected(build(MessageId::TeacherWidth, u"3"));
    m_server->sendToConnected(build(MessageId::TeacherColor, u"65280"));
    m_server->sendToConnected(drawMessage(MessageId::TeacherDraw, 1, 2, 3, 4));
    m_server->sendToConnected(build(MessageId::TeacherClear));
    for (Student* s : {ann.get(), bo.get()}) {
        ASSERT_TRUE(waitUntil([&] { return s->view.saw("clearother"); }));
        EXPECT_EQ(s->view.logOf("line"), QStringList{"line 1,2-3,4 w3 c65280"});
    }
    // A student's drawing is the teacher's alone.
    EXPECT_TRUE(bo->view.lines.size() == 1);
}

TEST_F(ClientEngineTest, LeavingSaysGoodbyeAndTheButtonWaitsForTheClose)
{
    auto ann = join("Ann");
    auto bo = join("Bo");
    bo->client->pressConnectButton();
    ASSERT_TRUE(waitUntil([&] { return bo->view.caption == "Connect"; }));
    const QStringList buttons = bo->view.logOf("button");
    EXPECT_EQ(buttons.mid(buttons.size() - 2), QStringList({"button Close disabled", "button Connect"}));
    EXPECT_EQ(bo->client->stateNumber(), 0);
    ASSERT_TRUE(ann->waitForPane(Pane::Chat, "Bo :Has left the building\r\n"));
    ASSERT_TRUE(waitUntil([&] { return ann->view.users == QStringList({"Teacher", "Ann", ""}); }));
    EXPECT_FALSE(bo->view.pane(Pane::Chat).contains("Your connections is closed."));

    // Offline, a line is not sent and not echoed; the status says so.
    const QString before = bo->view.pane(Pane::Chat);
    EXPECT_FALSE(bo->client->sendChat("anyone?"));
    EXPECT_FALSE(bo->client->sendChineseChat("-27073:", kA));
    EXPECT_EQ(bo->view.pane(Pane::Chat), before);
    EXPECT_TRUE(bo->view.pane(Pane::Chinese).isEmpty());
    EXPECT_TRUE(bo->view.saw("status Not connected: the message was not sent."));
    EXPECT_FALSE(bo->client->sendDraw(1, 1, 2, 2));

    // The window closing while connected leaves the same way.
    ann->client->leave();
    ASSERT_TRUE(waitUntil([&] { return m_server->studentCount() == 0; }));
    EXPECT_TRUE(m_serverView.pane(chat::server::Pane::Chat).endsWith("Ann :Has left the building\r\n"));
}

TEST_F(ClientEngineTest, TheServerGoingAwayClosesTheConnection)
{
    auto ann = join("Ann");
    m_server.reset();
    ASSERT_TRUE(ann->waitForPane(Pane::Chat, "Your connections is closed.\r\n"));
    EXPECT_EQ(ann->view.caption, "Connect");
    EXPECT_TRUE(ann->view.enabled);
    EXPECT_TRUE(ann->view.stateTexts.contains("Idle"));
    EXPECT_FALSE(ann->client->hasJoined());
    // The state label shows the closed socket at the next tick.
    ASSERT_TRUE(waitUntil([&] { return ann->view.stateTexts.last() == "State = Connection Closed"; }));
}

TEST_F(ClientEngineTest, AConnectionThatFailsOrNeverAnswersSaysSo)
{
    // Nothing listens on a port that was just given back.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    Student refused(closedPort, "Li");
    refused.client->pressConnectButton();
    ASSERT_TRUE(waitUntil([&] { return !refused.view.logOf("error").isEmpty(); }));
    EXPECT_EQ(refused.view.logOf("error"), QStringList{"error Winsock Error: Error in connecting!"});
    EXPECT_EQ(refused.view.caption, "Connect");
    EXPECT_TRUE(refused.view.enabled);

    // A listener whose queue is full never completes the handshake.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const quint16 fullPort = ntohs(addr.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, fullPort);
    ASSERT_TRUE(filler.waitForConnected(3000));

    Student waiting(fullPort, "Li", [](ClientOptions& o) { o.connectTimeoutMs = 300; });
    waiting.client->pressConnectButton();
    EXPECT_FALSE(waiting.view.enabled); // no second connect while this one runs
    ASSERT_TRUE(waitUntil([&] { return !waiting.view.logOf("error").isEmpty(); }));
    EXPECT_EQ(waiting.view.logOf("error"),
              QStringList{"error Winsock Error: Error in connecting! 127.0.0.1 did not answer within 0.3 seconds."});
    EXPECT_EQ(waiting.view.caption, "Connect");
    EXPECT_TRUE(waiting.view.enabled);
    EXPECT_EQ(waiting.client->stateNumber(), 0);
    ::close(fd);
}

TEST(ClientFraming, AnOversizedMessageIsPassedOverAndTheConnectionStays)
{
    QTcpServer teacher;
    ASSERT_TRUE(teacher.listen(QHostAddress::LocalHost, 0));
    Student li(teacher.serverPort(), "Li");
    QTcpSocket* s = teacherEnd(teacher, li);
    ASSERT_NE(s, nullptr);

    // A board as large as a server sends.
    const QByteArray rows = "1\x0e" + QByteArray(kMaxBoardMessageBytes - 100, 'R')
                            + "\x0f"
                              "m\x10";
    // One write, so what follows an oversized message arrives with it.
    s->write("\x01"
             "chat;T :"
             + QByteArray(70 * 1024, 'x') + "\r\n"
             + "\x01"
               "chat;T :after\r\n"
             + "\x01"
               "chinachat;T :"
             + QByteArray(70 * 1024, '1') + "\x01msgarray1" + rows
             + "\x01"
               "chat;T :last\r\n");
    ASSERT_TRUE(li.waitForPane(Pane::Chat, "T :last\r\n"));
    EXPECT_EQ(li.view.pane(Pane::Chat), "T :after\r\nT :last\r\n");
    EXPECT_TRUE(li.view.pane(Pane::Chinese).isEmpty());
    EXPECT_EQ(li.view.logOf("board"), QStringList{QString("board%1 ").arg(int(MessageId::MsgArray1)) + rows});
    EXPECT_TRUE(li.client->isConnected());
}

TEST(ClientFraming, MessagesCutByAPauseOverTheQuietTimeArriveWhole)
{
    constexpr int kQuietMs = 100;
    QTcpServer teacher;
    ASSERT_TRUE(teacher.listen(QHostAddress::LocalHost, 0));
    Student li(teacher.serverPort(), "Li", [](ClientOptions& o) { o.quietMs = kQuietMs; });
    QTcpSocket* s = teacherEnd(teacher, li);
    ASSERT_NE(s, nullptr);
    auto sendCut = [&](const QByteArray& m, qsizetype cut) {
        s->write(m.left(cut));
        s->flush();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3 * kQuietMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        s->write(m.mid(cut));
        s->flush();
    };
    auto cutsOf = [](const QByteArray& m) { return QList<qsizetype>{1, m.size() / 2, m.size() - 1}; };

    // The user list, the relayed multi chat with a ":" word, and the board,
    // each the first message of its kind on the connection or after others.
    const QByteArray users = userListMessage({"Teacher", "Li", "Beatrice"});
    for (const qsizetype cut : cutsOf(users)) {
        li.view.users.clear();
        sendCut(users, cut);
        ASSERT_TRUE(waitUntil([&] { return li.view.users.size() == 3; }));
        EXPECT_EQ(li.view.users, QStringList({"Teacher", "Li", "Beatrice"}));
    }
    const QByteArray multi = build(MessageId::MultiChatRelay, spokenBy(u"Ann", code::wordItem(u"at 10:30")));
    for (const qsizetype cut : cutsOf(multi))
        sendCut(multi, cut);
    ASSERT_TRUE(waitUntil([&] { return li.view.pane(Pane::Multi).count("\r\n") == 3; }));
    EXPECT_EQ(li.view.pane(Pane::Multi), QString("Ann : at 10:30\r\n").repeated(3));
    const QByteArray rows =
        build(MessageId::MsgArray1, "12\x0e" + code::wordItem(u"Homework: page 12", false) + "\x0fm\x10\x0e\x0f\x10");
    for (const qsizetype cut : cutsOf(rows))
        sendCut(rows, cut);
    ASSERT_TRUE(waitUntil([&] { return li.view.logOf("board").size() == 3; }));
    for (const QString& got : li.view.logOf("board"))
        EXPECT_EQ(got, QString("board%1 ").arg(int(MessageId::MsgArray1)) + QString::fromUtf8(rows.mid(10).chopped(1)));
    EXPECT_TRUE(li.client->isConnected());
}

// A board whose first bytes come at once and whose rest comes more than a
// second later crossed a slow link: the next sign gives no time, since the
// server's time would say little of when the board reaches her. A board
// that comes whole at once gives one again.
TEST(ClientFraming, ABoardWhoseRestComesLateLeavesTheNextSignWithoutATime)
{
    QTcpServer teacher;
    ASSERT_TRUE(teacher.listen(QHostAddress::LocalHost, 0));
    Student li(teacher.serverPort(), "Li");
    QTcpSocket* s = teacherEnd(teacher, li);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(li.client->boardWait().isWaiting()); // her join asked for it

    const QByteArray board =
        build(MessageId::MsgArray1, "12\x0e" + code::wordItem(u"Homework: page 12", false) + "\x0fm\x10\x0e\x0f\x10")
        + build(MessageId::MsgArray2, QString());
    auto boardCame = [&](int n) { return waitUntil([&] { return li.view.logOf("board").size() == 2 * n; }); };

    s->write(board.left(40));
    s->flush();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    s->write(board.mid(40));
    ASSERT_TRUE(boardCame(1));
    EXPECT_FALSE(li.client->boardWait().isWaiting());
    ASSERT_TRUE(li.client->requestBoard());
    EXPECT_EQ(li.client->boardWait().text().toStdString(), "Your board is on its way.");

    s->write(board);
    ASSERT_TRUE(boardCame(2));
    ASSERT_TRUE(li.client->requestBoard());
    EXPECT_TRUE(li.client->boardWait().text().startsWith("Your board is on its way: leaves in at most "))
        << li.client->boardWait().text().toStdString();
}
