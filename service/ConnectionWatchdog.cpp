#include "ConnectionWatchdog.h"

#include "ServiceLog.h"

#include <algorithm>

#include <poll.h>
#include <sys/socket.h>

namespace service {

ConnectionWatchdog::ConnectionWatchdog() : m_thread([this] { run(); }) {}

ConnectionWatchdog::~ConnectionWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ConnectionWatchdog::watch(const void* key, int socket, QString peer)
{
    const std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[key];
    entry.socket = socket;
    entry.peer = std::move(peer);
}

void ConnectionWatchdog::expect(const void* key, const char* phase, std::chrono::milliseconds time,
                                std::shared_ptr<std::atomic<bool>> gone)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        it->second.phase = phase;
        it->second.time = time;
        it->second.deadline = Clock::now() + time;
        it->second.gone = std::move(gone);
    }
    m_changed.notify_all();
}

void ConnectionWatchdog::forget(const void* key)
{
    const std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

void ConnectionWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (auto& [key, entry] : m_entries) {
            if (entry.deadline <= now) {
                qCWarning(lcService).noquote() << "closing the connection of" << entry.peer << "whose" << entry.phase
                                               << "took longer than" << entry.time.count() << "ms";
                // Shut down, not closed: the library still owns the socket
                // and closes it when it sees the end. The close then resets
                // the connection, so the system drops what the peer has not
                // taken instead of keeping it for the peer.
                const linger reset{1, 0};
                ::setsockopt(entry.socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                ::shutdown(entry.socket, SHUT_RDWR);
                entry.deadline = Clock::time_point::max();
            } else if (entry.deadline < next) {
                next = entry.deadline;
            }
            if (entry.gone && !entry.gone->load()) {
                // A client that closed its end (or whose connection broke)
                // waits for nothing any more.
                pollfd p{entry.socket, POLLRDHUP, 0};
                if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                    entry.gone->store(true);
                else
                    next = std::min(next, now + kPeerLook);
            }
        }
        if (next == Clock::time_point::max())
            m_changed.wait(lock);
        else
            m_changed.wait_until(lock, next);
    }
}

} // namespace service
