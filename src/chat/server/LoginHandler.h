#pragma once

#include <QString>

namespace chat::server {

// Log-in to a test and registration of a new student, filled by the
// classroom. Replies go out through the server on the same socket.
class LoginHandler {
public:
    virtual ~LoginHandler() = default;
    virtual void studentId(int socket, const QString& argument) = 0;
    // argument: id box text, Chr(2), name, Chr(2), country, Chr(2), class
    virtual void newStudentId(int socket, const QString& argument) = 0;
};

} // namespace chat::server
