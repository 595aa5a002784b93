#include "chat/server/StudentConnection.h"

#include "chat/protocol/AddressText.h"
#include "chat/protocol/Catalogue.h"
#include "chat/protocol/Framer.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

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

// What the relay budget pays for: it waits while that budget is spent.
bool waitsForRelay(protocol::MessageId id)
{
    using M = protocol::MessageId;
    switch (id) {
    case M::Chat:
    case M::ChinaChat:
    case M::Pinyin:
    case M::MultiChat:
    case M::ChNick:
    case M::Closed:
    case M::Relist:
    case M::WhoUser: return true;
    default: return false;
    }
}

bool isLine(protocol::MessageId id)
{
    using M = protocol::MessageId;
    return id == M::Chat || id == M::ChinaChat || id == M::Pinyin || id == M::MultiChat;
}

// What reading and handling a message costs, in bytes read.
qint64 readCost(const protocol::MessageShape* shape, const protocol::Message& m)
{
    const bool lookUp =
        shape && (shape->id == protocol::MessageId::StudentId || shape->id == protocol::MessageId::NewStudentId);
    return m.text.size() + protocol::kMessageReadCost + (lookUp ? protocol::kLookupReadCost : 0);
}

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

StudentConnection::StudentConnection(QTcpSocket* socket, const ConnectionLimits& limits, QObject* parent)
    : QObject(parent)
    , m_link(new protocol::FramedSocket(socket,
                                        {.message = limits.input,
                                         .quietMs = limits.quietMs,
                                         .oversize = protocol::Framer::Oversize::Refuse,
                                         .turn = limits.turn,
                                         .readAhead = limits.unread},
                                        this))
    , m_outputLimit(limits.output)
    , m_allowance(pacing::Budget(double(limits.relayBytesPerSecond), limits.relayBurst, nowMs()),
                  pacing::HoldingBudget(limits.drawPiecesPerSecond, limits.drawBurst, nowMs()),
                  pacing::HoldingBudget(limits.readBytesPerSecond, limits.readBurst, nowMs()))
    , m_unreadLimit(limits.unread)
    , m_peerAddress(protocol::addressText(socket->peerAddress()))
{
    keepAlive(*socket);
    m_relayWait.setSingleShot(true);
    connect(&m_relayWait, &QTimer::timeout, this, &StudentConnection::handWaiting);
    connect(m_link, &protocol::FramedSocket::messageReceived, this, &StudentConnection::receive);
    connect(m_link, &protocol::FramedSocket::overflow, this, &StudentConnection::overflow);
    connect(m_link, &protocol::FramedSocket::readAheadFull, this, &StudentConnection::flooded);
    connect(m_link, &protocol::FramedSocket::gone, this, [this](bool broken, const QString& error) {
        // Its last lines and "closed;" come before it counts as gone.
        QPointer<StudentConnection> self(this);
        flushWaiting();
        if (self && !m_stopped)
            emit gone(broken, broken ? error : QStringLiteral("closed by the student"));
    });
}

StudentConnection::~StudentConnection() = default;

bool StudentConnection::isConnected() const
{
    return !m_backlogged && m_link->isConnected();
}

bool StudentConnection::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    if (m_link->socket()->bytesToWrite() + message.size() > m_outputLimit) {
        m_backlogged = true;
        // Reported later: the sender may be walking the sockets or the list.
        QMetaObject::invokeMethod(this, &StudentConnection::backlogged, Qt::QueuedConnection);
        return false;
    }
    return m_link->send(message);
}

void StudentConnection::receive(const protocol::Message& m)
{
    const protocol::MessageShape* shape = protocol::findIncoming(protocol::Direction::ToServer, m.word);
    const bool ending = m_link->isEnding();
    const qint64 now = nowMs();
    // Judged before it is paid for: the message that spends a budget still
    // counts, as it would have been read before a hold.
    const bool past = ending && pastBudget(shape, now);
    // Reading it is the cost, whatever becomes of it.
    holdFor(m_allowance.reading.spend(readCost(shape, m), now));
    if (!m_joined) {
        receiveBeforeJoining(shape, m);
        return;
    }
    if (ending) {
        // What a student that has gone left past its budgets is dropped, not
        // worked through at the budgets' pace; what waited goes first.
        if (!m_waiting.isEmpty()) {
            QPointer<StudentConnection> self(this);
            flushWaiting();
            if (!self || m_stopped)
                return;
        }
        if (!past)
            emit messageReceived(m);
        return;
    }
    if (shape && waitsForRelay(shape->id) && (!m_waiting.isEmpty() || relayWaitMs() > 0)) {
        wait(*shape, m);
        return;
    }
    emit messageReceived(m);
}

void StudentConnection::receiveBeforeJoining(const protocol::MessageShape* shape, const protocol::Message& m)
{
    // A join needs its nickname, which the program's client sends first.
    // Whatever else comes first is no student's: it is not read further,
    // and TCP holds the sender back at no cost until the join deadline
    // closes it. Closed at once, a script would connect again at once.
    if (std::exchange(m_doneBeforeJoining, true))
        return;
    QPointer<StudentConnection> self(this);
    if (shape && shape->id == protocol::MessageId::Nick)
        emit messageReceived(m);
    if (self && !m_stopped && !m_joined) {
        m_heldForJoin = true;
        m_link->setReadAhead(0);
        m_link->holdReading(std::numeric_limits<int>::max());
    }
}

void StudentConnection::joined()
{
    m_joined = true;
    // A join that waited for a place goes on with what came after its
    // nickname; the reading budget holds it again if it must.
    if (std::exchange(m_heldForJoin, false)) {
        m_link->setReadAhead(m_unreadLimit - m_waitingBytes);
        m_link->endHold();
    }
}

void StudentConnection::wait(const protocol::MessageShape& shape, const protocol::Message& m)
{
    const bool begins = m_waiting.isEmpty();
    m_waiting.push_back(m.text);
    m_waitingBytes += m.text.size();
    // What is taken in while held shares the bound with what waits.
    m_link->setReadAhead(m_unreadLimit - m_waitingBytes);
    if (m_waitingBytes > m_unreadLimit) {
        if (!m_link->peerHungUp() && !std::exchange(m_floodTold, true))
            emit flooded();
        return;
    }
    if (!begins)
        return;
    const qint64 waitMs = relayWaitMs();
    m_relayWait.start(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
    // A line that waits long enough to be missed is said to; a request
    // answered a little later, or a line a moment late, is not.
    if (isLine(shape.id) && waitMs >= kToldWaitMs)
        emit linesWait(waitMs);
}

void StudentConnection::handWaiting()
{
    QPointer<StudentConnection> self(this);
    while (!m_waiting.isEmpty() && !m_stopped) {
        if (const qint64 waitMs = relayWaitMs(); waitMs > 0) {
            m_relayWait.start(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
            return;
        }
        const QByteArray text = m_waiting.takeFirst();
        m_waitingBytes -= text.size();
        m_link->setReadAhead(m_unreadLimit - m_waitingBytes);
        emit messageReceived(protocol::Framer::split(text));
        if (!self)
            return;
    }
}

void StudentConnection::flushWaiting()
{
    m_relayWait.stop();
    QPointer<StudentConnection> self(this);
    while (!m_waiting.isEmpty() && !m_stopped) {
        const QByteArray text = m_waiting.takeFirst();
        m_waitingBytes -= text.size();
        if (relayWaitMs() > 0)
            continue;
        emit messageReceived(protocol::Framer::split(text));
        if (!self)
            return;
    }
}

void StudentConnection::dropWaiting()
{
    m_stopped = true;
    m_relayWait.stop();
    m_waiting.clear();
    m_waitingBytes = 0;
}

qint64 StudentConnection::relayWaitMs()
{
    return m_allowance.relay.spend(0, nowMs());
}

void StudentConnection::charge(qint64 bytes)
{
    // Only what the relay budget pays for waits for it (receive).
    m_allowance.relay.spend(bytes, nowMs());
}

void StudentConnection::chargeDrawing(qint64 pieces)
{
    holdFor(m_allowance.drawing.spend(pieces, nowMs()));
}

bool StudentConnection::pastBudget(const protocol::MessageShape* shape, qint64 now)
{
    if (shape && protocol::isDrawing(shape->id))
        return m_allowance.drawing.balance(now) < 0;
    if (shape && waitsForRelay(shape->id))
        return m_allowance.relay.balance(now) < 0;
    return m_allowance.reading.balance(now) < 0;
}

void StudentConnection::holdFor(qint64 waitMs)
{
    if (waitMs > 0)
        m_link->holdReading(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
}

void StudentConnection::takeOver(const Allowance& spent)
{
    m_allowance = spent;
    chargeDrawing(0);
    holdFor(m_allowance.reading.spend(0, nowMs()));
}

void StudentConnection::shutDown()
{
    dropWaiting();
    m_link->shutDown();
}

void StudentConnection::finish(const QByteArray& lastWords)
{
    dropWaiting();
    if (!m_link->stopReading())
        return;
    endTelling(m_link->socket(), this, lastWords, kLingerMs);
}

void StudentConnection::endTelling(QTcpSocket* socket, QObject* owner, const QByteArray& lastWords, int lingerMs)
{
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        owner->deleteLater();
        return;
    }
    // What the peer still sends is read and dropped, up to what a held
    // student may leave unread; past that a flood is left to TCP, which holds
    // the peer back, until the linger ends, rather than read at whatever pace
    // it writes.
    socket->setReadBufferSize(protocol::kTurnBytes);
    const auto dropSome = [socket, left = std::make_shared<qint64>(protocol::kMaxUnreadBytes)] {
        // A peer that reset the connection while the words went out has had
        // the socket closed under us: nothing is left to read.
        if (*left > 0 && socket->isOpen())
            *left -= socket->readAll().size();
    };
    connect(socket, &QTcpSocket::readyRead, owner, dropSome);
    connect(socket, &QTcpSocket::disconnected, owner, &QObject::deleteLater);
    QTimer::singleShot(lingerMs, owner, [socket, owner] {
        socket->abort();
        owner->deleteLater();
    });
    // The end of the stream goes once everything written is on its way.
    const auto endStream = [socket] {
        if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, owner, endStream);
    if (!lastWords.isEmpty())
        socket->write(lastWords);
    socket->flush();
    dropSome();
    endStream();
}

void StudentConnection::endAtOnce(QObject* owner)
{
    auto* socket = qobject_cast<QTcpSocket*>(owner);
    if (!socket)
        socket = owner->findChild<QTcpSocket*>();
    if (socket)
        socket->abort();
    owner->deleteLater();
}

} // namespace chat::server
