#pragma once

#include "ConnectionWatchdog.h"
#include "GetDataService.h"
#include "WorkerPool.h"

#include "webservice/SOAPSender.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

struct MHD_Daemon;

// The service's HTTP side, served by GNU libmicrohttpd: POST requests to the
// service path with a bounded body; everything else gets an HTTP error. The
// library reads and writes all connections on one thread without blocking,
// one request per connection at a time (its answer is sent before its next
// request is read). Each answer is made on a worker thread of its own and
// sent as it is made, a piece at a time (see AnswerStream), so neither a slow
// statement nor a slow client holds up another connection, and no answer is
// held whole.
namespace service {

class AnswerStream;

struct HttpLimits {
    // Connections served at once. A connection past these is still taken, up
    // to `connectionsAtMost`, and its request is answered at once with 503 and
    // the Retry-After below; only past that is a connection closed at once,
    // without an answer. Both are lowered, when the service starts, to what
    // the process's limit of open files leaves room for.
    unsigned connections = 256;
    unsigned connectionsAtMost = 1024;
    // Requests on connections beyond this many from one address are told to
    // come back later. A school's classroom reaches the service through one
    // router, so one address may be fifty students.
    unsigned connectionsPerAddress = 64;
    // Workers, each making one answer at a time. A worker makes an answer
    // only while its client takes it: once the answer's window is full it
    // goes on with others, and the answer waits, holding its connection, its
    // window and its statement, until the client has taken enough. So a slow
    // reader costs a connection, not a worker, and what a full service of
    // slow readers holds is bounded by the connections above.
    int answersAtOnce = 64;
    // One address's requests take at most this many workers at once, so the
    // rest are always there for other addresses: a class of fifty-four and
    // its teacher behind one router are served together, with workers to
    // spare for the next school. Its further requests wait in a line of its
    // own, and a free worker takes the next address's first request in turn,
    // so a newcomer never waits behind another address's waiting requests.
    int answersPerAddress = 56;
    // Requests waiting for a worker, in all lines; an address with none
    // waiting always finds a place. A request waits at most `queueWait`,
    // well within the program's 30 s of patience; one that finds no place,
    // or that would wait longer, is told to come back later.
    int queuedRequests = 64;
    std::chrono::milliseconds queueWait{5000};
    // "503 Service Unavailable" carries this in its Retry-After header.
    std::chrono::seconds retryAfter{2};
    // A larger request body gets 413. The largest the program sends is a
    // stroke page, at most 64 KiB of stroke data in its page; a long
    // translation takes a few KiB.
    qint64 bodyBytes = qint64{256} * 1024;
    // Each phase of a request must end this long after it began, however
    // the peer spaces its bytes: the header from the connection's start
    // (or the end of its previous answer), the body from the header's end.
    std::chrono::milliseconds headerTime{10'000};
    std::chrono::milliseconds bodyTime{30'000};
    // The answer, made and sent, from the moment a worker takes it, must
    // move at least this many bytes a second over each window of this
    // length, however long it takes in all: a large answer to a slow link
    // that keeps taking it is served to its end (a class's share of a school
    // link, some 9 KB/s, is nine times this), while a client that takes
    // too little (or a statement that makes too little) is closed and frees
    // its connection. Half the program's own floor over twice its window, so
    // that the program gives up on a slow link first, and says so. A reader
    // at this floor holds its connection at most the largest answer's 48 MiB
    // at 1 KiB/s, some 13.7 hours, but no worker: filling every served
    // connection so takes `connections` readers (256, from at least four
    // addresses, 256 KiB/s in all), and the next connection's request is
    // then told at once to come back (503).
    qint64 answerFloorBytesPerSecond = webservice::SOAPSender::kDefaultFloorBytesPerSecond / 2; // 1 KiB
    std::chrono::milliseconds answerWindow{2 * webservice::SOAPSender::kDefaultFloorWindowMs};  // 120 s
    // A body longer than `bodyTime` allows at this pace has as long as its
    // announced length takes at it, so a stroke page sent over a class's
    // share of a slow upstream link still arrives; the time is still fixed
    // when the header ends, so a trickle cannot stretch it.
    qint64 bodyFloorBytesPerSecond = answerFloorBytesPerSecond;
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

    // The bounds in force once listening: connections served, and taken in
    // all (see HttpLimits).
    unsigned connections() const { return m_connections; }
    unsigned connectionsAtMost() const { return m_connectionsAtMost; }
    // How many more files than its connections the service may need open:
    // its workers' database connections, the listening socket and the like
    // (each served connection may hold a reading's connection besides).
    static unsigned filesBesideConnections(const HttpLimits& limits);

    // Connections open now.
    unsigned openConnections() const { return m_open.load(); }
    // Requests queued or being answered (made, or waiting for their client).
    std::size_t requestsInProgress() const { return m_inProgress.load(); }
    // Requests waiting for a worker now, in all lines.
    std::size_t requestsWaiting() { return m_workers.waiting(); }
    // Requests that found no worker free for them when they came, and
    // waited in their address's line.
    quint64 requestsQueued() { return m_workers.queued(); }
    // Requests whose client went before their answer was sent whole, and
    // whose work then stopped.
    quint64 requestsDropped() const { return m_dropped.load(); }
    // Requests told to come back later (503).
    quint64 requestsTurnedAway() const { return m_turnedAway.load(); }

private:
    struct Callbacks;

    const GetDataService& m_service;
    const HttpLimits m_limits;
    unsigned m_connections = 0;
    unsigned m_connectionsAtMost = 0;
    WorkerPool m_workers;
    // Declared after the workers, whom its actions reach: it stops first.
    ConnectionWatchdog m_watchdog;
    MHD_Daemon* m_daemon = nullptr;
    std::atomic<bool> m_stopping{false};
    std::atomic<unsigned> m_open{0};
    std::atomic<quint64> m_dropped{0};
    std::atomic<quint64> m_turnedAway{0};
    std::atomic<quint64> m_nextKey{0};
    std::atomic<std::size_t> m_inProgress{0};
    // Open connections of each address; touched on the library's thread only.
    std::unordered_map<QString, unsigned> m_perAddress;
    // The answers in progress, so that stopping can end them.
    std::mutex m_streamsMutex;
    std::unordered_map<quint64, std::weak_ptr<AnswerStream>> m_streams;
    quint16 m_port = 0;
};

} // namespace service
