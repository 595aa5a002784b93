#pragma once

#include "chat/protocol/Framer.h"
#include "chat/protocol/Message.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace chat::client {

// One socket of the student's window with its receive buffer. It hands over
// whole messages whatever the TCP reads were, delivers an unterminated last
// message after a short quiet time, passes over a message longer than its
// limit (the connection stays), and reports once when a connection that was
// open is gone.
class FramedSocket : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype message = protocol::Framer::kDefaultLimit;
        qsizetype board = 0; // the board's rows, when this socket carries them
        int quietMs = 40;    // until an unterminated last message counts as whole
    };

    // Takes the socket over (connected already, or about to connect).
    FramedSocket(QTcpSocket* socket, const Limits& limits, QObject* parent = nullptr);
    ~FramedSocket() override;

    QTcpSocket* socket() const { return m_socket; }
    bool isConnected() const;
    // Writes one whole message; false when it could not be handed over.
    bool send(const QByteArray& message);
    // Forgets what is buffered and stops handing over the messages of the
    // read in progress.
    void dropPending();
    // Stops reading and drops the connection at once; no signal follows.
    void shutDown();

signals:
    void messageReceived(const chat::protocol::Message& message);
    // The connection was open and is gone (closed by the other side or broken).
    void gone();

private:
    void readAll();
    void deliverTail();
    void lost();

    QTcpSocket* m_socket;
    protocol::Framer m_framer;
    QTimer m_quiet;
    quint64 m_drops = 0; // counts dropPending() calls, so a delivery loop sees one
    bool m_wasConnected = false;
    bool m_shutDown = false;
};

} // namespace chat::client
