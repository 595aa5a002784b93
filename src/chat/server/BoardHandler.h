#pragma once

#include <QString>

namespace chat::server {

// The message board's store, filled by the classroom.
class BoardHandler {
public:
    virtual ~BoardHandler() = default;
    virtual void heading(int socket, const QString& code) = 0;
    virtual void message(int socket, const QString& code) = 0;
    // argument: subject number, Chr(5), heading, Chr(5), message
    virtual void reply(int socket, const QString& argument) = 0;
    // The student asked for the whole board.
    virtual void fill(int socket) = 0;
};

} // namespace chat::server
