#pragma once

#include <QByteArray>
#include <QString>

namespace chat::server {

struct Allowance;

// The student sockets as the dispatcher sees them, by socket index.
class StudentTransport {
public:
    virtual ~StudentTransport() = default;
    // One more than the highest socket index ever used.
    virtual int socketCount() const = 0;
    virtual bool isConnected(int socket) const = 0;
    // Writes one whole message; false when the socket is not connected.
    virtual bool send(int socket, const QByteArray& message) = 0;
    // The connection's real peer address ("10.0.0.5").
    virtual QString peerAddress(int socket) const = 0;
    // Closes the socket and frees it for the next student.
    virtual void close(int socket) = 0;
    // The same, once what was sent on it has been written.
    virtual void closeAfterSending(int socket) { close(socket); }
    // The server sent bytes (to anyone, the teacher's pane counted too)
    // because of what the student on socket k said: its relay budget pays.
    virtual void chargeRelay(int /*socket*/, qint64 /*bytes*/) {}
    // The student on socket k drew (a stroke's piece, a pen width or colour,
    // a clear): its drawing budget pays.
    virtual void chargeDrawing(int /*socket*/, qint64 /*pieces*/) {}
    // What the student on socket k has spent of what a student may make the
    // server do; nullptr when no connection is there.
    virtual Allowance* allowance(int /*socket*/) { return nullptr; }
    // The student on socket k is joining under nick: what that name left at
    // its address within the last minute becomes its own (AddressLedger).
    virtual void takeOverAllowance(int /*socket*/, const QString& /*nick*/) {}
};

} // namespace chat::server
