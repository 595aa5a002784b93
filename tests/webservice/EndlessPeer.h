#pragma once

#include "support/LoopbackListener.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback peer that answers every request, each connection on a thread of
// its own, with `head` and then `piece` again and again, as fast as the
// client takes it, until the client hangs up. Given first answers, the first
// requests are answered with those, whole, and then closed.
//
// Given a `holdCap`, before the first answer's first byte it holds the thread
// that made it: that thread's event loop runs a call that waits until the
// peer lets it go, once nothing more could be sent for kStallMs (the client
// takes no more) or `holdCap` bytes went out. What went out meanwhile is what
// the client's network thread read with nobody reading after it, as on a busy
// machine where the program's own thread gets no time.
class EndlessPeer {
public:
    static constexpr int kStallMs = 2000;

    EndlessPeer(const QByteArray& head, const QByteArray& piece, qint64 holdCap = 0)
        : m_head(head)
        , m_piece(piece)
        , m_holdCap(holdCap)
    {
    }
    ~EndlessPeer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
    }
    EndlessPeer(const EndlessPeer&) = delete;
    EndlessPeer& operator=(const EndlessPeer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_listener.port()); }
    // Set before the first request.
    void setFirstAnswers(const QList<QByteArray>& whole)
    {
        const std::lock_guard lock(m_mutex);
        m_firstAnswers = whole;
    }
    // The bytes of endless answers sent so far, on every connection.
    qint64 sent() const { return m_sent.load(); }
    // -1 until the holding thread was let go.
    qint64 sentWhileHeld() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sentWhileHeld;
    }

private:
    static constexpr int kLookMs = testsupport::LoopbackListener::kLookMs;

    bool stopping()
    {
        const std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // Whether `request` holds a whole head and the body it announces.
    static bool whole(const QByteArray& request)
    {
        const qsizetype end = request.indexOf("\r\n\r\n");
        const qsizetype at = request.toLower().indexOf("content-length:");
        return end >= 0 && at >= 0 && request.size() >= end + 4 + request.mid(at + 15, 12).trimmed().toLongLong();
    }

    // Reads the request's head and its body; false when the client left.
    bool readRequest(int fd)
    {
        QByteArray request;
        char buffer[4096];
        while (!whole(request)) {
            if (stopping())
                return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kLookMs) != 1)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, n);
        }
        return true;
    }

    // The client's thread waits in here until let go.
    void hold()
    {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_sentWhileHeld >= 0 || m_stopping; });
    }

    void letGo(qint64 sent)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_sentWhileHeld = sent;
        }
        m_changed.notify_all();
    }

    void serve(int fd)
    {
        // Only the first answer holds, however its connection came.
        const int number = m_answers.fetch_add(1);
        const bool holds = m_holdCap > 0 && number == 0;
        QByteArray first;
        {
            const std::lock_guard lock(m_mutex);
            if (number < m_firstAnswers.size())
                first = m_firstAnswers[number];
        }
        if (!first.isEmpty()) {
            if (readRequest(fd))
                sendWhole(fd, first);
            ::close(fd);
            return;
        }
        if (readRequest(fd)) {
            if (holds) {
                QMetaObject::invokeMethod(
                    &m_context, [this] { hold(); }, Qt::QueuedConnection);
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_held || m_stopping; });
            }
            send(fd, holds);
        }
        ::close(fd);
    }

    void sendWhole(int fd, const QByteArray& answer)
    {
        qsizetype at = 0;
        while (at < answer.size() && !stopping()) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, kLookMs);
            if (ready == 0)
                continue;
            if (ready < 0 || (p.revents & (POLLERR | POLLHUP)) != 0)
                return;
            const ssize_t n = ::send(fd, answer.constData() + at, size_t(answer.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += n;
        }
    }

    void send(int fd, bool holding)
    {
        QByteArray pending = m_head + m_piece;
        qsizetype at = 0;
        qint64 sent = 0;
        while (!stopping()) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, holding ? kStallMs : kLookMs);
            if (ready == 0) {
                if (holding) {
                    holding = false;
                    letGo(sent);
                }
                continue;
            }
            if (ready < 0 || (p.revents & (POLLERR | POLLHUP)) != 0)
                break;
            const ssize_t n =
                ::send(fd, pending.constData() + at, size_t(pending.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                break;
            sent += n;
            m_sent += n;
            at += n;
            if (at == pending.size()) {
                pending = m_piece;
                at = 0;
            }
            if (holding && sent >= m_holdCap) {
                holding = false;
                letGo(sent);
            }
        }
        if (holding)
            letGo(sent);
    }

    const QByteArray m_head;
    const QByteArray m_piece;
    const qint64 m_holdCap;
    QObject m_context; // of the thread that made the peer, which is the one held
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_stopping = false;
    qint64 m_sentWhileHeld = -1;
    std::atomic<int> m_answers{0};
    std::atomic<qint64> m_sent{0};
    QList<QByteArray> m_firstAnswers;
    // Last, so that its threads are stopped before what they use goes.
    testsupport::LoopbackListener m_listener{[this](int fd) { serve(fd); }};
};
