/*
 * Runs the listening socket and every student connection. Each accepted socket gets an arrival id,
 * a place or a wait from Places, a pace verdict from AddressLedger, a join deadline and signal
 * handlers. A seated connection is an index into m_slots, and its messages go to the Dispatcher; a
 * nickname from one without a place is held in its entry until Places seats it. Leaving goes
 * through takeSlot, which tells the dispatcher, keeps the allowance in the ledger, frees the place
 * and queues a settle that passes the place on. The int socket methods take that slot index and
 * ignore indices that hold no connection.
 */
#include "chat/server/ChatServer.h"

#include "chat/protocol/AddressText.h"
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
    // Milliseconds of the monotonic clock that QDeadlineTimer uses, the one clock that the
    // ledger's times are read on.
    return QDeadlineTimer::current().deadline();
}

// Whether this is the first within a minute that `told` counts; it counts.
bool firstWithinAMinute(pacing::TimeWindow& told, qint64 now)
{
    // A nonzero count means a refusal was already told within the window, so the caller emits
    // nothing.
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
    , m_log(m_options)
    , m_users(teacherNick)
    , m_dispatcher(*this, view, m_users, m_log)
    , m_farewells(m_users)
    , m_caption(kIdleCaption)
    , m_places(m_options.maxStudents, m_options.waitingConnections, [this](Places::Id id) { return hasHungUp(id); })
    , m_ledger({m_options.allowanceKeptMs, m_options.connectionBurst, m_options.connectionsPerMinute,
                m_options.newNameBurst, m_options.newNamesPerMinute})
{
    // acceptPending handles new sockets, and listenerFailed handles errors of the listening
    // socket.
    connect(&m_listener, &QTcpServer::newConnection, this, &ChatServer::acceptPending);
    connect(&m_listener, &QTcpServer::acceptError, this, &ChatServer::listenerFailed);
    m_reaper.setInterval(m_options.reaperMs);
    connect(&m_reaper, &QTimer::timeout, this, &ChatServer::reap);
    // The reaper runs from construction on, whether or not the server is listening.
    m_reaper.start();
}

ChatServer::~ChatServer()
{
    // Connections are deleted at once rather than with deleteLater, since no event loop turn
    // follows the destructor.
    for (auto& [id, entry] : m_entries) {
        entry.connection->shutDown();
        delete entry.connection;
    }
}

bool ChatServer::pressServerButton()
{
    m_dispatcher.resetAnnouncedNick();
    m_listenError.clear();
    // Only the idle caption starts listening; the listening and the closed captions both lead to
    // closing and going idle.
    if (m_caption == kIdleCaption) {
        m_listener.close();
        // close first resets a listener left open. When listen fails, the caption stays as it was
        // and false is returned.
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
    return m_places.placed();
}

bool ChatServer::hasHungUp(Places::Id id)
{
    // A connection looked at once a turn: a flood past the waiting bound
    // would otherwise have every connection looked at for each newcomer.
    if (m_seenOpen.contains(id))
        return false;
    const StudentConnection* c = connectionOf(id);
    if (c && c->hasHungUp())
        return true;
    m_seenOpen.insert(id);
    return false;
}

StudentConnection* ChatServer::connectionOf(Places::Id id) const
{
    const auto at = m_entries.find(id);
    return at == m_entries.end() ? nullptr : at->second.connection;
}

void ChatServer::acceptPending()
{
    // The connections taken in are read before the next pass: one whose
    // nickname came with it has joined before half the waiting bound of
    // newer ones arrived, so it is never the one that waited longest. The
    // next pass comes at the event loop's next turn, so a full listening
    // queue is emptied as fast as connections can be taken in.
    const int perPass = std::max(1, m_options.waitingConnections / 2);
    while (m_takenThisPass < perPass) {
        QTcpSocket* socket = m_listener.nextPendingConnection();
        if (!socket)
            break;
        // The first socket of a pass clears the seen set and queues the next pass, which resets
        // the counter before it takes more.
        if (m_takenThisPass++ == 0) {
            m_seenOpen.clear();
            QMetaObject::invokeMethod(this, &ChatServer::nextAcceptPass, Qt::QueuedConnection);
        }
        take(socket);
    }
    // Connections that the listener reports as gone before they were read are counted without an
    // address.
    if (const int gone = m_listener.takeGoneBeforeRead(); gone > 0)
        m_log.countUnaddressed(PeerLog::Kind::GoneBeforeRead, gone);
}

void ChatServer::nextAcceptPass()
{
    m_takenThisPass = 0;
    acceptPending();
}

void ChatServer::take(QTcpSocket* socket)
{
    const QString address = protocol::addressText(socket->peerAddress());
    // Each arrival gets a new id, so an id is never reused for a later connection.
    const Places::Id id = ++m_arrivals;
    const Places::Moves moves = m_places.arrive(id);
    // A full class is refused on the bare socket, before any StudentConnection exists and before
    // the ledger is asked.
    if (!moves.empty() && moves.front().kind == Places::Move::Kind::Full) {
        refuse(socket, address, PeerLog::Kind::ClassFull, m_farewells.classFull(m_options.maxStudents),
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
    c->setArrival(id);
    m_entries[id].connection = c;
    watch(c);
    // The timer dies with the connection.
    const int deadlineMs =
        inPace ? m_options.joinDeadlineMs : std::min(m_options.joinDeadlineMs, m_options.pacedJoinMs);
    QTimer::singleShot(deadlineMs, c, [this, c] { joinDeadlinePassed(c); });
    // A loop of connections past the pace would only make the status line
    // flicker.
    if (inPace)
        m_view.setStatus(QStringLiteral("New Connection with ") + c->peerAddress() + QStringLiteral("..."));

    // The moves are applied only after the entry is recorded, because apply skips any id that
    // connectionOf cannot find.
    apply(moves);
    if (m_places.isWaiting(id))
        emit connectionWaits();
}

void ChatServer::watch(StudentConnection* c)
{
    connect(c, &StudentConnection::messageReceived, this, [this, c](const protocol::Message& m) { received(c, m); });
    connect(c, &StudentConnection::gone, this, [this, c](bool broken, const QString& why) {
        // A connection that never delivered a message is counted as gone before read, whatever the
        // reason it ended.
        const auto at = m_entries.find(c->arrival());
        if (at != m_entries.end() && !at->second.heard)
            m_log.count(PeerLog::Kind::GoneBeforeRead, c->peerAddress());
        else if (broken)
            m_log.count(PeerLog::Kind::Lost, c->peerAddress(), PeerLog::reason(why));
        else
            m_log.count(PeerLog::Kind::Ended, c->peerAddress());
        connectionGone(c);
    });
    connect(c, &StudentConnection::overflow, this, [this, c] {
        m_log.count(PeerLog::Kind::Overflow, c->peerAddress());
        connectionGone(c);
    });
    connect(c, &StudentConnection::backlogged, this, [this, c] {
        m_log.count(PeerLog::Kind::Backlogged, c->peerAddress());
        connectionGone(c);
    });
    connect(c, &StudentConnection::flooded, this, [this, c] { floodedPastReadAhead(c); });
    connect(c, &StudentConnection::linesWait, this, [this, c](qint64 waitMs) { tellLinesWait(c, waitMs); });
    // Her line goes to every other student and the teacher's pane.
    c->setCopies([this] { return studentCount(); });
}

void ChatServer::received(StudentConnection* c, const protocol::Message& message)
{
    const Places::Id id = c->arrival();
    const auto at = m_entries.find(id);
    if (at == m_entries.end())
        return;
    Entry& entry = at->second;
    // heard is set before anything else, so that a connection which sent anything is no longer
    // counted as gone before read.
    entry.heard = true;
    // A seated connection hands every message to the dispatcher under its slot index.
    if (const int k = indexOf(c); k >= 0) {
        m_dispatcher.dispatch(k, message);
        return;
    }
    // One without a place may only join: until then it needs none. Its
    // connection reads nothing past its nickname until it is in.
    if (m_places.joinWaits(id))
        return;
    const protocol::MessageShape* shape = protocol::findIncoming(protocol::Direction::ToServer, message.word);
    // Anything other than a nickname from a connection without a place is dropped without a reply.
    if (!shape || shape->id != protocol::MessageId::Nick)
        return;
    // A later nickname replaces an earlier one that still waits.
    entry.nick = message;
    // The seen set is cleared so that Places looks again at which connections have hung up.
    m_seenOpen.clear();
    apply(m_places.join(id));
}

void ChatServer::apply(const Places::Moves& moves)
{
    std::vector<Places::Id> handOver; // joins that waited, now in a place
    for (const Places::Move& move : moves) {
        StudentConnection* c = connectionOf(move.id);
        if (!c)
            continue;
        switch (move.kind) {
        case Places::Move::Kind::Seat:
            // m_slots grows to fit the place, and the new slots are null until they are filled.
            if (m_slots.size() <= std::size_t(move.place))
                m_slots.resize(std::size_t(move.place) + 1, nullptr);
            m_slots[std::size_t(move.place)] = c;
            emit studentAccepted(move.place);
            // Only a connection whose nickname came while it waited is handed over after the loop.
            if (m_entries[move.id].nick)
                handOver.push_back(move.id);
            break;
        case Places::Move::Kind::GiveWay: giveWay(c, move.why); break;
        case Places::Move::Kind::Gone: connectionGone(c); break;
        case Places::Move::Kind::Full: turnAwayFull(c); break;
        }
    }
    // The nickname of a join that waited goes to the dispatcher now that it
    // has a place; a handler of an earlier one may have closed it meanwhile.
    for (const Places::Id id : handOver) {
        const auto at = m_entries.find(id);
        if (at == m_entries.end())
            continue;
        // exchange empties the entry's nickname, so it is dispatched at most once.
        const std::optional<protocol::Message> nick = std::exchange(at->second.nick, std::nullopt);
        if (const int k = indexOf(at->second.connection); nick && k >= 0)
            m_dispatcher.dispatch(k, *nick);
    }
}

void ChatServer::settleLater()
{
    // However many leave within one turn, only one settle is queued.
    if (m_settleQueued)
        return;
    m_settleQueued = true;
    QMetaObject::invokeMethod(this, &ChatServer::settle, Qt::QueuedConnection);
}

void ChatServer::settle()
{
    // The flag is cleared first, so that a leave caused during apply queues another settle.
    m_settleQueued = false;
    m_seenOpen.clear();
    apply(m_places.settle());
}

void ChatServer::giveWay(StudentConnection* c, Places::Move::Why why)
{
    m_log.count(why == Places::Move::Why::JoinNeedsPlace ? PeerLog::Kind::GaveWayForJoin
                                                         : PeerLog::Kind::GaveWayPastWaiting,
                c->peerAddress());
    dismiss(c, m_farewells.gaveWay());
}

void ChatServer::dismiss(StudentConnection* c, const QByteArray& lastWords)
{
    // A seated connection is closed and announced as gone; a waiting one leaves Places and gets
    // its farewell; one that is neither gets nothing.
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
    const Places::Id id = c->arrival();
    // Returns false for a seated connection or one whose entry is already gone, so Places.leave
    // runs at most once for each id.
    if (indexOf(c) >= 0 || m_entries.erase(id) == 0)
        return false;
    m_places.leave(id);
    return true;
}

void ChatServer::turnAwayFull(StudentConnection* c)
{
    noteRefusal(c->peerAddress(), PeerLog::Kind::ClassFull, &ChatServer::classFull);
    // The places rule has let it go already: it holds no place and waits no
    // more.
    m_entries.erase(c->arrival());
    // The connection is ended through the farewells with the class-full words.
    m_farewells.end(c, m_farewells.classFull(m_options.maxStudents));
}

void ChatServer::refuse(QTcpSocket* socket, const QString& address, PeerLog::Kind why, const QByteArray& told,
                        void (ChatServer::*signal)(const QString&))
{
    // The refused socket gets its last words before the refusal is counted.
    m_farewells.end(socket, told);
    noteRefusal(address, why, signal);
}

void ChatServer::noteRefusal(const QString& address, PeerLog::Kind why, void (ChatServer::*signal)(const QString&))
{
    m_log.count(why, address);
    // One window serves both refusal signals, so that at most one of them is emitted within a
    // minute.
    if (firstWithinAMinute(m_refusalsTold, nowMs()))
        emit(this->*signal)(address);
}

void ChatServer::listenerFailed(QAbstractSocket::SocketError error)
{
    qCWarning(lcChatServer).nospace() << "The listening socket failed (" << error
                                      << "): " << qUtf8Printable(m_listener.errorString());
    m_view.setStatus(QStringLiteral("Idle"));
    m_view.appendToPane(Pane::Chat, QStringLiteral("The other Side Closed.\r\n"));
    m_listener.close();
    // With the closed caption, the next press of the button goes idle instead of listening.
    m_caption = kClosedCaption;
    m_view.setServerCaption(m_caption);
}

void ChatServer::joinDeadlinePassed(StudentConnection* connection)
{
    const Places::Id id = connection->arrival();
    // The deadline does nothing for a connection that has joined or that holds neither a place nor
    // a wait.
    if (m_places.isJoined(id) || (m_places.placeOf(id) < 0 && !m_places.isWaiting(id)))
        return;
    // A connection within the pace is told that no nickname came in time; one past it is refused
    // as paced.
    if (connection->inPace()) {
        m_log.count(PeerLog::Kind::NoNickInTime, connection->peerAddress());
        dismiss(connection, m_farewells.noNickInTime(m_options.joinDeadlineMs));
    } else {
        noteRefusal(connection->peerAddress(), PeerLog::Kind::PastThePace, &ChatServer::connectionsPaced);
        dismiss(connection, m_farewells.pastThePace());
    }
}

void ChatServer::floodedPastReadAhead(StudentConnection* connection)
{
    // Held, it would keep its end of the stream behind what it sent, and a
    // hang-up would go unseen; read and dropped, it would take the window's
    // time at whatever pace it writes.
    m_log.count(PeerLog::Kind::FloodedUnread, connection->peerAddress());
    dismiss(connection, m_farewells.floodedPastReadAhead());
}

void ChatServer::tellLinesWait(StudentConnection* connection, qint64 waitMs)
{
    const int k = indexOf(connection);
    const QByteArray told = m_farewells.linesWait(m_options.relayBytesPerSecond, waitMs);
    // The notice is charged to the relay budget only when it was sent.
    if (k >= 0 && send(k, told))
        connection->charge(told.size());
}

int ChatServer::indexOf(const StudentConnection* connection) const
{
    // A linear search; -1 means that the connection holds no slot.
    const auto at = std::ranges::find(m_slots, connection);
    return at == m_slots.end() ? -1 : int(at - m_slots.begin());
}

void ChatServer::connectionGone(StudentConnection* connection)
{
    // A seated connection is closed and announced; a waiting one is shut down and deleted later;
    // any other call does nothing.
    if (const int k = indexOf(connection); k >= 0) {
        close(k);
        emit studentGone(k);
    } else if (leaveWaiting(connection)) {
        connection->shutDown();
        connection->deleteLater();
    }
}

void ChatServer::reap()
{
    m_ledger.forgetOld(nowMs());
    // The gone connections are gathered first, because connectionGone erases entries from
    // m_entries while the loop would still be walking it.
    std::vector<StudentConnection*> gone;
    for (const auto& [id, entry] : m_entries)
        if (!entry.connection->isConnected())
            gone.push_back(entry.connection);
    for (StudentConnection* c : gone) {
        m_log.count(PeerLog::Kind::PlaceFreed, c->peerAddress());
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
    // The nickname and whether it joined are read before connectionLost; only a joined connection
    // leaves its allowance in the ledger under that nickname.
    const bool joined = m_dispatcher.isJoined(socket);
    m_dispatcher.connectionLost(socket);
    // Emptying the slot first means indexOf no longer finds c, so later calls treat it as
    // unseated.
    StudentConnection* c = std::exchange(m_slots[socket], nullptr);
    if (joined)
        m_ledger.keep(c->peerAddress(), nick, c->allowance(), c->sharesAllowance(), nowMs());
    m_places.leave(c->arrival());
    m_entries.erase(c->arrival());
    // The place goes to a join that waits for one, or to the connection
    // that has waited longest, once the one leaving it is done with.
    settleLater();
    return c;
}

void ChatServer::close(int socket)
{
    // close shuts the connection down at once, while closeTelling hands it to the farewells with
    // last words; closeAfterSending does the same with none.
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
    m_farewells.end(c, lastWords);
}

void ChatServer::chargeRelay(int socket, qint64 bytes)
{
    // An index that holds no connection is charged nothing.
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
    // The pointer is into the seated connection, and it stays valid only while that connection
    // lives.
    return socket >= 0 && socket < socketCount() && m_slots[socket] ? &m_slots[socket]->allowance() : nullptr;
}

void ChatServer::takeOverAllowance(int socket, const QString& nick)
{
    StudentConnection* c = socket >= 0 && socket < socketCount() ? m_slots[socket] : nullptr;
    if (!c)
        return;
    const qint64 now = nowMs();
    // A connection that was let in within the pace gives its place back before the ledger decides
    // what the join goes on with.
    if (c->inPace())
        m_ledger.joined(c->peerAddress(), now);
    c->joined();
    m_places.joined(c->arrival());
    AddressLedger::Continued continued = m_ledger.join(c->peerAddress(), nick, now);
    c->setSharesAllowance(continued.shared);
    // With no allowance to continue, the connection keeps the fresh allowance it holds.
    if (continued.allowance)
        c->takeOver(*continued.allowance);
}

bool ChatServer::isHeld(int socket) const
{
    return socket >= 0 && socket < socketCount() && m_slots[socket] && m_slots[socket]->isHeld();
}

void ChatServer::sendToEvery(const QByteArray& message)
{
    // Sends to every joined connection, with no exception.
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
