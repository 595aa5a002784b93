#pragma once

#include "chat/protocol/Limits.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace chat::server {

class StudentConnection;
class UserList;

// What the server tells a student about her connection, as a chat line
// from the teacher (the student's window shows it in its plain chat pane):
// why it ends, or that her lines wait; and the connections being ended after
// those words. Each is closed once its words
// are on their way and its peer has read them, at most
// StudentConnection::kLingerMs later. A connection being ended holds a
// descriptor meanwhile, so at most kMostEnding are: past that, the one ending
// longest, its words long on their way, is closed at once, and the newest is
// always told.
class Farewells {
public:
    static constexpr int kMostEnding = 2 * protocol::kPlaces;

    // The teacher's name is entry 0 of users at the time a line is made.
    explicit Farewells(const UserList& users);

    // Every place is held by a student who joined.
    QByteArray classFull(int places) const;
    // It waited longest without joining while room was needed.
    QByteArray gaveWay() const;
    // No nickname came within the join deadline.
    QByteArray noNickInTime(int deadlineMs) const;
    // Its address opened more connections that do not join than the pace.
    QByteArray pastThePace() const;
    // It sent more than the read-ahead while held.
    QByteArray floodedPastReadAhead() const;
    // Not an end: her lines wait for her relay budget, some waitMs more.
    QByteArray linesWait(qint64 relayBytesPerSecond, qint64 waitMs) const;

    // Ends a connection that is no longer served, lastWords last.
    void end(StudentConnection* connection, const QByteArray& lastWords);
    // Ends a socket that was never served, lastWords last.
    void end(QTcpSocket* socket, const QByteArray& lastWords);

private:
    QByteArray teacherLine(const QString& text) const;
    void makeRoom();

    const UserList& m_users;
    QObject m_ending; // parent of those being ended, the one ending longest first
};

} // namespace chat::server
