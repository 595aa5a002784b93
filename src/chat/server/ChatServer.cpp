#include "chat/server/ChatServer.h"

#include "chat/server/Log.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentConnection.h"

#include <QTcpSocket>

#include <utility>

namespace chat::server {

namespace {
const QString kIdleCaption = QStringLiteral("Set me up as server");
const QString kListeningCaption = QStringLiteral("Close connections");
} // namespace

ChatServer::ChatServer(ServerView& view, const QString& teacherNick, ChatServerOptions options,
                       QObject* parent)
    : QObject(parent)
    , view_(view)
    , options_(options)
    , users_(teacherNick)
    , dispatcher_(*this, view, users_)
    , caption_(kIdleCaption)
{
    connect(&listener_, &QTcpServer::newConnection, this, &ChatServer::acceptPending);
    reaper_.setInterval(options_.reaperMs);
    connect(&reaper_, &QTimer::timeout, this, &ChatServer::reap);
    reaper_.start();
}

ChatServer::~ChatServer()
{
    for (StudentConnection* c : slots_)
        if (c) {
            c->shutDown();
            delete c;
        }
}

void ChatServer::pressServerButton()
{
    dispatcher_.resetAnnouncedNick();
    if (caption_ == kIdleCaption) {
        listener_.close();
        if (!listener_.listen(options_.address, options_.port))
            return;
        view_.setStatus(QStringLiteral("Listening for Connections..."));
        caption_ = kListeningCaption;
    } else {
        listener_.close();
        caption_ = kIdleCaption;
        view_.setStatus(QStringLiteral("Idle"));
    }
    view_.setServerCaption(caption_);
}

int ChatServer::studentCount() const
{
    int n = 0;
    for (const StudentConnection* c : slots_)
        n += c ? 1 : 0;
    return n;
}

int ChatServer::findFreeSocket()
{
    for (std::size_t k = 0; k < slots_.size(); ++k)
        if (!slots_[k])
            return int(k);
    slots_.push_back(nullptr);
    return int(slots_.size()) - 1;
}

void ChatServer::acceptPending()
{
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        if (studentCount() >= options_.maxStudents) {
            qCWarning(lcChatServer).nospace()
                << "Refused a connection from " << StudentConnection::plainAddress(socket->peerAddress())
                << ": all " << options_.maxStudents << " places are taken";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const int k = findFreeSocket();
        const ConnectionLimits limits{options_.bufferLimit, options_.outputLimit, options_.quietMs};
        auto* c = new StudentConnection(socket, limits, this);
        slots_[k] = c;
        connect(c, &StudentConnection::messageReceived, this, [this, c](const protocol::Message& m) {
            const int i = indexOf(c);
            if (i >= 0)
                dispatcher_.dispatch(i, m);
        });
        connect(c, &StudentConnection::gone, this, [this, c](bool broken, const QString& why) {
            if (broken)
                qCWarning(lcChatServer).nospace() << "Lost " << c->peerAddress() << ": " << why;
            else
                qCInfo(lcChatServer).nospace() << "Connection from " << c->peerAddress() << " ended: " << why;
            connectionGone(c);
        });
        connect(c, &StudentConnection::overflow, this, [this, c] {
            qCWarning(lcChatServer).nospace() << "Dropped " << c->peerAddress() << ": it sent more than "
                                              << options_.bufferLimit << " bytes without a message end";
            connectionGone(c);
        });
        connect(c, &StudentConnection::backlogged, this, [this, c] {
            qCWarning(lcChatServer).nospace() << "Dropped " << c->peerAddress() << ": more than "
                                              << options_.outputLimit << " bytes for it were left unread";
            connectionGone(c);
        });
        // The timer dies with the connection.
        QTimer::singleShot(options_.joinDeadlineMs, c, [this, c] { joinDeadlinePassed(c); });
        view_.setStatus(QStringLiteral("New Connection with ") + c->peerAddress() + QStringLiteral("..."));
        emit studentAccepted(k);
    }
}

void ChatServer::joinDeadlinePassed(StudentConnection* connection)
{
    const int k = indexOf(connection);
    if (k < 0 || dispatcher_.isJoined(k))
        return;
    qCWarning(lcChatServer).nospace() << "Dropped " << connection->peerAddress() << ": no nickname within "
                                      << options_.joinDeadlineMs << " ms";
    connectionGone(connection);
}

int ChatServer::indexOf(const StudentConnection* connection) const
{
    for (std::size_t k = 0; k < slots_.size(); ++k)
        if (slots_[k] == connection)
            return int(k);
    return -1;
}

void ChatServer::connectionGone(StudentConnection* connection)
{
    const int k = indexOf(connection);
    if (k < 0)
        return;
    close(k);
    dispatcher_.connectionLost(k);
    emit studentGone(k);
}

void ChatServer::reap()
{
    for (std::size_t k = 0; k < slots_.size(); ++k)
        if (slots_[k] && !slots_[k]->isConnected()) {
            qCInfo(lcChatServer).nospace() << "Freed the place of " << slots_[k]->peerAddress()
                                           << ": its connection is no longer open";
            connectionGone(slots_[k]);
        }
}

bool ChatServer::isConnected(int socket) const
{
    return socket >= 0 && socket < socketCount() && slots_[socket] && slots_[socket]->isConnected();
}

bool ChatServer::send(int socket, const QByteArray& message)
{
    return isConnected(socket) && slots_[socket]->send(message);
}

QString ChatServer::peerAddress(int socket) const
{
    return socket >= 0 && socket < socketCount() && slots_[socket] ? slots_[socket]->peerAddress()
                                                                   : QString();
}

StudentConnection* ChatServer::takeSlot(int socket)
{
    if (socket < 0 || socket >= socketCount())
        return nullptr;
    return std::exchange(slots_[socket], nullptr);
}

void ChatServer::close(int socket)
{
    if (StudentConnection* c = takeSlot(socket)) {
        c->shutDown();
        c->deleteLater();
    }
}

void ChatServer::closeAfterSending(int socket)
{
    if (StudentConnection* c = takeSlot(socket))
        c->finish();
}

void ChatServer::sendToEvery(const QByteArray& message)
{
    sendToConnected(message);
}

void ChatServer::sendToConnected(const QByteArray& message, int except)
{
    // A connection that has not joined hears nothing of the class.
    for (int k = 0; k < socketCount(); ++k)
        if (k != except && dispatcher_.isJoined(k))
            send(k, message);
}

} // namespace chat::server
