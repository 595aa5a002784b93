#pragma once

#include "chat/classroom/Roster.h"
#include "chat/server/ChatServer.h"

namespace chat::classroom {

// The roster of a running chat server.
class ServerRoster : public Roster {
public:
    explicit ServerRoster(server::ChatServer& server) : server_(server) {}
    QString nickOf(int socket) const override
    {
        return server_.dispatcher().nickOf(socket);
    }
    QString teacherNick() const override { return server_.users().entry(0); }

private:
    server::ChatServer& server_;
};

} // namespace chat::classroom
