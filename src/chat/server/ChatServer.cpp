#include "chat/server/ChatServer.h"

#include "chat/protocol/AddressText.h"
#include "chat/protocol/Builders.h"
#include "chat/server/Log.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentConnection.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <utility>

namespace chat::server {

namespace {
const QString kIdleCaption = QStringLiteral("Set me up as server");
const QString kListeningCaption = QStringLiteral("Close connections");
const QString kClosedCaption = QStringLiteral("Server");

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}
} // namespace

ChatServer::ChatServer(ServerView& view, const QString& teacherNick, ChatServerOptions options, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_options(std::move(options))
    , m_users(teacherNick)
    , m_dispatcher(*this, view, m_users)
    , m_caption(kIdleCaption)
    , m_ledger({m_options.allowanceKeptMs, m_options.connectionBurst, m_options.connectionsPerMinute,
                m_options.newNameBurst, m_options.newNamesPerMinute})
{
    // A whole class arriving at once waits to be taken in, none turned away.
    m_listener.setListenBacklogSize(2 * m_options.maxStudents);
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
        const QString address = protocol::addressText(socket->peerAddress());
        if (studentCount() >= m_options.maxStudents)
            freeHungUp();
        if (studentCount() >= m_options.maxStudents) {
            refuse(socket, address, QStringLiteral("all %1 places are taken").arg(m_options.maxStudents),
                   QStringLiteral("The class is full: all %1 places are taken. Try again when someone leaves.")
                       .arg(m_options.maxStudents),
                   &ChatServer::classFull);
            continue;
        }
        // Past its pace of connections that do not join, an address is
        // still let in (this may be a classmate) but must join quickly.
        const bool inPace = m_ledger.admit(address, nowMs());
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
        c->setInPace(inPace);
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
        connect(c, &StudentConnection::flooded, this, [this, c] { floodedPastReadAhead(c); });
        // The timer dies with the connection.
        const int deadlineMs =
            inPace ? m_options.joinDeadlineMs : std::min(m_options.joinDeadlineMs, m_options.pacedJoinMs);
        QTimer::singleShot(deadlineMs, c, [this, c] { joinDeadlinePassed(c); });
        // A loop of connections past the pace would only make the status
        // line flicker.
        if (inPace)
            m_view.setStatus(QStringLiteral("New Connection with ") + c->peerAddress() + QStringLiteral("..."));
        emit studentAccepted(k);
    }
}

QByteArray ChatServer::teacherLine(const QString& text) const
{
    return protocol::build(protocol::MessageId::ChatToStudents, protocol::spokenBy(m_users.entry(0), text));
}

void ChatServer::refuse(QTcpSocket* socket, const QString& address, const QString& why, const QString& told,
                        void (ChatServer::*signal)(const QString&))
{
    if (mayEndTelling()) {
        socket->setParent(&m_ending);
        StudentConnection::endTelling(socket, socket, teacherLine(told), StudentConnection::kLingerMs);
    } else {
        socket->abort();
        socket->deleteLater();
    }
    noteRefusal(address, why, signal);
}

void ChatServer::noteRefusal(const QString& address, const QString& why, void (ChatServer::*signal)(const QString&))
{
    // Every refusal is logged; a flood of them shows one warning a minute.
    const qint64 now = nowMs();
    if (m_refusalsTold.count(now) > 0) {
        qCInfo(lcChatServer).nospace() << "Refused a connection from " << address << ": " << qUtf8Printable(why);
        return;
    }
    m_refusalsTold.add(now);
    qCWarning(lcChatServer).nospace() << "Refused a connection from " << address << ": " << qUtf8Printable(why);
    emit(this->*signal)(address);
}

bool ChatServer::mayEndTelling() const
{
    // A connection being ended holds a descriptor until its peer has read
    // why: a loop of refused connections may not run the server out of them.
    return m_ending.children().size() < kMostEnding;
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
    if (connection->inPace()) {
        qCWarning(lcChatServer).nospace()
            << "Dropped " << connection->peerAddress() << ": no nickname within " << m_options.joinDeadlineMs << " ms";
        closeTelling(k, teacherLine(QStringLiteral("No nickname came within %1 seconds: the connection was closed.")
                                        .arg(m_options.joinDeadlineMs / 1000)));
    } else {
        noteRefusal(connection->peerAddress(),
                    QStringLiteral("more than %1 connections at once and %2 a minute did not join")
                        .arg(m_options.connectionBurst)
                        .arg(m_options.connectionsPerMinute),
                    &ChatServer::connectionsPaced);
        closeTelling(k, teacherLine(QStringLiteral("Too many connections from your address came and went without "
                                                   "joining. Try again in a minute.")));
    }
    emit studentGone(k);
}

void ChatServer::floodedPastReadAhead(StudentConnection* connection)
{
    const int k = indexOf(connection);
    if (k < 0)
        return;
    // Held, it would keep its end of the stream behind what it sent, and a
    // hang-up would go unseen; read and dropped, it would take the window's
    // time at whatever pace it writes.
    qCWarning(lcChatServer).nospace() << "Dropped " << connection->peerAddress() << ": more than "
                                      << protocol::kMaxUnreadBytes << " bytes it sent waited unread";
    closeTelling(k, teacherLine(QStringLiteral("More than %1 MiB of what you sent waited unread, far more than a class "
                                               "needs: the connection was closed.")
                                    .arg(protocol::kMaxUnreadBytes / (1024LL * 1024))));
    emit studentGone(k);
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
    emit studentGone(k);
}

void ChatServer::freeHungUp()
{
    // Connections taken in together may have ended before they were read:
    // a connect-and-drop loop's. Their places go to whoever waits.
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (m_slots[k] && !m_dispatcher.isJoined(int(k)) && m_slots[k]->hasHungUp())
            connectionGone(m_slots[k]);
}

void ChatServer::reap()
{
    m_ledger.forgetOld(nowMs());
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
    if (socket < 0 || socket >= socketCount() || !m_slots[socket])
        return nullptr;
    // The class hears that the student left while its connection still
    // pays for what that sends.
    const QString nick = m_dispatcher.nickOf(socket);
    const bool joined = m_dispatcher.isJoined(socket);
    m_dispatcher.connectionLost(socket);
    StudentConnection* c = std::exchange(m_slots[socket], nullptr);
    if (joined)
        m_ledger.keep(c->peerAddress(), nick, c->allowance(), c->sharesAllowance(), nowMs());
    return c;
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
    closeTelling(socket, {});
}

void ChatServer::closeTelling(int socket, const QByteArray& lastWords)
{
    StudentConnection* c = takeSlot(socket);
    if (!c)
        return;
    if (!mayEndTelling()) {
        c->shutDown();
        c->deleteLater();
        return;
    }
    c->setParent(&m_ending);
    c->finish(lastWords);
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

Allowance* ChatServer::allowance(int socket)
{
    return socket >= 0 && socket < socketCount() && m_slots[socket] ? &m_slots[socket]->allowance() : nullptr;
}

void ChatServer::takeOverAllowance(int socket, const QString& nick)
{
    StudentConnection* c = socket >= 0 && socket < socketCount() ? m_slots[socket] : nullptr;
    if (!c)
        return;
    const qint64 now = nowMs();
    if (c->inPace())
        m_ledger.joined(c->peerAddress(), now);
    AddressLedger::Continued continued = m_ledger.join(c->peerAddress(), nick, now);
    c->setSharesAllowance(continued.shared);
    if (continued.allowance)
        c->takeOver(*continued.allowance);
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
