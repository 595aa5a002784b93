// The peer link between students' windows: off unless allowed; when on, only
// addresses the server named may connect, and a peer can only show chat lines
// and drawing.
#include "ClientClassroom.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace chat::client;
using chattest::Client;
using chattest::kLocal;
using chattest::waitUntil;

using PeerLinkTest = chattest::Classroom;

namespace {

// A port on loopback where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST_F(PeerLinkTest, IsOffUnlessTheStudentAllowsIt)
{
    auto ann = join("Ann");
    auto bo = join("Bo");
    EXPECT_FALSE(ann->client->peerLink().isAllowed());
    EXPECT_FALSE(ann->client->peerLink().isListening());

    // Asking for Bo's address still works; no link is opened.
    ann->client->chooseUser(2);
    ann->client->refreshUserList();
    ASSERT_TRUE(waitUntil([&] { return ann->view.users.size() == 3; }));
    EXPECT_EQ(ann->client->peerAddress(), kLocal);
    EXPECT_EQ(ann->client->peerLink().linkCount(), 0);
}

TEST_F(PeerLinkTest, OnlyNamedAddressesConnectAndOnlyChatAndDrawingShow)
{
    const quint16 nowhere = closedPort();
    auto bo = join("Bo", [&](ClientOptions& o) { o.peer.remotePort = nowhere; });
    PeerLink& boLink = bo->client->peerLink();
    ASSERT_TRUE(boLink.setAllowed(true));
    const quint16 boPort = boLink.listeningPort();
    auto ann = join("Ann", [&](ClientOptions& o) { o.peer.remotePort = boPort; });

    // A stranger: no reply of the server has named any address to Bo yet.
    {
        Client stranger(boPort);
        ASSERT_TRUE(waitUntil([&] { return stranger.socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(boLink.linkCount(), 0);
    }

    // Bo asks about Ann: her address (loopback) may connect from now on.
    // Bo's own link towards it finds nobody and is freed.
    bo->client->chooseUser(2);
    bo->client->refreshUserList();
    ASSERT_TRUE(waitUntil([&] { return bo->view.users.size() == 3 && boLink.linkCount() == 0; }));

    // A listed peer may show chat lines and drawing, nothing else.
    Client listed(boPort);
    ASSERT_TRUE(waitUntil([&] { return boLink.linkCount() == 1; }));
    const QStringList usersBefore = bo->view.users;
    listed.send("\x01nonick;\r\x01"
                "clearlist;\x11user;X\x03\x01"
                "chnick;Ann Is now known as Bo...\r\n"
                "\x01time;T :x\r\n\x01msgarray1"
                "1\x0eh\x0fm\x10\x01"
                "draw;1:2:3:4\r"
                "\x01"
                "chat;Teacher :hello\r\n");
    ASSERT_TRUE(bo->waitForPane(Pane::Chat, "Ann :hello\r\n"));
    EXPECT_EQ(bo->view.users, usersBefore);
    EXPECT_TRUE(bo->client->isConnected());
    EXPECT_EQ(bo->client->nickname(), "Bo");
    EXPECT_FALSE(bo->view.pane(Pane::Chat).contains("Nick Colission"));
    EXPECT_FALSE(bo->view.pane(Pane::Chat).contains("known as"));
    EXPECT_TRUE(bo->view.logOf("test").isEmpty());
    EXPECT_TRUE(bo->view.logOf("board").isEmpty());
    EXPECT_EQ(bo->view.logOf("line"), QStringList{"line 1,2-3,4 w10 c0"});

    // A peer that goes frees its link.
    listed.socket.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return boLink.linkCount() == 0; }));

    // Ann, with the link on, links to Bo when she chooses him.
    ASSERT_TRUE(ann->client->peerLink().setAllowed(true));
    ann->client->chooseUser(1);
    ASSERT_TRUE(waitUntil([&] { return boLink.linkCount() == 1 && ann->client->peerLink().linkCount() == 1; }));

    // Bo turns the link off: his links close, and Ann's link goes with them.
    boLink.setAllowed(false);
    EXPECT_EQ(boLink.linkCount(), 0);
    EXPECT_FALSE(boLink.isListening());
    ASSERT_TRUE(waitUntil([&] { return ann->client->peerLink().linkCount() == 0; }));
}

TEST_F(PeerLinkTest, APortInUseLeavesTheWindowWithoutTheLink)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    auto ann = join("Ann", [&](ClientOptions& o) { o.peer.listenPort = taken.serverPort(); });
    QString error;
    EXPECT_FALSE(ann->client->peerLink().setAllowed(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ann->client->peerLink().isListening());
    EXPECT_TRUE(ann->client->sendChat("still here"));
}
