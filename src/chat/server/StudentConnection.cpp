#include "chat/server/StudentConnection.h"

#include "chat/protocol/AddressText.h"
#include "chat/protocol/Catalogue.h"

#include <QDeadlineTimer>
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

} // namespace

StudentConnection::StudentConnection(QTcpSocket* socket, const ConnectionLimits& limits, QObject* parent)
    : QObject(parent)
    , m_link(new protocol::FramedSocket(socket,
                                        {.message = limits.input,
                                         .quietMs = limits.quietMs,
                                         .oversize = protocol::Framer::Oversize::Refuse,
                                         .turn = limits.turn,
                                         .readAhead = protocol::kMaxUnreadBytes},
                                        this))
    , m_outputLimit(limits.output)
    , m_allowance(
          pacing::Budget(double(limits.relayBytesPerSecond), limits.relayBurst, QDeadlineTimer::current().deadline()),
          pacing::DrawBudget(limits.drawPiecesPerSecond, limits.drawBurst, QDeadlineTimer::current().deadline()))
    , m_peerAddress(protocol::addressText(socket->peerAddress()))
{
    keepAlive(*socket);
    connect(m_link, &protocol::FramedSocket::messageReceived, this, [this](const protocol::Message& m) {
        // What a student that has gone left past its budgets is dropped, not
        // worked through at the budgets' pace.
        if (m_link->isEnding() && pastBudget(m))
            return;
        emit messageReceived(m);
    });
    connect(m_link, &protocol::FramedSocket::overflow, this, &StudentConnection::overflow);
    connect(m_link, &protocol::FramedSocket::readAheadFull, this, &StudentConnection::flooded);
    connect(m_link, &protocol::FramedSocket::gone, this, [this](bool broken, const QString& error) {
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

void StudentConnection::charge(qint64 bytes)
{
    holdFor(m_allowance.relay.spend(bytes, QDeadlineTimer::current().deadline()));
}

void StudentConnection::chargeDrawing(qint64 pieces)
{
    holdFor(m_allowance.drawing.spend(pieces, QDeadlineTimer::current().deadline()));
}

bool StudentConnection::pastBudget(const protocol::Message& m)
{
    const qint64 now = QDeadlineTimer::current().deadline();
    const protocol::MessageShape* shape = protocol::findIncoming(protocol::Direction::ToServer, m.word);
    if (shape && protocol::isDrawing(shape->id))
        return m_allowance.drawing.balance(now) < 0;
    return m_allowance.relay.balance(now) < 0;
}

void StudentConnection::holdFor(qint64 waitMs)
{
    if (waitMs > 0)
        m_link->holdReading(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
}

void StudentConnection::takeOver(const Allowance& spent)
{
    m_allowance = spent;
    charge(0);
    chargeDrawing(0);
}

void StudentConnection::shutDown()
{
    m_link->shutDown();
}

void StudentConnection::finish(const QByteArray& lastWords)
{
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
