#pragma once

#include "GetDataService.h"
#include "HttpLimits.h"
#include "ServingContext.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <unordered_map>

struct MHD_Daemon;

// The service's HTTP side, served by GNU libmicrohttpd: POST requests to the
// service path with a bounded body; everything else gets an HTTP error. The
// library reads and writes all connections on one thread without blocking,
// one request per connection at a time (its answer is sent before its next
// request is read). Each answer is made on a worker and sent as it is made,
// a piece at a time (see AnswerStream), so neither a slow statement nor a
// slow client holds up another connection, and no answer is held whole.
// Each connection's life, and which thread does what to it, is told in
// ServedConnection; what one address may hold, in HttpLimits.
namespace service {

class ServedConnection;

class HttpServer {
public:
    explicit HttpServer(const GetDataService& service, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    quint16 port() const { return m_port; }

    // How long stop() gives the requests it had begun.
    static constexpr std::chrono::seconds kStopWithin{10};
    // Stops as a service manager asks, blocking until done: takes no new
    // connection (one is refused at once), tells a request that comes on a
    // connection already open to come back later (503), and gives the
    // requests it had begun `within` to be answered. Then an answer still
    // being sent ends as a hang-up would, a request still waiting for a
    // worker is told to come back later, and a change being made is still
    // answered, waiting at most `within` again. The destructor closes what
    // is left.
    void stop(std::chrono::milliseconds within = kStopWithin);

    // The bounds in force once listening: connections served, and taken in
    // all (see HttpLimits).
    unsigned connections() const { return m_connections; }
    unsigned connectionsAtMost() const { return m_connectionsAtMost; }
    // How many more files than its connections the service may need open:
    // its workers' database connections, the listening socket and the like
    // (each served connection may hold a reading's connection besides).
    static unsigned filesBesideConnections(const HttpLimits& limits);
    // The files the service needs open for all it takes (see HttpLimits):
    // what it raises its own limit of open files to, as far as the system
    // lets it.
    static unsigned filesWanted(const HttpLimits& limits);

    // Connections open now.
    unsigned openConnections() const { return m_open.load(); }
    // Connections closed to make room for a newer one from their address.
    quint64 connectionsGivenWay() const { return m_context.givenWay.load(); }
    // Requests queued or being answered (made, or waiting for their client).
    std::size_t requestsInProgress() const { return m_context.inProgress.load(); }
    // Answers a worker is making now; those waiting for their client hold
    // none.
    std::size_t answersBeingMade() { return m_context.workers.running(); }
    // Requests waiting for a worker now, in all lines.
    std::size_t requestsWaiting() { return m_context.workers.waiting(); }
    // Requests that found no worker free for them when they came, and
    // waited in their address's line.
    quint64 requestsQueued() { return m_context.workers.queued(); }
    // Requests whose client went before their answer was sent whole, and
    // whose work then stopped.
    quint64 requestsDropped() const { return m_context.dropped.load(); }
    // Requests told to come back later (503).
    quint64 requestsTurnedAway() const { return m_context.turnedAway.load(); }
    // The closings and refusals its clients caused, and the library's own
    // lines, as the log counts them.
    ClosingLog& closings() { return m_context.closings; }

private:
    struct Callbacks;

    // What the connections work with; it outlives them.
    ServingContext m_context;
    unsigned m_connections = 0;
    unsigned m_connectionsAtMost = 0;
    MHD_Daemon* m_daemon = nullptr;
    // The listening socket once stop() took it from the library.
    int m_listening = -1;
    std::atomic<unsigned> m_open{0};
    // Connections cut, and open until the library closes them; touched on
    // the library's thread only.
    unsigned m_cutNotClosed = 0;
    // The open connections; touched on the library's thread only.
    std::unordered_map<quint64, std::unique_ptr<ServedConnection>> m_served;
    quint16 m_port = 0;
};

} // namespace service
