#pragma once

#include "support/LoopbackListener.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback TCP proxy in front of a local port that passes what the far end
// sends at most `bytesPerSecond` (with a burst of at most 16 KiB), as a slow
// link would, and what the near end sends at once. Each connection is relayed
// on a thread of its own until either end closes.
class ThrottlingProxy {
public:
    ThrottlingProxy(quint16 upstreamPort, qint64 bytesPerSecond) : m_upstreamPort(upstreamPort), m_rate(bytesPerSecond)
    {
    }

    // 0 when it could not listen.
    quint16 port() const { return m_listener.port(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr qint64 kBurst = 16 * 1024;
    static constexpr int kLookMs = testsupport::LoopbackListener::kLookMs;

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
        double credit = kBurst;
        Clock::time_point last = Clock::now();
        while (!m_listener.stopping()) {
            const Clock::time_point now = Clock::now();
            credit =
                std::min<double>(kBurst, credit + double(m_rate) * std::chrono::duration<double>(now - last).count());
            last = now;
            // The far end is read only as fast as the link passes its bytes.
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
                const ssize_t n = ::recv(upstream, buffer.data(), size_t(credit), 0);
                if (n <= 0 || !sendAll(client, buffer.data(), n))
                    break;
                credit -= double(n);
            }
        }
        ::close(client);
        ::close(upstream);
    }

    const quint16 m_upstreamPort;
    const qint64 m_rate;
    // Last, so that its threads are stopped before what they use goes.
    testsupport::LoopbackListener m_listener{[this](int client) { relay(client); }};
};
