#pragma once

#include "support/LoopbackListener.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback TCP proxy in front of a local port that passes what the far end
// sends at most `bytesPerSecond` (with a burst of at most 16 KiB), as a slow
// link would, and what the near end sends at once. Each connection is relayed
// on a thread of its own until either end closes. The rate is each
// connection's own, or one that all of them share, as a class's link is.
class ThrottlingProxy {
public:
    enum class Link { PerConnection, Shared };

    ThrottlingProxy(quint16 upstreamPort, qint64 bytesPerSecond, Link link = Link::PerConnection)
        : m_upstreamPort(upstreamPort)
        , m_rate(bytesPerSecond)
        , m_link(link)
    {
    }

    // 0 when it could not listen.
    quint16 port() const { return m_listener.port(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr qint64 kBurst = 16 * 1024;
    static constexpr int kLookMs = testsupport::LoopbackListener::kLookMs;

    // What the link may pass now: one connection's, or all of them.
    class Credit {
    public:
        double available(qint64 rate)
        {
            const std::lock_guard lock(m_mutex);
            const Clock::time_point now = Clock::now();
            m_credit =
                std::min<double>(kBurst, m_credit + double(rate) * std::chrono::duration<double>(now - m_last).count());
            m_last = now;
            return m_credit;
        }
        void spend(qint64 bytes)
        {
            const std::lock_guard lock(m_mutex);
            m_credit -= double(bytes);
        }

    private:
        std::mutex m_mutex;
        double m_credit = kBurst;
        Clock::time_point m_last = Clock::now();
    };

    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static bool sendAll(int fd, const char* data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    }

    void relay(int client)
    {
        const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(m_upstreamPort);
        if (upstream < 0 || ::connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            if (upstream >= 0)
                ::close(upstream);
            return;
        }
        std::vector<char> buffer(64 * 1024);
        Credit own;
        Credit& link = m_link == Link::Shared ? m_shared : own;
        while (!m_listener.stopping()) {
            const double credit = link.available(m_rate);
            // The far end is read only as fast as the link passes its bytes;
            // on a shared link a slice at a time, so the connections take
            // turns.
            constexpr qint64 slice = kBurst / 4;
            const bool mayRead = credit >= double(slice);
            pollfd p[2] = {{client, POLLIN, 0}, {upstream, short(mayRead ? POLLIN : 0), 0}};
            const int wait =
                mayRead ? kLookMs : std::max(1, int((double(slice) - credit) * 1000.0 / double(m_rate)) + 1);
            if (::poll(p, 2, std::min(wait, kLookMs)) < 0)
                break;
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0 || !sendAll(upstream, buffer.data(), n))
                    break;
            }
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const qint64 most = m_link == Link::Shared ? slice : qint64(credit);
                const ssize_t n = ::recv(upstream, buffer.data(), size_t(most), 0);
                if (n <= 0 || !sendAll(client, buffer.data(), n))
                    break;
                link.spend(n);
            }
        }
        ::close(client);
        ::close(upstream);
    }

    const quint16 m_upstreamPort;
    const qint64 m_rate;
    const Link m_link;
    Credit m_shared;
    // Last, so that its threads are stopped before what they use goes.
    testsupport::LoopbackListener m_listener{[this](int client) { relay(client); }};
};
