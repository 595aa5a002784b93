#pragma once

#include <QString>

namespace chat::server {
struct Allowance;
}

namespace chat::classroom {

// Who is on which connection, as the chat server knows it: the nickname a
// student joined under (empty while socket k holds no joined student) and
// the teacher's own name.
class Roster {
public:
    virtual ~Roster() = default;
    virtual QString nickOf(int socket) const = 0;
    // The join of the student on socket k: unique per join, kept through
    // renames, 0 while socket k holds no joined student.
    virtual quint64 joinOf(int socket) const = 0;
    virtual QString teacherNick() const = 0;
    // What the student on socket k has spent, taken over from its address's
    // last connection when it reconnected (server::Allowance); nullptr while
    // socket k holds no connection. The roster points at it; it owns none.
    virtual server::Allowance* allowanceOf(int socket) const = 0;
};

} // namespace chat::classroom
