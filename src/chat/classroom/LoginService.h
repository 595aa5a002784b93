#pragma once

#include "chat/server/LoginHandler.h"

#include <QObject>

#include <set>

namespace chat::server {
class StudentTransport;
}

namespace chat::classroom {

class Roster;
class StudentStore;
class TestPanel;
class TestView;

// Registration of new students and their log-in to tests. A student is
// always the nickname of its own connection, never a name it sends; an id
// is a whole number; an id logged in on another connection is refused; a
// connection registers once. The new id goes out only once its row is
// saved. Every answer is charged to the asker's relay budget, as any reply
// is; the look-up itself pays from its reading budget.
class LoginService : public server::LoginHandler {
public:
    LoginService(StudentStore& store, TestPanel& panel, server::StudentTransport& transport, const Roster& roster,
                 TestView& view);

    void studentId(int socket, const QString& argument) override;
    void newStudentId(int socket, const QString& argument) override;

    // The connection of socket k is gone: a new one there may register.
    void forget(int socket) { m_registered.erase(socket); }

private:
    // Sends an answer to the student on socket; its relay budget pays.
    void reply(int socket, const QByteArray& message);
    bool loggedInElsewhere(int socket, const QString& id) const;

    StudentStore& m_store;
    TestPanel& m_panel;
    server::StudentTransport& m_transport;
    const Roster& m_roster;
    TestView& m_view;
    std::set<int> m_registered;
};

} // namespace chat::classroom
