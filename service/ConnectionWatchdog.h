#pragma once

#include "ClosingLog.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

// Deadlines for the connections of the HTTP server. The HTTP library's own
// time-out counts only silence, so a peer that trickles a byte now and then
// would hold its connection for ever; here a request's header and its wait
// for a worker must end by a fixed time, and its body and its answer must
// move enough in each window of time, and a connection that misses either
// has its socket shut down, which makes the library close it on its own
// thread.
namespace service {

class ConnectionWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    struct Phase {
        const char* name = nullptr; // what the connection waits for, for the log
        std::chrono::milliseconds time{0};
        // Run at the deadline in place of closing the connection.
        std::function<void()> onDeadline = nullptr;
        // While a connection waits for its answer the library reads nothing
        // from it and would not see its client go. Given this, the socket is
        // looked at a few times a second, and this is run once the client
        // has hung up.
        std::function<void()> onGone = nullptr;
        // A close at the deadline is no fault of the client (a kept-alive
        // connection that asks nothing more): it is not logged as one.
        bool routine = false;
        // Asked at the deadline: true starts the phase again for another
        // `time`, as the connection did enough in this one; false closes it
        // as at any deadline. Runs on the watchdog's thread, under its lock.
        std::function<bool()> renew = nullptr;
        // What a close at the deadline counts as in the log.
        ClosingLog::Kind closing = ClosingLog::Kind::HeaderPastTime;
    };

    explicit ConnectionWatchdog(ClosingLog& closings);
    ~ConnectionWatchdog();
    ConnectionWatchdog(const ConnectionWatchdog&) = delete;
    ConnectionWatchdog& operator=(const ConnectionWatchdog&) = delete;

    // Starts watching a connection; `key` names it, once, for as long as it
    // lasts, and `peer` its address for the log (PeerAddress::share).
    void watch(quint64 key, int socket, QString peer);
    // The connection's current phase, from now; a connection no longer
    // watched is left alone. The callbacks run on the watchdog's thread,
    // outside its lock, possibly just after the connection has closed.
    void expect(quint64 key, Phase phase);
    // Stops watching; called before the socket is closed, so the watchdog
    // never touches a socket number that was given to someone else.
    void forget(quint64 key);
    // Whether the watchdog closed the connection at a deadline.
    bool closedAtDeadline(quint64 key);

private:
    struct Entry {
        int socket = -1;
        QString peer;
        Phase phase;
        Clock::time_point deadline = Clock::time_point::max();
        bool closed = false;
    };

    static constexpr std::chrono::milliseconds kPeerLook{200};

    void run();

    ClosingLog& m_closings;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unordered_map<quint64, Entry> m_entries;
    // When the watchdog next looks by itself; the oldest time while it is
    // looking, when it sees every change anyway.
    Clock::time_point m_wakeAt = Clock::time_point::min();
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace service
