#pragma once

#include <QTcpServer>

namespace chat::server {

// The listening socket. A connection whose peer has gone before it was
// taken in (reset, or closed with nothing sent: a connect flood's) is closed
// at its accept, before a socket object is made for it, and counted: a
// flood of them costs a few system calls each and writes nothing to the
// console. Its queue is as long as the system allows.
class Listener : public QTcpServer {
    Q_OBJECT
public:
    explicit Listener(QObject* parent = nullptr);

    // The longest listening queue the system allows (its somaxconn).
    static int systemBacklog();
    // Connections closed at their accept since the last call.
    int takeGoneBeforeRead();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    int m_goneBeforeRead = 0;
};

} // namespace chat::server
