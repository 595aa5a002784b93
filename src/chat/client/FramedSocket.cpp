#include "chat/client/FramedSocket.h"

#include <QPointer>
#include <QTcpSocket>

namespace chat::client {

FramedSocket::FramedSocket(QTcpSocket* socket, const Limits& limits, QObject* parent)
    : QObject(parent)
    , socket_(socket)
    , framer_(limits.message, protocol::Framer::Oversize::Skip)
{
    socket_->setParent(this);
    framer_.setBoardLimit(limits.board);
    wasConnected_ = socket_->state() == QAbstractSocket::ConnectedState;
    quiet_.setSingleShot(true);
    quiet_.setInterval(limits.quietMs);
    connect(&quiet_, &QTimer::timeout, this, &FramedSocket::deliverTail);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        wasConnected_ = true;
        framer_.clear();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &FramedSocket::readAll);
    connect(socket_, &QTcpSocket::disconnected, this, &FramedSocket::lost);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            lost();
    });
}

FramedSocket::~FramedSocket() = default;

bool FramedSocket::isConnected() const
{
    return !shutDown_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool FramedSocket::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    return socket_->write(message) == message.size();
}

void FramedSocket::dropPending()
{
    ++drops_;
    quiet_.stop();
    framer_.clear();
}

void FramedSocket::shutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    dropPending();
    socket_->disconnect(this);
    socket_->abort();
}

void FramedSocket::readAll()
{
    if (shutDown_)
        return;
    QList<protocol::Message> messages;
    framer_.feed(socket_->readAll(), messages);
    // A handler may drop the rest, shut this socket down or delete it.
    QPointer<FramedSocket> self(this);
    const quint64 drops = drops_;
    for (const protocol::Message& m : messages) {
        if (!self || shutDown_ || drops_ != drops)
            return;
        emit messageReceived(m);
    }
    if (!self || shutDown_ || drops_ != drops)
        return;
    if (framer_.hasTail())
        quiet_.start();
    else
        quiet_.stop();
}

void FramedSocket::deliverTail()
{
    protocol::Message m;
    if (!shutDown_ && framer_.takeTail(m))
        emit messageReceived(m);
}

void FramedSocket::lost()
{
    if (shutDown_ || !wasConnected_)
        return;
    wasConnected_ = false;
    // Whatever arrived last is still handled before the connection counts
    // as gone.
    QPointer<FramedSocket> self(this);
    if (socket_->bytesAvailable() > 0)
        readAll();
    if (!self || shutDown_)
        return;
    deliverTail();
    if (!self || shutDown_)
        return;
    emit gone();
}

} // namespace chat::client
