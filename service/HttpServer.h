#pragma once

#include "ConnectionWatchdog.h"
#include "GetDataService.h"
#include "WorkerPool.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>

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
    // Connections beyond these are closed at once, without an answer.
    unsigned connections = 128;
    unsigned connectionsPerAddress = 32;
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
    // A connection that sends and takes nothing for this long is closed.
    std::chrono::seconds idleTime{10};
};

class HttpServer {
public:
    explicit HttpServer(const GetDataService& service, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    quint16 port() const { return m_port; }

private:
    struct Callbacks;

    const GetDataService& m_service;
    const HttpLimits m_limits;
    ConnectionWatchdog m_watchdog;
    WorkerPool m_workers;
    MHD_Daemon* m_daemon = nullptr;
    std::atomic<unsigned> m_open{0};
    quint16 m_port = 0;
};

} // namespace service
