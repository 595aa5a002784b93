#include "chat/protocol/FramedSocket.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <utility>

#include <poll.h>

namespace chat::protocol {

FramedSocket::FramedSocket(QTcpSocket* socket, const Limits& limits, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_framer(limits.message, limits.oversize)
    , m_readLimit(limits.oversize == Framer::Oversize::Refuse ? limits.message : 0)
    , m_turn(limits.turn)
    , m_aheadLimit(limits.readAhead)
{
    m_socket->setParent(this);
    m_framer.setBoardLimit(limits.board);
    m_wasConnected = m_socket->state() == QAbstractSocket::ConnectedState;
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(limits.quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &FramedSocket::deliverTail);
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &FramedSocket::readAll);
    // Not stopped when a hold ends: at a budget's bound holds come one after
    // another, each shorter than the watch's interval.
    m_hangUpWatch.setInterval(kHangUpWatchMs);
    connect(&m_hangUpWatch, &QTimer::timeout, this, &FramedSocket::watchHangUp);
    // What is not read yet stays in the kernel, where it closes the peer's
    // TCP window, rather than piling up here.
    if (m_readLimit > 0)
        m_socket->setReadBufferSize(m_readLimit);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_wasConnected = true;
        m_goneWaits = false;
        m_ending = false;
        m_aheadFull = false;
        m_framer.clear();
        m_cut.clear();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (isHeld())
            readAhead();
        else
            readAll();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &FramedSocket::lost);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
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

bool FramedSocket::stopReading()
{
    if (m_shutDown)
        return false;
    m_shutDown = true;
    m_quiet.stop();
    m_hold.stop();
    m_hangUpWatch.stop();
    m_framer.clear();
    m_cut.clear();
    m_ahead.clear();
    m_aheadAt = 0;
    m_socket->disconnect(this);
    return true;
}

void FramedSocket::shutDown()
{
    if (stopReading())
        m_socket->abort();
}

void FramedSocket::holdReading(int ms)
{
    if (m_shutDown || m_ending || ms <= 0)
        return;
    // Nothing it sent is worth waiting for once it has gone.
    if (peerHungUp()) {
        peerEnded();
        return;
    }
    if (!m_hold.isActive() || m_hold.remainingTime() < ms)
        m_hold.start(ms);
    // The peer is not quiet: it is not being read. Whether it hangs up
    // meanwhile is looked at now and then: nothing is read that would say.
    m_quiet.stop();
    if (!m_hangUpWatch.isActive())
        m_hangUpWatch.start();
    QMetaObject::invokeMethod(this, &FramedSocket::readAhead, Qt::QueuedConnection);
}

void FramedSocket::endHold()
{
    if (!m_hold.isActive())
        return;
    m_hold.stop();
    QMetaObject::invokeMethod(this, &FramedSocket::readAll, Qt::QueuedConnection);
}

void FramedSocket::setReadAhead(qsizetype bytes)
{
    m_aheadLimit = std::max<qsizetype>(0, bytes);
}

qsizetype FramedSocket::frameNext(qsizetype most)
{
    if (aheadBytes() == 0) {
        const QByteArray bytes = most > 0 ? m_socket->read(most) : m_socket->readAll();
        m_overflowed = !m_framer.feed(bytes, m_cut);
        return bytes.size();
    }
    // Framed where it lies, from where the last turn stopped: the read-ahead
    // may hold megabytes, which are neither copied nor moved for each turn.
    const qsizetype n = most > 0 ? std::min(most, aheadBytes()) : aheadBytes();
    m_overflowed = !m_framer.feed(QByteArrayView(m_ahead).sliced(m_aheadAt, n), m_cut);
    m_aheadAt += n;
    if (aheadBytes() == 0) {
        m_ahead.clear();
        m_aheadAt = 0;
    }
    return n;
}

void FramedSocket::readAhead()
{
    if (m_shutDown || !isHeld())
        return;
    // What was framed goes once it is the larger part, so that taking in
    // more moves each byte a few times at most.
    if (m_aheadAt > 0 && m_aheadAt >= aheadBytes()) {
        std::memmove(m_ahead.data(), m_ahead.constData() + m_aheadAt, std::size_t(aheadBytes()));
        m_ahead.resize(aheadBytes());
        m_aheadAt = 0;
    }
    // Room for all of it at once: pages not written to cost no memory.
    if (m_socket->bytesAvailable() > 0 && m_ahead.capacity() < m_aheadAt + m_aheadLimit)
        m_ahead.reserve(m_aheadAt + m_aheadLimit);
    while (aheadBytes() < m_aheadLimit && m_socket->bytesAvailable() > 0) {
        const qsizetype at = m_ahead.size();
        const qsizetype most = std::min<qint64>(m_socket->bytesAvailable(), m_aheadLimit - aheadBytes());
        m_ahead.resize(at + most);
        m_ahead.resize(at + std::max<qint64>(0, m_socket->read(m_ahead.data() + at, most)));
    }
    if (m_aheadLimit <= 0 || aheadBytes() < m_aheadLimit || m_socket->bytesAvailable() <= 0)
        return;
    // More waits than the read-ahead takes. Not reading it would keep the
    // peer's end of the stream behind it, unseen.
    if (peerHungUp())
        peerEnded();
    else if (!std::exchange(m_aheadFull, true))
        emit readAheadFull();
}

void FramedSocket::watchHangUp()
{
    if (m_shutDown || m_ending) {
        m_hangUpWatch.stop();
        return;
    }
    if (peerHungUp()) {
        peerEnded();
        return;
    }
    if (isHeld())
        readAhead();
    else if (aheadBytes() == 0)
        m_hangUpWatch.stop();
}

void FramedSocket::peerEnded()
{
    m_ending = true;
    m_hold.stop();
    m_hangUpWatch.stop();
    // Reading goes on at once; queued, since this may run inside a handler
    // of the reading itself, which then goes on by itself.
    QMetaObject::invokeMethod(this, &FramedSocket::readAll, Qt::QueuedConnection);
}

bool FramedSocket::peerHungUp() const
{
    if (m_goneWaits)
        return true;
    const qintptr fd = m_socket->socketDescriptor();
    if (fd < 0)
        return true;
    // The peer's end of the stream shows here even while unread bytes wait
    // before it.
    pollfd p{int(fd), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void FramedSocket::nextTurn()
{
    m_turnWaits = true;
    // The peer is not quiet: it is waiting for its turn.
    m_quiet.stop();
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_turnWaits = false;
            readAll();
        },
        Qt::QueuedConnection);
}

void FramedSocket::readAll()
{
    if (m_shutDown || isHeld() || m_turnWaits)
        return;
    // A handler may shut this socket down, delete it or hold it; stop
    // delivering then.
    QPointer<FramedSocket> self(this);
    qsizetype taken = 0; // this turn's bytes
    for (;;) {
        while (!m_cut.isEmpty()) {
            emit messageReceived(m_cut.takeFirst());
            if (!self || m_shutDown || isHeld())
                return;
        }
        if (std::exchange(m_overflowed, false)) {
            emit overflow();
            return;
        }
        if (aheadBytes() == 0 && m_socket->bytesAvailable() <= 0)
            break;
        if (m_turn > 0 && taken >= m_turn) {
            nextTurn();
            return;
        }
        const qsizetype most = m_turn > 0 && (m_readLimit == 0 || m_turn < m_readLimit) ? m_turn : m_readLimit;
        taken += frameNext(most);
    }
    if (m_goneWaits) {
        reportGone();
        return;
    }
    if (aheadBytes() == 0)
        m_hangUpWatch.stop();
    if (m_framer.tailWaitsForQuiet())
        m_quiet.start();
    else
        m_quiet.stop();
}

void FramedSocket::deliverTail()
{
    Message m;
    if (!m_shutDown && !isHeld() && m_cut.isEmpty() && m_framer.takeTail(m))
        emit messageReceived(m);
}

void FramedSocket::lost()
{
    if (m_shutDown || !m_wasConnected)
        return;
    m_wasConnected = false;
    // Whatever arrived last is still handed over before the connection
    // counts as gone ("closed;" before the close), over as many turns as it
    // takes, and no hold waits for it: the owner drops what is past its
    // budget.
    m_goneWaits = true;
    m_ending = true;
    m_hold.stop();
    m_hangUpWatch.stop();
    readAll();
}

void FramedSocket::reportGone()
{
    m_goneWaits = false;
    QPointer<FramedSocket> self(this);
    // A piece of a terminated message is no message: only an older peer's
    // unterminated tail is handed over.
    deliverTail();
    if (!self || m_shutDown)
        return;
    const bool broken = m_socket->error() != QAbstractSocket::UnknownSocketError
                        && m_socket->error() != QAbstractSocket::RemoteHostClosedError;
    emit gone(broken, broken ? m_socket->errorString() : QString());
}

} // namespace chat::protocol
