/*
 * Makes the chat lines, spoken by the teacher, that tell a student why her connection ends or that
 * her lines wait, and ends connections after such words. An ended connection or socket is parented
 * to m_ending while its words go out. Each end first calls makeRoom, which closes the oldest
 * ending ones at once until there is room for one more.
 */
#include "chat/server/Farewells.h"

#include "chat/protocol/Builders.h"
#include "chat/server/StudentConnection.h"
#include "chat/server/UserList.h"

#include <QTcpSocket>

namespace chat::server {

Farewells::Farewells(const UserList& users) : m_users(users) {}

QByteArray Farewells::teacherLine(const QString& text) const
{
    // entry(0) is read each time a line is made, so the name in it is the teacher's name as it is
    // then.
    return protocol::build(protocol::MessageId::ChatToStudents, protocol::spokenBy(m_users.entry(0), text));
}

QByteArray Farewells::classFull(int places) const
{
    return teacherLine(
        QStringLiteral("The class is full: all %1 places are taken. Try again when someone leaves.").arg(places));
}

QByteArray Farewells::gaveWay() const
{
    return teacherLine(QStringLiteral("Too many connections were waiting to join, and yours had waited longest "
                                      "without a nickname: it was closed. Connect again to join."));
}

QByteArray Farewells::noNickInTime(int deadlineMs) const
{
    // Integer division truncates, e.g. 15500 ms reads as 15 seconds.
    return teacherLine(
        QStringLiteral("No nickname came within %1 seconds: the connection was closed.").arg(deadlineMs / 1000));
}

QByteArray Farewells::pastThePace() const
{
    return teacherLine(
        QStringLiteral("Too many connections from your address came and went without joining. Try again in a minute."));
}

QByteArray Farewells::floodedPastReadAhead() const
{
    return teacherLine(QStringLiteral("More than %1 MiB of what you sent waited unread, far more than a class needs: "
                                      "the connection was closed.")
                           .arg(protocol::kMaxUnreadBytes / (1024LL * 1024)));
}

QByteArray Farewells::linesWait(qint64 relayBytesPerSecond, qint64 waitMs) const
{
    // KiB truncates (3000 B/s shows 2); seconds round up, so 1001 ms shows 2.
    return teacherLine(
        QStringLiteral("Your line waits: what one student says reaches the class at most %1 KiB a second, "
                       "and your last lines are still on their way. It goes out in about %2 seconds.")
            .arg(relayBytesPerSecond / 1024)
            .arg((waitMs + 999) / 1000));
}

void Farewells::end(StudentConnection* connection, const QByteArray& lastWords)
{
    // Making room before adding keeps the count at kMostEnding at most, and the newest is always
    // added and told.
    makeRoom();
    connection->setParent(&m_ending);
    connection->finish(lastWords);
}

void Farewells::end(QTcpSocket* socket, const QByteArray& lastWords)
{
    makeRoom();
    socket->setParent(&m_ending);
    StudentConnection::endTelling(socket, socket, lastWords, StudentConnection::kLingerMs);
}

void Farewells::makeRoom()
{
    // A flood of refusals may not run the server out of descriptors.
    while (m_ending.children().size() >= kMostEnding) {
        // Children are listed in the order they were added, so the first has been ending longest.
        QObject* longest = m_ending.children().constFirst();
        // Taking it off m_ending shrinks children(), so the loop ends.
        longest->setParent(nullptr);
        StudentConnection::endAtOnce(longest);
    }
}

} // namespace chat::server
