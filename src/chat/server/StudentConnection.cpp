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
    , m_socket(socket)
    , m_limits(limits)
    , m_framer(limits.input)
    , m_peerAddress(plainAddress(socket->peerAddress()))
{
    m_socket->setParent(this);
    keepAlive(*m_socket);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(m_limits.quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &StudentConnection::deliverTail);
    connect(m_socket, &QTcpSocket::readyRead, this, &StudentConnection::readAll);
    connect(m_socket, &QTcpSocket::disconnected, this, &StudentConnection::lost);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            lost();
    });
}

StudentConnection::~StudentConnection() = default;

bool StudentConnection::isConnected() const
{
    return !m_shutDown && !m_backlogged && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool StudentConnection::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    if (m_socket->bytesToWrite() + message.size() > m_limits.output) {
        m_backlogged = true;
        // Reported later: the sender may be walking the sockets or the list.
        QMetaObject::invokeMethod(this, &StudentConnection::backlogged, Qt::QueuedConnection);
        return false;
    }
    return m_socket->write(message) == message.size();
}

bool StudentConnection::stopReading()
{
    if (m_shutDown)
        return false;
    m_shutDown = true;
    m_quiet.stop();
    m_socket->disconnect(this);
    return true;
}

void StudentConnection::shutDown()
{
    if (stopReading())
        m_socket->abort();
}

void StudentConnection::finish()
{
    if (!stopReading())
        return;
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, this, [this] {
        m_socket->abort();
        deleteLater();
    });
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

void StudentConnection::readAll()
{
    if (m_shutDown)
        return;
    // A handler may shut this connection down; stop delivering then.
    QPointer<StudentConnection> self(this);
    // At most the input limit at a time, so a flood of small messages is never
    // held as one long list.
    while (m_socket->bytesAvailable() > 0) {
        QList<protocol::Message> messages;
        const bool ok = m_framer.feed(m_socket->read(m_limits.input), messages);
        for (const protocol::Message& m : messages) {
            if (!self || m_shutDown)
                return;
            emit messageReceived(m);
        }
        if (!self || m_shutDown)
            return;
        if (!ok) {
            emit overflow();
            return;
        }
    }
    if (m_framer.hasTail())
        m_quiet.start();
    else
        m_quiet.stop();
}

void StudentConnection::deliverTail()
{
    protocol::Message m;
    if (!m_shutDown && m_framer.takeTail(m))
        emit messageReceived(m);
}

void StudentConnection::lost()
{
    if (m_shutDown)
        return;
    // Whatever arrived last is still handled ("closed;" before the close).
    QPointer<StudentConnection> self(this);
    if (m_socket->bytesAvailable() > 0)
        readAll();
    if (!self || m_shutDown)
        return;
    deliverTail();
    if (!self || m_shutDown)
        return;
    const bool broken = m_socket->error() != QAbstractSocket::UnknownSocketError
                        && m_socket->error() != QAbstractSocket::RemoteHostClosedError;
    emit gone(broken, broken ? m_socket->errorString() : QStringLiteral("closed by the student"));
}

} // namespace chat::server
