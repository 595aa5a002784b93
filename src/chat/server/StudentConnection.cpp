#include "chat/server/StudentConnection.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace chat::server {

StudentConnection::StudentConnection(QTcpSocket* socket, qsizetype bufferLimit, int quietMs,
                                     QObject* parent)
    : QObject(parent)
    , socket_(socket)
    , framer_(bufferLimit)
{
    socket_->setParent(this);
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, &StudentConnection::deliverTail);
    connect(socket_, &QTcpSocket::readyRead, this, &StudentConnection::readAll);
    connect(socket_, &QTcpSocket::disconnected, this, &StudentConnection::lost);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            lost();
    });
}

StudentConnection::~StudentConnection() = default;

bool StudentConnection::isConnected() const
{
    return !shutDown_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool StudentConnection::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    return socket_->write(message) == message.size();
}

QString StudentConnection::peerAddress() const
{
    const QHostAddress a = socket_->peerAddress();
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : a.toString();
}

void StudentConnection::shutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    quiet_.stop();
    socket_->disconnect(this);
    socket_->abort();
}

void StudentConnection::readAll()
{
    if (shutDown_)
        return;
    QList<protocol::Message> messages;
    const bool ok = framer_.feed(socket_->readAll(), messages);
    // A handler may shut this connection down; stop delivering then.
    QPointer<StudentConnection> self(this);
    for (const protocol::Message& m : messages) {
        if (!self || shutDown_)
            return;
        emit messageReceived(m);
    }
    if (!self || shutDown_)
        return;
    if (!ok) {
        emit overflow();
        return;
    }
    if (framer_.hasTail())
        quiet_.start();
    else
        quiet_.stop();
}

void StudentConnection::deliverTail()
{
    protocol::Message m;
    if (!shutDown_ && framer_.takeTail(m))
        emit messageReceived(m);
}

void StudentConnection::lost()
{
    if (shutDown_)
        return;
    // Whatever arrived last is still handled ("closed;" before the close).
    QPointer<StudentConnection> self(this);
    if (socket_->bytesAvailable() > 0)
        readAll();
    if (!self || shutDown_)
        return;
    deliverTail();
    if (!self || shutDown_)
        return;
    emit gone();
}

} // namespace chat::server
