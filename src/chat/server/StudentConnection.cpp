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
#include <optional>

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
    , m_intake({.relayBytesPerSecond = limits.relayBytesPerSecond,
                .relayBurst = limits.relayBurst,
                .drawPiecesPerSecond = limits.drawPiecesPerSecond,
                .drawBurst = limits.drawBurst,
                .readBytesPerSecond = limits.readBytesPerSecond,
                .readBurst = limits.readBurst,
                .unread = limits.unread},
               nowMs())
    , m_peerAddress(protocol::addressText(socket->peerAddress()))
{
    keepAlive(*socket);
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &StudentConnection::handWaiting);
    connect(m_link, &protocol::FramedSocket::messageReceived, this, &StudentConnection::receive);
    connect(m_link, &protocol::FramedSocket::overflow, this, &StudentConnection::overflow);
    connect(m_link, &protocol::FramedSocket::readAheadFull, this, &StudentConnection::flooded);
    connect(m_link, &protocol::FramedSocket::gone, this, [this](bool broken, const QString& error) {
        // Its last lines and "closed;" come before it counts as gone.
        m_intake.peerEnded();
        if (handDue() && m_intake.stage() != Intake::Stage::Stopped)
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
    if (m_copies)
        m_intake.setCopies(m_copies());
    const Intake::Answer a = m_intake.take(shape, m, m_link->isEnding(), nowMs());
    holdFor(a.holdMs);
    QPointer<StudentConnection> self(this);
    switch (a.fate) {
    case Intake::Fate::Deliver:
        // What waited goes first once nothing waits any more (its end).
        if (m_intake.stage() == Intake::Stage::Ending && (!handDue() || m_intake.stage() == Intake::Stage::Stopped))
            return;
        emit messageReceived(m);
        break;
    case Intake::Fate::Wait:
        followReadAhead();
        rearm();
        if (a.tellWaitMs > 0)
            emit linesWait(a.tellWaitMs);
        break;
    case Intake::Fate::Drop:
        if (a.flooded && !m_link->peerHungUp())
            emit flooded();
        break;
    }
    if (!self || m_intake.stage() != Intake::Stage::HeldForJoin)
        return;
    // Its one message before the join is handled and the join waits (for
    // a place), or it was no nickname: nothing more is read until then.
    m_link->setReadAhead(0);
    m_link->holdReading(std::numeric_limits<int>::max());
}

void StudentConnection::joined()
{
    // A join that waited for a place goes on with what came after its
    // nickname; the reading budget holds it again if it must.
    if (m_intake.joined()) {
        followReadAhead();
        m_link->endHold();
    }
}

bool StudentConnection::handDue()
{
    QPointer<StudentConnection> self(this);
    while (const std::optional<QByteArray> text = m_intake.nextDue(nowMs())) {
        followReadAhead();
        emit messageReceived(protocol::Framer::split(*text));
        if (!self)
            return false;
    }
    followReadAhead();
    return true;
}

void StudentConnection::handWaiting()
{
    if (!handDue())
        return;
    if (const qint64 waitMs = m_intake.retell(nowMs()); waitMs > 0) {
        QPointer<StudentConnection> self(this);
        emit linesWait(waitMs);
        if (!self)
            return;
    }
    rearm();
}

void StudentConnection::rearm()
{
    const qint64 ms = m_intake.wakeInMs(nowMs());
    if (ms < 0)
        m_due.stop();
    else
        m_due.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void StudentConnection::followReadAhead()
{
    // What is taken in while held shares the bound with what waits.
    m_link->setReadAhead(m_intake.readAheadRoom());
}

void StudentConnection::charge(qint64 bytes)
{
    // Only what the relay budget pays for waits for it (Intake).
    m_intake.chargeRelay(bytes, nowMs());
}

void StudentConnection::chargeDrawing(qint64 pieces)
{
    holdFor(m_intake.chargeDrawing(pieces, nowMs()));
}

void StudentConnection::holdFor(qint64 waitMs)
{
    if (waitMs > 0)
        m_link->holdReading(int(std::min<qint64>(waitMs, std::numeric_limits<int>::max())));
}

void StudentConnection::takeOver(const Allowance& spent)
{
    holdFor(m_intake.takeOver(spent, nowMs()));
}

void StudentConnection::shutDown()
{
    m_intake.stop();
    m_due.stop();
    m_link->shutDown();
}

void StudentConnection::finish(const QByteArray& lastWords)
{
    m_intake.stop();
    m_due.stop();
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
