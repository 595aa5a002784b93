#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket listening on 127.0.0.1 at a free port, whose every connection is
// served by `serve` (which closes it) on a thread of its own. Stopping it
// stops taking connections and waits for the threads serving, which look at
// stopping() at least every kLookMs.
namespace testsupport {

class LoopbackListener {
public:
    static constexpr int kLookMs = 100;

    explicit LoopbackListener(std::function<void(int fd)> serve) : m_serve(std::move(serve))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_socket, 16) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { accept(); });
    }
    ~LoopbackListener()
    {
        m_stopping = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& t : m_threads)
            t.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // 0 when it could not listen.
    quint16 port() const { return m_port; }
    bool stopping() const { return m_stopping; }

private:
    void accept()
    {
        while (!m_stopping) {
            pollfd p{m_socket, POLLIN, 0};
            if (::poll(&p, 1, kLookMs) != 1)
                continue;
            const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            // The acceptor alone touches the list until it is joined.
            if (fd >= 0)
                m_threads.emplace_back([this, fd] { m_serve(fd); });
        }
    }

    const std::function<void(int fd)> m_serve;
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_threads;
};

} // namespace testsupport
