/*
 * Answers the Roster questions by reading straight from a live ChatServer, which it holds by
 * reference and does not own, so it must not outlive that server.
 */
#pragma once

#include "chat/classroom/Roster.h"
#include "chat/server/ChatServer.h"

namespace chat::classroom {

// The roster of a running chat server.
class ServerRoster : public Roster {
public:
    explicit ServerRoster(server::ChatServer& server) : m_server(server) {}
    QString nickOf(int socket) const override { return m_server.dispatcher().nickOf(socket); }
    quint64 joinOf(int socket) const override { return m_server.dispatcher().joinOf(socket); }
    // The teacher's name is entry 0 of the server's user list.
    QString teacherNick() const override { return m_server.users().entry(0); }
    server::Allowance* allowanceOf(int socket) const override { return m_server.allowance(socket); }

private:
    server::ChatServer& m_server;
};

} // namespace chat::classroom
