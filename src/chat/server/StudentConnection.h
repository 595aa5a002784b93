#pragma once

#include "chat/protocol/Framer.h"
#include "chat/protocol/Message.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace chat::server {

// One student's socket with its receive buffer. It hands over whole
// messages whatever the TCP reads were, delivers an unterminated last
// message after a short quiet time, and reports when the connection is gone
// or sent more than the buffer may hold.
class StudentConnection : public QObject {
    Q_OBJECT
public:
    StudentConnection(QTcpSocket* socket, qsizetype bufferLimit, int quietMs, QObject* parent = nullptr);
    ~StudentConnection() override;

    bool isConnected() const;
    bool send(const QByteArray& message);
    QString peerAddress() const;
    // Stops reading and drops the connection; no signal follows.
    void shutDown();

signals:
    void messageReceived(const chat::protocol::Message& message);
    void gone();     // the peer closed or the connection broke
    void overflow(); // more than the buffer limit without an end

private:
    void readAll();
    void deliverTail();
    void lost();

    QTcpSocket* socket_;
    protocol::Framer framer_;
    QTimer quiet_;
    bool shutDown_ = false;
};

} // namespace chat::server
