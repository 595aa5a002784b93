#include "chat/server/StudentConnection.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace chat::server {

namespace {

void keepAlive(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return;
    // The kernel's defaults wait two hours before the first probe.
    const int idle = StudentConnection::kKeepAliveIdleS;
    const int interval = StudentConnection::kKeepAliveIntervalS;
    const int probes = StudentConnection::kKeepAliveProbes;
    const unsigned userTimeoutMs = unsigned(idle + interval * probes) * 1000u;
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    // Keep-alive probes wait while sent data is unacknowledged; without this
    // a vanished machine would be retried for a quarter of an hour.
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

} // namespace

QString StudentConnection::plainAddress(const QHostAddress& a)
{
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : a.toString();
}

StudentConnection::StudentConnection(QTcpSocket* socket, const ConnectionLimits& limits, QObject* parent)
    : QObject(parent)
    , socket_(socket)
    , limits_(limits)
    , framer_(limits.input)
    , peerAddress_(plainAddress(socket->peerAddress()))
{
    socket_->setParent(this);
    keepAlive(*socket_);
    quiet_.setSingleShot(true);
    quiet_.setInterval(limits_.quietMs);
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
    return !shutDown_ && !backlogged_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool StudentConnection::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    if (socket_->bytesToWrite() + message.size() > limits_.output) {
        backlogged_ = true;
        // Reported later: the sender may be walking the sockets or the list.
        QMetaObject::invokeMethod(this, &StudentConnection::backlogged, Qt::QueuedConnection);
        return false;
    }
    return socket_->write(message) == message.size();
}

bool StudentConnection::stopReading()
{
    if (shutDown_)
        return false;
    shutDown_ = true;
    quiet_.stop();
    socket_->disconnect(this);
    return true;
}

void StudentConnection::shutDown()
{
    if (stopReading())
        socket_->abort();
}

void StudentConnection::finish()
{
    if (!stopReading())
        return;
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, this, [this] {
        socket_->abort();
        deleteLater();
    });
    socket_->disconnectFromHost();
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void StudentConnection::readAll()
{
    if (shutDown_)
        return;
    // A handler may shut this connection down; stop delivering then.
    QPointer<StudentConnection> self(this);
    // At most the input limit at a time, so a flood of small messages is never
    // held as one long list.
    while (socket_->bytesAvailable() > 0) {
        QList<protocol::Message> messages;
        const bool ok = framer_.feed(socket_->read(limits_.input), messages);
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
    const bool broken = socket_->error() != QAbstractSocket::UnknownSocketError
                        && socket_->error() != QAbstractSocket::RemoteHostClosedError;
    emit gone(broken, broken ? socket_->errorString() : QStringLiteral("closed by the student"));
}

} // namespace chat::server
