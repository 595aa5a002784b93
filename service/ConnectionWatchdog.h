#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

// Absolute deadlines for the connections of the HTTP server. The HTTP
// library's own time-out counts only silence, so a peer that trickles a byte
// now and then would hold its connection for ever; here each phase of a
// request (its header, its body, its answer) must end by a fixed time, and a
// connection that misses it has its socket shut down, which makes the
// library close it on its own thread.
namespace service {

class ConnectionWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionWatchdog();
    ~ConnectionWatchdog();
    ConnectionWatchdog(const ConnectionWatchdog&) = delete;
    ConnectionWatchdog& operator=(const ConnectionWatchdog&) = delete;

    // Starts watching a connection (`key` names it until forget()).
    void watch(const void* key, int socket, QString peer);
    // The connection's current phase must end within `time` from now;
    // `phase` says what it is waiting for, for the log. While its answer is
    // made the connection reads nothing, so the library would not see its
    // client go: given `gone`, the socket is looked at a few times a second
    // and `gone` set once the client has hung up, so the work is dropped.
    void expect(const void* key, const char* phase, std::chrono::milliseconds time,
                std::shared_ptr<std::atomic<bool>> gone = {});
    // Stops watching; called before the socket is closed, so the watchdog
    // never touches a socket number that was given to someone else.
    void forget(const void* key);

private:
    struct Entry {
        int socket = -1;
        QString peer;
        const char* phase = nullptr;
        std::chrono::milliseconds time{0};
        Clock::time_point deadline = Clock::time_point::max();
        std::shared_ptr<std::atomic<bool>> gone;
    };

    static constexpr std::chrono::milliseconds kPeerLook{200};

    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unordered_map<const void*, Entry> m_entries;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace service
