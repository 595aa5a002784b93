#include "chat/server/ChatServer.h"

#include "chat/protocol/AddressText.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Catalogue.h"
#include "chat/server/Log.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentConnection.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>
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

// Whether this is the first within a minute that `told` counts; it counts.
bool firstWithinAMinute(pacing::TimeWindow& told, qint64 now)
{
    if (told.count(now) > 0)
        return false;
    told.add(now);
    return true;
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
    for (StudentConnection* c : m_waiting) {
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

int ChatServer::joinedCount() const
{
    int n = 0;
    for (int k = 0; k < socketCount(); ++k)
        n += m_slots[k] && m_dispatcher.isJoined(k) ? 1 : 0;
    return n;
}

int ChatServer::findFreeSocket()
{
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (!m_slots[k])
            return int(k);
    if (socketCount() >= m_options.maxStudents)
        return -1;
    m_slots.push_back(nullptr);
    return int(m_slots.size()) - 1;
}

void ChatServer::acceptPending()
{
    // The connections taken in are read before the next pass: one whose
    // nickname came with it has joined before half the waiting bound of
    // newer ones arrived, so it is never the one that waited longest.
    const int perPass = std::max(1, m_options.waitingConnections / 2);
    while (m_takenThisPass < perPass) {
        QTcpSocket* socket = m_listener.nextPendingConnection();
        if (!socket)
            return;
        if (m_takenThisPass++ == 0)
            QMetaObject::invokeMethod(this, &ChatServer::nextAcceptPass, Qt::QueuedConnection);
        take(socket);
    }
}

void ChatServer::nextAcceptPass()
{
    m_takenThisPass = 0;
    acceptPending();
}

void ChatServer::take(QTcpSocket* socket)
{
    const QString address = protocol::addressText(socket->peerAddress());
    // Only students who joined make the class full.
    if (joinedCount() >= m_options.maxStudents) {
        refuse(socket, address, QStringLiteral("all %1 places are taken").arg(m_options.maxStudents), fullClassText(),
               &ChatServer::classFull);
        return;
    }
    // Past its pace of connections that do not join, an address is still
    // let in (this may be a classmate) but must join quickly.
    const bool inPace = m_ledger.admit(address, nowMs());
    const ConnectionLimits limits{.input = m_options.bufferLimit,
                                  .output = m_options.outputLimit,
                                  .quietMs = m_options.quietMs,
                                  .relayBytesPerSecond = m_options.relayBytesPerSecond,
                                  .relayBurst = m_options.relayBurstBytes,
                                  .drawPiecesPerSecond = m_options.drawPiecesPerSecond,
                                  .drawBurst = m_options.drawBurstPieces,
                                  .turn = m_options.turnBytes,
                                  .readBytesPerSecond = m_options.readBytesPerSecond,
                                  .readBurst = m_options.readBurstBytes};
    auto* c = new StudentConnection(socket, limits, this);
    c->setInPace(inPace);
    c->setArrival(++m_arrivals);
    watch(c);
    // The timer dies with the connection.
    const int deadlineMs =
        inPace ? m_options.joinDeadlineMs : std::min(m_options.joinDeadlineMs, m_options.pacedJoinMs);
    QTimer::singleShot(deadlineMs, c, [this, c] { joinDeadlinePassed(c); });
    // A loop of connections past the pace would only make the status line
    // flicker.
    if (inPace)
        m_view.setStatus(QStringLiteral("New Connection with ") + c->peerAddress() + QStringLiteral("..."));

    m_waiting.push_back(c);
    fillPlaces();
    if (waitingCount() > m_options.waitingConnections) {
        freeHungUp();
        fillPlaces();
    }
    if (waitingCount() > m_options.waitingConnections) {
        giveWay(longestWaiting(false),
                QStringLiteral("more than %1 connections were waiting").arg(m_options.waitingConnections));
        fillPlaces();
    }
    if (std::ranges::find(m_waiting, c) != m_waiting.end())
        emit connectionWaits();
}

void ChatServer::watch(StudentConnection* c)
{
    connect(c, &StudentConnection::messageReceived, this, [this, c](const protocol::Message& m) {
        int k = indexOf(c);
        if (k < 0)
            k = placeToJoin(c, m);
        if (k >= 0)
            m_dispatcher.dispatch(k, m);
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
        qCWarning(lcChatServer).nospace() << "Dropped " << c->peerAddress() << ": more than " << m_options.outputLimit
                                          << " bytes for it were left unread";
        connectionGone(c);
    });
    connect(c, &StudentConnection::flooded, this, [this, c] { floodedPastReadAhead(c); });
    connect(c, &StudentConnection::linesWait, this, [this, c](qint64 waitMs) { tellLinesWait(c, waitMs); });
}

void ChatServer::fillPlaces()
{
    m_fillQueued = false;
    while (!m_waiting.empty()) {
        const int k = findFreeSocket();
        if (k < 0)
            return;
        m_slots[std::size_t(k)] = m_waiting.front();
        m_waiting.pop_front();
        emit studentAccepted(k);
    }
}

int ChatServer::placeToJoin(StudentConnection* c, const protocol::Message& message)
{
    // One that has not joined may only join; until then it needs no place.
    const protocol::MessageShape* shape = protocol::findIncoming(protocol::Direction::ToServer, message.word);
    if (!shape || shape->id != protocol::MessageId::Nick || std::ranges::find(m_waiting, c) == m_waiting.end())
        return -1;
    int k = findFreeSocket();
    if (k < 0) {
        freeHungUp();
        if (std::ranges::find(m_waiting, c) == m_waiting.end())
            return -1;
        k = findFreeSocket();
    }
    if (k < 0) {
        StudentConnection* waited = longestWaiting(true);
        if (!waited) {
            noteRefusal(c->peerAddress(), QStringLiteral("all %1 places are taken").arg(m_options.maxStudents),
                        &ChatServer::classFull);
            dismiss(c, teacherLine(fullClassText()));
            return -1;
        }
        giveWay(waited, QStringLiteral("a student joining needed its place"));
        k = findFreeSocket();
    }
    leaveWaiting(c);
    m_slots[std::size_t(k)] = c;
    emit studentAccepted(k);
    return k;
}

StudentConnection* ChatServer::longestWaiting(bool inPlace) const
{
    StudentConnection* first = nullptr;
    const auto consider = [&first](StudentConnection* c) {
        if (!first || c->arrival() < first->arrival())
            first = c;
    };
    for (int k = 0; k < socketCount(); ++k)
        if (m_slots[k] && !m_dispatcher.isJoined(k))
            consider(m_slots[k]);
    if (!inPlace && !m_waiting.empty())
        consider(m_waiting.front());
    return first;
}

void ChatServer::giveWay(StudentConnection* c, const QString& why)
{
    // Every one is logged; a flood of them warns once a minute.
    const QString text = QStringLiteral("Closed the connection from %1: it had waited longest without joining, and %2")
                             .arg(c->peerAddress(), why);
    if (firstWithinAMinute(m_gaveWayLogged, nowMs()))
        qCWarning(lcChatServer).noquote() << text;
    else
        qCInfo(lcChatServer).noquote() << text;
    dismiss(c, teacherLine(QStringLiteral("Too many connections were waiting to join, and yours had waited longest "
                                          "without a nickname: it was closed. Connect again to join.")));
}

void ChatServer::dismiss(StudentConnection* c, const QByteArray& lastWords)
{
    if (const int k = indexOf(c); k >= 0) {
        closeTelling(k, lastWords);
        emit studentGone(k);
        return;
    }
    if (leaveWaiting(c))
        finishTelling(c, lastWords);
}

bool ChatServer::leaveWaiting(StudentConnection* c)
{
    const auto at = std::ranges::find(m_waiting, c);
    if (at == m_waiting.end())
        return false;
    m_waiting.erase(at);
    return true;
}

QByteArray ChatServer::teacherLine(const QString& text) const
{
    return protocol::build(protocol::MessageId::ChatToStudents, protocol::spokenBy(m_users.entry(0), text));
}

QString ChatServer::fullClassText() const
{
    return QStringLiteral("The class is full: all %1 places are taken. Try again when someone leaves.")
        .arg(m_options.maxStudents);
}

void ChatServer::refuse(QTcpSocket* socket, const QString& address, const QString& why, const QString& told,
                        void (ChatServer::*signal)(const QString&))
{
    makeRoomToEnd();
    socket->setParent(&m_ending);
    StudentConnection::endTelling(socket, socket, teacherLine(told), StudentConnection::kLingerMs);
    noteRefusal(address, why, signal);
}

void ChatServer::noteRefusal(const QString& address, const QString& why, void (ChatServer::*signal)(const QString&))
{
    // Every refusal is logged; a flood of them shows one warning a minute.
    if (!firstWithinAMinute(m_refusalsTold, nowMs())) {
        qCInfo(lcChatServer).nospace() << "Refused a connection from " << address << ": " << qUtf8Printable(why);
        return;
    }
    qCWarning(lcChatServer).nospace() << "Refused a connection from " << address << ": " << qUtf8Printable(why);
    emit(this->*signal)(address);
}

void ChatServer::makeRoomToEnd()
{
    // A connection being ended holds a descriptor until its peer has read
    // why: a flood of refusals may not run the server out of them. The
    // newest is told all the same; the one that has been ending longest,
    // its words long on their way, is closed at once.
    while (m_ending.children().size() >= kMostEnding) {
        QObject* longest = m_ending.children().constFirst();
        longest->setParent(nullptr);
        StudentConnection::endAtOnce(longest);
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
    if (m_dispatcher.isJoined(k) || (k < 0 && std::ranges::find(m_waiting, connection) == m_waiting.end()))
        return;
    if (connection->inPace()) {
        qCWarning(lcChatServer).nospace()
            << "Dropped " << connection->peerAddress() << ": no nickname within " << m_options.joinDeadlineMs << " ms";
        dismiss(connection, teacherLine(QStringLiteral("No nickname came within %1 seconds: the connection was closed.")
                                            .arg(m_options.joinDeadlineMs / 1000)));
    } else {
        noteRefusal(connection->peerAddress(),
                    QStringLiteral("more than %1 connections at once and %2 a minute did not join")
                        .arg(m_options.connectionBurst)
                        .arg(m_options.connectionsPerMinute),
                    &ChatServer::connectionsPaced);
        dismiss(connection, teacherLine(QStringLiteral("Too many connections from your address came and went without "
                                                       "joining. Try again in a minute.")));
    }
}

void ChatServer::floodedPastReadAhead(StudentConnection* connection)
{
    // Held, it would keep its end of the stream behind what it sent, and a
    // hang-up would go unseen; read and dropped, it would take the window's
    // time at whatever pace it writes.
    qCWarning(lcChatServer).nospace() << "Dropped " << connection->peerAddress() << ": more than "
                                      << protocol::kMaxUnreadBytes << " bytes it sent waited unread";
    dismiss(connection, teacherLine(QStringLiteral("More than %1 MiB of what you sent waited unread, far more than a "
                                                   "class needs: the connection was closed.")
                                        .arg(protocol::kMaxUnreadBytes / (1024LL * 1024))));
}

void ChatServer::tellLinesWait(StudentConnection* connection, qint64 waitMs)
{
    const int k = indexOf(connection);
    const QByteArray told =
        teacherLine(QStringLiteral("Your line waits: what one student says reaches the class at most %1 KiB a second, "
                                   "and your last lines are still on their way. It goes out in about %2 seconds.")
                        .arg(m_options.relayBytesPerSecond / 1024)
                        .arg((waitMs + 999) / 1000));
    if (k >= 0 && send(k, told))
        connection->charge(told.size());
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
    if (const int k = indexOf(connection); k >= 0) {
        close(k);
        emit studentGone(k);
    } else if (leaveWaiting(connection)) {
        connection->shutDown();
        connection->deleteLater();
    }
}

void ChatServer::freeHungUp()
{
    // Connections taken in together may have ended before they were read:
    // a connect-and-drop loop's. Their room goes to whoever comes.
    std::vector<StudentConnection*> hungUp;
    for (std::size_t k = 0; k < m_slots.size(); ++k)
        if (m_slots[k] && !m_dispatcher.isJoined(int(k)) && m_slots[k]->hasHungUp())
            hungUp.push_back(m_slots[k]);
    std::ranges::copy_if(m_waiting, std::back_inserter(hungUp), &StudentConnection::hasHungUp);
    for (StudentConnection* c : hungUp)
        connectionGone(c);
}

void ChatServer::reap()
{
    m_ledger.forgetOld(nowMs());
    std::vector<StudentConnection*> gone;
    std::ranges::copy_if(m_slots, std::back_inserter(gone),
                         [](const StudentConnection* c) { return c && !c->isConnected(); });
    std::ranges::copy_if(m_waiting, std::back_inserter(gone),
                         [](const StudentConnection* c) { return !c->isConnected(); });
    for (StudentConnection* c : gone) {
        qCInfo(lcChatServer).nospace() << "Freed the place of " << c->peerAddress()
                                       << ": its connection is no longer open";
        connectionGone(c);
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
    // The place goes to the connection that has waited longest, once the
    // one leaving it is done with.
    if (!m_waiting.empty() && !m_fillQueued) {
        m_fillQueued = true;
        QMetaObject::invokeMethod(this, &ChatServer::fillPlaces, Qt::QueuedConnection);
    }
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
    if (StudentConnection* c = takeSlot(socket))
        finishTelling(c, lastWords);
}

void ChatServer::finishTelling(StudentConnection* c, const QByteArray& lastWords)
{
    makeRoomToEnd();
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
    c->joined();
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
