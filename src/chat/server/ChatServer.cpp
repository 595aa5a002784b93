#include "chat/server/ChatServer.h"

#include "chat/protocol/AddressText.h"
#include "chat/server/Log.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentConnection.h"

#include <QTcpSocket>

#include <utility>

namespace chat::server {

namespace {
const QString kIdleCaption = QStringLiteral("Set me up as server");
const QString kListeningCaption = QStringLiteral("Close connections");
const QString kClosedCaption = QStringLiteral("Server");
} // namespace

ChatServer::ChatServer(ServerView& view, const QString& teacherNick, ChatServerOptions options, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_options(std::move(options))
    , m_users(teacherNick)
    , m_dispatcher(*this, view, m_users)
    , m_caption(kIdleCaption)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &ChatServer::acceptPending);
    connect(&m_listener, &QTcpServer::acceptError, this, &ChatServer::listenerFailed);
    m_reaper.setInterval(m_options.reaperMs);
    connect(&m_reaper, &QTimer::timeout, this, &ChatServer::reap);
    m_reaper.start();
}

ChatServer::~ChatServer()
{
    for (StudentConnection* c : m_slots)
        if (c) {
            c->shutDown();
            delete c;
        }
}

bool ChatServer::pressServerButton()
{
    m_dispatcher.resetAnnouncedNick();
    m_listenError.clear();
    if (m_caption == kIdleCaption) {
        m_listener.close();
        if (!m_listener.listen(m_options.address, m_options.port)) {
            m_listenError = m_listener.errorString();
            qCWarning(lcChatServer).nospace()
                << "Cannot listen on port " << m_options.port << ": " << qUtf8Printable(m_listenError);
            return false;
        }
        m_view.setStatus(QStringLiteral("Listening for Connections..."));
        m_caption = kListeningCaption;
    } else {
        m_listener.close();
        m_caption = kIdleCaption;
        m_view.setStatus(QStringLiteral("Idle"));
    }
    m_view.setServerCaption(m_caption);
    return true;
}

int ChatServer::studentCount() const
{
    int n = 0;
    for (const StudentConnection* c : m_slots)
        n += c ? 1 : 0;
    return n;
}

int ChatServer::findFreeSocket()
{
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (!m_slots[k])
            return int(k);
    m_slots.push_back(nullptr);
    return int(m_slots.size()) - 1;
}

void ChatServer::acceptPending()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        if (studentCount() >= m_options.maxStudents) {
            const QString address = protocol::addressText(socket->peerAddress());
            qCWarning(lcChatServer).nospace()
                << "Refused a connection from " << address << ": all " << m_options.maxStudents << " places are taken";
            socket->abort();
            socket->deleteLater();
            emit classFull(address);
            continue;
        }
        const int k = findFreeSocket();
        const ConnectionLimits limits{.input = m_options.bufferLimit,
                                      .output = m_options.outputLimit,
                                      .quietMs = m_options.quietMs,
                                      .relayBytesPerSecond = m_options.relayBytesPerSecond,
                                      .relayBurst = m_options.relayBurstBytes,
                                      .drawPiecesPerSecond = m_options.drawPiecesPerSecond,
                                      .drawBurst = m_options.drawBurstPieces,
                                      .turn = m_options.turnBytes};
        auto* c = new StudentConnection(socket, limits, this);
        m_slots[k] = c;
        connect(c, &StudentConnection::messageReceived, this, [this, c](const protocol::Message& m) {
            const int i = indexOf(c);
            if (i >= 0)
                m_dispatcher.dispatch(i, m);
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
                                              << m_options.bufferLimit << " bytes without a message end";
            connectionGone(c);
        });
        connect(c, &StudentConnection::backlogged, this, [this, c] {
            qCWarning(lcChatServer).nospace() << "Dropped " << c->peerAddress() << ": more than "
                                              << m_options.outputLimit << " bytes for it were left unread";
            connectionGone(c);
        });
        // The timer dies with the connection.
        QTimer::singleShot(m_options.joinDeadlineMs, c, [this, c] { joinDeadlinePassed(c); });
        m_view.setStatus(QStringLiteral("New Connection with ") + c->peerAddress() + QStringLiteral("..."));
        emit studentAccepted(k);
    }
}

void ChatServer::listenerFailed(QAbstractSocket::SocketError error)
{
    qCWarning(lcChatServer).nospace() << "The listening socket failed (" << error
                                      << "): " << qUtf8Printable(m_listener.errorString());
    m_view.setStatus(QStringLiteral("Idle"));
    m_view.appendToPane(Pane::Chat, QStringLiteral("The other Side Closed.\r\n"));
    m_listener.close();
    m_caption = kClosedCaption;
    m_view.setServerCaption(m_caption);
}

void ChatServer::joinDeadlinePassed(StudentConnection* connection)
{
    const int k = indexOf(connection);
    if (k < 0 || m_dispatcher.isJoined(k))
        return;
    qCWarning(lcChatServer).nospace() << "Dropped " << connection->peerAddress() << ": no nickname within "
                                      << m_options.joinDeadlineMs << " ms";
    connectionGone(connection);
}

int ChatServer::indexOf(const StudentConnection* connection) const
{
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (m_slots[k] == connection)
            return int(k);
    return -1;
}

void ChatServer::connectionGone(StudentConnection* connection)
{
    const int k = indexOf(connection);
    if (k < 0)
        return;
    close(k);
    m_dispatcher.connectionLost(k);
    emit studentGone(k);
}

void ChatServer::reap()
{
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (m_slots[k] && !m_slots[k]->isConnected()) {
            qCInfo(lcChatServer).nospace()
                << "Freed the place of " << m_slots[k]->peerAddress() << ": its connection is no longer open";
            connectionGone(m_slots[k]);
        }
}

bool ChatServer::isConnected(int socket) const
{
    return socket >= 0 && socket < socketCount() && m_slots[socket] && m_slots[socket]->isConnected();
}

bool ChatServer::send(int socket, const QByteArray& message)
{
    return isConnected(socket) && m_slots[socket]->send(message);
}

QString ChatServer::peerAddress(int socket) const
{
    return socket >= 0 && socket < socketCount() && m_slots[socket] ? m_slots[socket]->peerAddress() : QString();
}

StudentConnection* ChatServer::takeSlot(int socket)
{
    if (socket < 0 || socket >= socketCount())
        return nullptr;
    return std::exchange(m_slots[socket], nullptr);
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

void ChatServer::chargeRelay(int socket, qint64 bytes)
{
    if (socket >= 0 && socket < socketCount() && m_slots[socket])
        m_slots[socket]->charge(bytes);
}

void ChatServer::chargeDrawing(int socket, qint64 pieces)
{
    if (socket >= 0 && socket < socketCount() && m_slots[socket])
        m_slots[socket]->chargeDrawing(pieces);
}

bool ChatServer::isHeld(int socket) const
{
    return socket >= 0 && socket < socketCount() && m_slots[socket] && m_slots[socket]->isHeld();
}

void ChatServer::sendToEvery(const QByteArray& message)
{
    sendToConnected(message);
}

void ChatServer::sendToConnected(const QByteArray& message, int except)
{
    // A connection that has not joined hears nothing of the class.
    for (int k = 0; k < socketCount(); ++k)
        if (k != except && m_dispatcher.isJoined(k))
            send(k, message);
}

} // namespace chat::server
