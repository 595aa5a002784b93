#pragma once

#include "ConnectionWatchdog.h"
#include "GetDataService.h"
#include "WorkerPool.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>
#include <unordered_map>

struct MHD_Daemon;

// The service's HTTP side, served by GNU libmicrohttpd: POST requests to the
// service path with a bounded body; everything else gets an HTTP error. The
// library reads and writes all connections on one thread without blocking,
// one request per connection at a time (its answer is written before its
// next request is read); each answer is made on a worker thread of its own
// while its connection waits. So neither a slow statement nor a slow client
// holds up another connection.
namespace service {

struct HttpLimits {
    // Connections beyond this are closed at once, without an answer.
    unsigned connections = 256;
    // Requests on connections beyond this many from one address are told to
    // come back later (see retryAfter). A school's classroom reaches the
    // service through one router, so one address may be fifty students.
    unsigned connectionsPerAddress = 64;
    // Answers made at once; further requests wait in a queue of this length,
    // and those beyond it are told to come back later.
    int answersAtOnce = 16;
    int queuedRequests = 64;
    // "503 Service Unavailable" carries this in its Retry-After header.
    std::chrono::seconds retryAfter{2};
    // A larger request body gets 413. The largest the program sends is a
    // stroke page, at most 64 KiB of stroke data in its page; a long
    // translation takes a few KiB.
    qint64 bodyBytes = 256 * 1024;
    // Each phase of a request must end this long after it began, however
    // the peer spaces its bytes: the header from the connection's start
    // (or the end of its previous answer), the body from the header's end,
    // the answer's sending from the moment it is ready.
    std::chrono::milliseconds headerTime{10'000};
    std::chrono::milliseconds bodyTime{30'000};
    std::chrono::milliseconds answerTime{120'000};
    // A connection that sends and takes nothing for this long is closed. The
    // deadlines above bound every phase; this only ends the plainly dead
    // sooner, and is long enough that fifty answers sent at once on the
    // library's one thread never starve one another into it.
    std::chrono::seconds idleTime{60};
};

class HttpServer {
public:
    explicit HttpServer(const GetDataService& service, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    quint16 port() const { return m_port; }

    // Requests queued or being answered.
    std::size_t requestsInProgress() { return m_workers.pending(); }
    // Requests whose client went before its answer was sent, and the work
    // for them stopped.
    quint64 requestsDropped() const { return m_dropped.load(); }

private:
    struct Callbacks;

    const GetDataService& m_service;
    const HttpLimits m_limits;
    ConnectionWatchdog m_watchdog;
    WorkerPool m_workers;
    MHD_Daemon* m_daemon = nullptr;
    std::atomic<unsigned> m_open{0};
    std::atomic<quint64> m_dropped{0};
    // Open connections of each address; touched on the library's thread only.
    std::unordered_map<QString, unsigned> m_perAddress;
    quint16 m_port = 0;
};

} // namespace service
