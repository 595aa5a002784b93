#include "ConnectionWatchdog.h"

#include "ServiceLog.h"

#include <algorithm>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace service {

ConnectionWatchdog::ConnectionWatchdog(ClosingLog& closings) : m_closings(closings), m_thread([this] { run(); }) {}

ConnectionWatchdog::~ConnectionWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ConnectionWatchdog::watch(quint64 key, int socket, QString peer)
{
    const std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[key];
    entry.socket = socket;
    entry.peer = std::move(peer);
}

void ConnectionWatchdog::expect(quint64 key, Phase phase)
{
    Phase replaced; // what the old phase holds goes outside the lock
    bool sooner = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        replaced = std::exchange(it->second.phase, std::move(phase));
        const Clock::time_point now = Clock::now();
        it->second.deadline = now + it->second.phase.time;
        // Every request changes phase four times: the watchdog is woken
        // only when it would otherwise look too late, not for each change.
        const Clock::time_point look =
            it->second.phase.onGone ? std::min(it->second.deadline, now + kPeerLook) : it->second.deadline;
        sooner = look < m_wakeAt;
    }
    if (sooner)
        m_changed.notify_all();
}

void ConnectionWatchdog::forget(quint64 key)
{
    Entry forgotten;
    const std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    forgotten = std::move(it->second);
    m_entries.erase(it);
}

bool ConnectionWatchdog::closedAtDeadline(quint64 key)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.closed;
}

void ConnectionWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    std::vector<std::function<void()>> due;
    while (!m_stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (auto& [key, entry] : m_entries) {
            Phase& phase = entry.phase;
            if (entry.deadline <= now && phase.renew && phase.renew()) {
                entry.deadline = now + phase.time;
            } else if (entry.deadline <= now) {
                entry.deadline = Clock::time_point::max();
                if (phase.onDeadline) {
                    due.push_back(std::move(phase.onDeadline));
                    phase.onDeadline = nullptr;
                    continue;
                }
                if (phase.routine) {
                    qCDebug(lcService).noquote() << "closing the connection of" << entry.peer << "after"
                                                 << phase.time.count() << "ms of" << phase.name;
                } else {
                    m_closings.count(phase.closing, entry.peer);
                    // The close then resets the connection, so the system
                    // drops what the peer has not taken instead of keeping it
                    // for the peer.
                    const linger reset{1, 0};
                    ::setsockopt(entry.socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                }
                // Shut down, not closed: the library still owns the socket
                // and closes it when it sees the end.
                ::shutdown(entry.socket, SHUT_RDWR);
                entry.closed = true;
                continue;
            }
            next = std::min(next, entry.deadline);
            if (phase.onGone) {
                // A client that closed its end (or whose connection broke)
                // waits for nothing any more.
                pollfd p{entry.socket, POLLRDHUP, 0};
                if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                    due.push_back(std::move(phase.onGone));
                    phase.onGone = nullptr;
                } else {
                    next = std::min(next, now + kPeerLook);
                }
            }
        }
        if (!due.empty()) {
            lock.unlock();
            for (std::function<void()>& action : due)
                action();
            due.clear();
            lock.lock();
            continue;
        }
        m_wakeAt = next;
        if (next == Clock::time_point::max())
            m_changed.wait(lock);
        else
            m_changed.wait_until(lock, next);
        m_wakeAt = Clock::time_point::min();
    }
}

} // namespace service
