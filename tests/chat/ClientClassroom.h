#pragma once

// A teacher's server engine on loopback and the students' client engines
// that join it, for the chat client's tests.
#include "ClientTestSupport.h"

#include "chat/client/ChatClient.h"
#include "chat/server/BoardHandler.h"
#include "chat/server/ChatServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace chattest {

inline const QString kLocal = QStringLiteral("127.0.0.1");

// One student's window: the recording view and its engine, pointed at the
// server's port on loopback; its peer link listens on a free port.
struct Student {
    Student(quint16 port, const QString& nick, const std::function<void(chat::client::ClientOptions&)>& adjust = {})
    {
        chat::client::ClientOptions options;
        options.serverPort = port;
        options.peer.address = QHostAddress::LocalHost;
        options.peer.listenPort = 0;
        if (adjust)
            adjust(options);
        client = std::make_unique<chat::client::ChatClient>(view, options);
        client->parser().setTestHandler(&view);
        client->parser().setBoardHandler(&view);
        client->setNickname(nick);
        client->setRemoteHost(kLocal);
        QObject::connect(&client->peerLink(), &chat::client::PeerLink::linksChanged, [] { Probe::instance().poke(); });
    }
    bool waitForPane(chat::client::Pane pane, const QString& text)
    {
        return waitUntil([&] { return view.pane(pane).contains(text); });
    }

    RecordingClientView view;
    std::unique_ptr<chat::client::ChatClient> client;
};

struct BoardRequests : chat::server::BoardHandler {
    void heading(int, const QString&) override {}
    void message(int, const QString&) override {}
    void reply(int, const QString&) override {}
    void fill(int socket) override
    {
        fills.push_back(socket);
        Probe::instance().poke();
    }
    std::vector<int> fills;
};

class Classroom : public ::testing::Test {
protected:
    void SetUp() override
    {
        chat::server::ChatServerOptions options;
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        m_server = std::make_unique<chat::server::ChatServer>(m_serverView, "Teacher", options);
        m_server->dispatcher().setBoardHandler(&m_board);
        m_server->pressServerButton();
        ASSERT_TRUE(m_server->isListening());
    }

    // A student that has connected and joined; every earlier student has
    // seen the join.
    std::unique_ptr<Student> join(const QString& nick,
                                  const std::function<void(chat::client::ClientOptions&)>& adjust = {})
    {
        auto s = std::make_unique<Student>(m_server->serverPort(), nick, adjust);
        s->client->pressConnectButton();
        EXPECT_TRUE(waitUntil([&] { return s->client->hasJoined(); })) << nick.toStdString();
        for (Student* other : m_students)
            EXPECT_TRUE(other->waitForPane(chat::client::Pane::Chat, nick + " Has joined Brushtalk"));
        m_students.push_back(s.get());
        return s;
    }

    RecordingView m_serverView;
    BoardRequests m_board;
    std::unique_ptr<chat::server::ChatServer> m_server;
    std::vector<Student*> m_students;
};

} // namespace chattest
