/*
 * Owns a socket, feeds every read into a Framer and emits each whole message, while a single-shot
 * quiet timer hands over an unterminated last message. Since handlers run inside the emit loop,
 * each step rechecks that this object still exists, is not shut down and has seen no dropPending.
 * The loss of an open connection is reported once, after any remaining data and the tail are
 * delivered.
 */
#include "chat/client/FramedSocket.h"

#include <QPointer>
#include <QTcpSocket>

namespace chat::client {

FramedSocket::FramedSocket(QTcpSocket* socket, const Limits& limits, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_framer(limits.message, protocol::Framer::Oversize::Skip)
{
    m_socket->setParent(this);
    m_framer.setBoardLimit(limits.board);
    // A socket that is open already counts, so its later loss is reported.
    m_wasConnected = m_socket->state() == QAbstractSocket::ConnectedState;
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(limits.quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &FramedSocket::deliverTail);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_wasConnected = true;
        m_framer.clear();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &FramedSocket::readAll);
    connect(m_socket, &QTcpSocket::disconnected, this, &FramedSocket::lost);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // An error on an open connection waits for the disconnected signal.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            lost();
    });
}

FramedSocket::~FramedSocket() = default;

bool FramedSocket::isConnected() const
{
    return !m_shutDown && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool FramedSocket::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    return m_socket->write(message) == message.size();
}

void FramedSocket::dropPending()
{
    ++m_drops;
    m_quiet.stop();
    m_framer.clear();
}

void FramedSocket::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    dropPending();
    // Cuts every signal from the socket to this, so neither gone() nor a read follows.
    m_socket->disconnect(this);
    m_socket->abort();
}

void FramedSocket::readAll()
{
    if (m_shutDown)
        return;
    QList<protocol::Message> messages;
    m_framer.feed(m_socket->readAll(), messages);
    // A handler may drop the rest, shut this socket down or delete it.
    QPointer<FramedSocket> self(this);
    const quint64 drops = m_drops;
    for (const protocol::Message& m : messages) {
        if (!self || m_shutDown || m_drops != drops)
            return;
        emit messageReceived(m);
    }
    if (!self || m_shutDown || m_drops != drops)
        return;
    // Each read restarts the quiet time, so the tail waits a full quietMs without data.
    if (m_framer.hasTail())
        m_quiet.start();
    else
        m_quiet.stop();
}

void FramedSocket::deliverTail()
{
    protocol::Message m;
    if (!m_shutDown && m_framer.takeTail(m))
        emit messageReceived(m);
}

void FramedSocket::lost()
{
    // Disconnected and an error may both call this; the cleared flag makes the second call do
    // nothing.
    if (m_shutDown || !m_wasConnected)
        return;
    m_wasConnected = false;
    // Whatever arrived last is still handled before the connection counts
    // as gone.
    QPointer<FramedSocket> self(this);
    if (m_socket->bytesAvailable() > 0)
        readAll();
    if (!self || m_shutDown)
        return;
    deliverTail();
    if (!self || m_shutDown)
        return;
    emit gone();
}

} // namespace chat::client
