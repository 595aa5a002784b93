#include "HttpServer.h"

#include "AnswerStream.h"
#include "ReadingConnections.h"
#include "ServiceLog.h"
#include "ThreadDatabase.h"
#include "webservice/ServiceProtocol.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace service {

namespace {

using Clock = ConnectionWatchdog::Clock;

// The library's memory for one connection; a request's header must fit in
// about half of it, so headers up to some 16 KiB are read and larger ones get
// 431. An answer passes through the rest on its way out.
constexpr size_t kConnectionMemory = size_t{32} * 1024;

// How much of an answer may wait, made but not yet sent, before its worker
// leaves it to wait for its client (a piece more at most), and how little
// before a worker takes it up again: it then makes a piece or two at a time.
constexpr qsizetype kAnswerWindow = 2 * GetDataService::kPieceBytes;
constexpr qsizetype kAnswerLowMark = GetDataService::kPieceBytes;

// How much of an answer may wait in the system, written but not yet sent,
// before the library is told to write more. Left to itself the system lets
// several MB wait for a slow client, and then tells the library to write
// again only once a third of them has gone: at a class's 9 KB/s that takes
// minutes, in which the connection looks silent to the library and moves
// nothing by the answer's pace, and is closed for it. With this bound the
// library writes again soon after the client has taken what it last wrote
// (at most half its connection memory, 16 KiB): some 8 s apart at the
// program's floor of 2 KiB/s, well within the library's 60 s of silence.
constexpr int kUnsentBytes = 64 * 1024;

// Files the service needs besides its connections: its standard streams, the
// listening socket, the library's own, the database connection it opened at
// the start and the shared memory of the database's log.
constexpr unsigned kFixedFiles = 32;
// Each worker's database connection, for changes: the database and its log.
constexpr unsigned kFilesPerWorker = 3;
// Each served connection may hold a reading's connection to the database
// while its answer is made or waits for it; a few more are kept for the
// next readings, and a worker may still hold one for a client just gone.
constexpr unsigned kFilesPerServed = 1 + ReadingConnections::kFiles;
// Fewer connections than this are no service.
constexpr unsigned kFewestConnections = 8;

constexpr char kHeaderPhase[] = "request header";
constexpr char kNextRequestPhase[] = "waiting for its next request";
constexpr char kBodyPhase[] = "request body";
constexpr char kTurnPhase[] = "wait for a worker";
constexpr char kAnswerPhase[] = "answer";

// The library's word on a close this service asked for, whose reason the
// service logs itself: the library's own says "internal error" of a client
// that hung up. Set on the library's thread just before such a close.
thread_local bool t_closeExplained = false;

// Counts a request as in progress for as long as anything that carries its
// work on lives: its job, or what is left of its answer while that waits
// for its client.
struct InProgress {
    explicit InProgress(std::atomic<std::size_t>& requests) : m_requests(requests) { ++m_requests; }
    ~InProgress() { --m_requests; }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
    std::atomic<std::size_t>& m_requests;
};

// A request: its body, gathered here up to the limit, and its answer once a
// worker takes it.
struct Request {
    QByteArray body;
    Clock::time_point bodyDeadline;
    std::shared_ptr<AnswerStream> stream;
};

// One connection: who it is, and whether it came over a limit.
struct Peer {
    quint64 key = 0; // names it to the watchdog, never reused
    QString address;
    QString text; // address and port, for the log
    bool overLimit = false;
};

QString peerText(const sockaddr* address)
{
    if (!address)
        return QStringLiteral("an unknown peer");
    quint16 port = 0;
    if (address->sa_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
    else if (address->sa_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
    return QHostAddress(address).toString() + QLatin1Char(':') + QString::number(port);
}

Peer* peerOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Peer*>(info->socket_context) : nullptr;
}

void logLibraryMessage(void*, const char* format, va_list arguments)
{
    // A send that failed is a client that went; the service says so itself,
    // naming the client, once the request ends.
    if (std::exchange(t_closeExplained, false) || std::strncmp(format, "Failed to send", 14) == 0)
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCWarning(lcService).noquote() << QString::fromLocal8Bit(text).trimmed();
}

MHD_Result closeExplained()
{
    t_closeExplained = true;
    return MHD_NO;
}

// An HTTP error: a short text, and the connection closed after it.
MHD_Result queueError(MHD_Connection* connection, unsigned status, const char* text, const char* allow = nullptr)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (allow)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

// Over a limit: the client is told when to come back, and the connection
// closed after it.
MHD_Result queueBusy(MHD_Connection* connection, std::chrono::seconds retryAfter)
{
    static const char kText[] = "The service is busy; try again later.\n";
    MHD_Response* response =
        MHD_create_response_from_buffer(sizeof kText - 1, const_cast<char*>(kText), MHD_RESPMEM_PERSISTENT);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                            QByteArray::number(qint64(retryAfter.count())).constData());
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_SERVICE_UNAVAILABLE, response);
    MHD_destroy_response(response);
    return queued;
}

// A whole answer, with its length; the bytes go to the library as they are
// and are dropped when it is done with them.
MHD_Result queueWhole(MHD_Connection* connection, int status, QByteArray body)
{
    auto* held = new QByteArray(std::move(body));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(held->size()), const_cast<char*>(held->constData()), [](void* h) { delete static_cast<QByteArray*>(h); },
        held);
    if (!response) {
        delete held;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=utf-8");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(status), response);
    MHD_destroy_response(response);
    return queued;
}

// An answer sent as it is made: the library asks for more whenever the
// client has taken what it had, and its length is known only at the end, so
// it goes in chunks.
struct StreamSource {
    std::shared_ptr<AnswerStream> stream;
    MHD_Connection* connection;
};

ssize_t readStream(void* cls, uint64_t, char* buffer, size_t max)
{
    t_closeExplained = false;
    auto* source = static_cast<StreamSource*>(cls);
    const qint64 n = source->stream->read(buffer, qint64(max), [c = source->connection] { MHD_suspend_connection(c); });
    if (n == AnswerStream::kEnd)
        return MHD_CONTENT_READER_END_OF_STREAM;
    if (n == AnswerStream::kCutShort) {
        t_closeExplained = true;
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    return ssize_t(n);
}

MHD_Result queueStream(MHD_Connection* connection, std::shared_ptr<AnswerStream> stream)
{
    auto* source = new StreamSource{std::move(stream), connection};
    MHD_Response* response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kConnectionMemory / 2, &readStream, source,
                                          [](void* s) { delete static_cast<StreamSource*>(s); });
    if (!response) {
        delete source;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=utf-8");
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

// A length given twice must say the same both times, or the request's end
// is unclear.
bool lengthIsClear(MHD_Connection* connection)
{
    struct Lengths {
        bool seen = false;
        QByteArray first;
        bool clear = true;
    } lengths;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            auto* l = static_cast<Lengths*>(cls);
            if (key && value && qstricmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
                const QByteArray v = QByteArray(value).trimmed();
                if (!l->seen)
                    l->first = v;
                else if (v != l->first)
                    l->clear = false;
                l->seen = true;
            }
            return MHD_YES;
        },
        &lengths);
    return lengths.clear;
}

} // namespace

struct HttpServer::Callbacks {
    static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* data, size_t* dataSize, void** requestContext)
    {
        t_closeExplained = false;
        auto* server = static_cast<HttpServer*>(cls);
        auto* request = static_cast<Request*>(*requestContext);
        const Peer* peer = peerOf(connection);
        if (!request) {
            // The header has arrived: check it before any of the body is read.
            const HttpLimits& limits = server->m_limits;
            if (!lengthIsClear(connection))
                return queueError(connection, MHD_HTTP_BAD_REQUEST, "The request's length is unclear.\n");
            if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING))
                return queueError(connection, MHD_HTTP_NOT_IMPLEMENTED, "Send the request with a Content-Length.\n");
            if (std::strcmp(url, webservice::protocol::kServicePath) != 0
                || MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, nullptr, nullptr) > 0)
                return queueError(connection, MHD_HTTP_NOT_FOUND, "Nothing is served at this address.\n");
            if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0)
                return queueError(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only POST is served.\n", "POST");
            const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (!length)
                return queueError(connection, MHD_HTTP_LENGTH_REQUIRED, "The request needs a Content-Length.\n");
            bool ok = false;
            const qint64 bytes = QByteArray(length).trimmed().toLongLong(&ok);
            if (!ok || bytes > limits.bodyBytes)
                return queueError(connection, MHD_HTTP_CONTENT_TOO_LARGE, "The request is too large.\n");
            if ((peer && peer->overLimit) || server->m_stopping) {
                ++server->m_turnedAway;
                return queueBusy(connection, limits.retryAfter);
            }
            request = new Request;
            request->body.reserve(bytes);
            const std::chrono::milliseconds bodyTime =
                std::max(limits.bodyTime,
                         std::chrono::milliseconds(bytes * 1000 / std::max<qint64>(1, limits.bodyFloorBytesPerSecond)));
            request->bodyDeadline = Clock::now() + bodyTime;
            *requestContext = request;
            if (peer)
                server->m_watchdog.expect(peer->key, {.name = kBodyPhase, .time = bodyTime});
            return MHD_YES;
        }
        if (*dataSize > 0) {
            // The watchdog closes a body that is late; a piece that comes
            // first is refused here, with the same word in the log, whichever
            // of the two sees the deadline first.
            if (Clock::now() > request->bodyDeadline) {
                if (peer)
                    server->m_watchdog.closeAtDeadline(peer->key);
                return closeExplained();
            }
            if (request->body.size() + qint64(*dataSize) > server->m_limits.bodyBytes)
                return MHD_NO;
            request->body.append(data, qsizetype(*dataSize));
            *dataSize = 0;
            return MHD_YES;
        }
        if (request->stream)
            return sendAnswer(server, connection, *request);
        if (!peer || server->m_stopping || !server->m_workers.hasRoom(peer->address)) {
            ++server->m_turnedAway;
            return queueBusy(connection, server->m_limits.retryAfter);
        }
        return startAnswer(server, connection, *peer, *request);
    }

    // The request is whole: a worker makes its answer while the connection
    // waits, so the library goes on serving the others.
    static MHD_Result startAnswer(HttpServer* server, MHD_Connection* connection, const Peer& peer, Request& request)
    {
        const quint64 key = peer.key;
        const quint64 job = ++server->m_nextKey;
        auto stream = std::make_shared<AnswerStream>([connection] { MHD_resume_connection(connection); }, kAnswerWindow,
                                                     kAnswerLowMark);
        stream->setJob(job);
        request.stream = stream;
        {
            const std::lock_guard lock(server->m_streamsMutex);
            server->m_streams[key] = stream;
        }
        const char* action = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "SOAPAction");
        const QByteArray soapAction = action ? QByteArray(action) : QByteArray();
        stream->suspend([connection] { MHD_suspend_connection(connection); });

        // A client that hangs up, and a wait for a worker that lasts too
        // long, end the request before a worker takes it.
        const auto gone = [server, stream] {
            server->m_workers.withdraw(stream->job());
            stream->abandon();
        };
        const auto turnAway = [server, stream] {
            if (server->m_workers.withdraw(stream->job())) {
                ++server->m_turnedAway;
                stream->turnAway();
            }
        };
        server->m_watchdog.expect(
            key, {.name = kTurnPhase, .time = server->m_limits.queueWait, .onDeadline = turnAway, .onGone = gone});
        const auto counted = std::make_shared<InProgress>(server->m_inProgress);
        const bool posted = server->m_workers.post(
            job, peer.address,
            [server, key, stream, address = peer.address, counted, body = std::exchange(request.body, QByteArray()),
             soapAction] {
                if (!stream->start())
                    return;
                // The answer's pace counts from here: making it, then sending it.
                const std::chrono::milliseconds window = server->m_limits.answerWindow;
                const qint64 floor = server->m_limits.answerFloorBytesPerSecond * window.count() / 1000;
                server->m_watchdog.expect(key, {.name = kAnswerPhase,
                                                .time = window,
                                                .onGone = [stream] { stream->abandon(); },
                                                .renew =
                                                    [stream, floor, sent = qint64(0)]() mutable {
                                                        const qint64 now = stream->bytesSent();
                                                        return now - std::exchange(sent, now) >= floor;
                                                    }});
                waitForClient(server, stream, address, server->m_service.answer(body, soapAction, *stream), counted);
            });
        if (!posted) // the server is stopping
            stream->abandon();
        return MHD_YES;
    }

    // What is left of an answer whose client has not taken enough of it yet
    // waits with its stream, holding no worker; once the client has, it is
    // handed to a worker again, in its address's turn.
    static void waitForClient(HttpServer* server, const std::shared_ptr<AnswerStream>& stream, const QString& address,
                              std::shared_ptr<PendingAnswer> rest, const std::shared_ptr<InProgress>& counted)
    {
        if (!rest)
            return;
        stream->pause([server, weak = std::weak_ptr(stream), address, counted, rest = std::move(rest)] {
            const std::shared_ptr<AnswerStream> s = weak.lock();
            if (!s)
                return;
            const bool posted = server->m_workers.resume(address, [server, s, address, counted, rest] {
                if (!rest->proceed(*s))
                    waitForClient(server, s, address, rest, counted);
            });
            if (!posted) // the server is stopping
                s->abandon();
        });
    }

    // The connection is resumed: what its worker has to say, if anything.
    static MHD_Result sendAnswer(HttpServer* server, MHD_Connection* connection, Request& request)
    {
        switch (request.stream->outcome()) {
        case AnswerStream::Outcome::Pending:
            request.stream->suspend([connection] { MHD_suspend_connection(connection); });
            return MHD_YES;
        case AnswerStream::Outcome::TurnedAway: return queueBusy(connection, server->m_limits.retryAfter);
        case AnswerStream::Outcome::Whole: {
            auto [status, body] = request.stream->takeWhole();
            return queueWhole(connection, status, std::move(body));
        }
        case AnswerStream::Outcome::Pieces: return queueStream(connection, request.stream);
        case AnswerStream::Outcome::Abandoned: break;
        }
        return closeExplained();
    }

    static void completed(void* cls, MHD_Connection* connection, void** requestContext,
                          MHD_RequestTerminationCode termination)
    {
        t_closeExplained = false;
        auto* server = static_cast<HttpServer*>(cls);
        const std::unique_ptr<Request> request(static_cast<Request*>(*requestContext));
        *requestContext = nullptr;
        const Peer* peer = peerOf(connection);
        if (!peer)
            return;
        if (request && request->stream) {
            {
                const std::lock_guard lock(server->m_streamsMutex);
                server->m_streams.erase(peer->key);
            }
            AnswerStream& stream = *request->stream;
            if (termination != MHD_REQUEST_TERMINATED_COMPLETED_OK) {
                // Its work stops at its next row, or, waiting for the client,
                // is dropped here.
                if (stream.unfinished())
                    ++server->m_dropped;
                // Ended by the service itself (cut short, past a deadline, or
                // stopping), it was logged where it ended.
                const bool explained =
                    stream.cutByService() || server->m_watchdog.closedAtDeadline(peer->key) || server->m_stopping;
                stream.abandon();
                if (!explained && termination == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED)
                    qCWarning(lcService).noquote()
                        << QStringLiteral("closing the connection of %1, which took nothing of its answer for %2 s "
                                          "(%3 bytes of it sent)")
                               .arg(peer->text)
                               .arg(server->m_limits.idleTime.count())
                               .arg(stream.bytesSent());
                else if (!explained)
                    qCWarning(lcService).noquote()
                        << QStringLiteral(
                               "the client at %1 hung up before its answer was complete (%2 bytes of it sent)")
                               .arg(peer->text)
                               .arg(stream.bytesSent());
            }
        }
        // A kept-alive connection now waits for its next request; closing it
        // when none comes is routine.
        server->m_watchdog.expect(peer->key,
                                  {.name = kNextRequestPhase, .time = server->m_limits.headerTime, .routine = true});
    }

    static void connection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code)
    {
        t_closeExplained = false;
        auto* server = static_cast<HttpServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const unsigned open = ++server->m_open;
            auto* peer = new Peer;
            peer->key = ++server->m_nextKey;
            const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            if (address && address->client_addr)
                peer->address = QHostAddress(address->client_addr).toString();
            peer->text = peerText(address ? address->client_addr : nullptr);
            // Past the working total, or past its address's share, a
            // connection is told to come back later.
            peer->overLimit = ++server->m_perAddress[peer->address] > server->m_limits.connectionsPerAddress
                              || open > server->m_connections;
            *socketContext = peer;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (!info)
                return;
            ::setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentBytes, sizeof kUnsentBytes);
            server->m_watchdog.watch(peer->key, info->connect_fd, peer->text);
            server->m_watchdog.expect(peer->key, {.name = kHeaderPhase, .time = server->m_limits.headerTime});
        } else {
            --server->m_open;
            if (auto* peer = static_cast<Peer*>(*socketContext)) {
                server->m_watchdog.forget(peer->key);
                const auto it = server->m_perAddress.find(peer->address);
                if (it != server->m_perAddress.end() && --it->second == 0)
                    server->m_perAddress.erase(it);
                delete peer;
                *socketContext = nullptr;
            }
        }
    }

    // The hard bound. The library's own limit makes it stop accepting, which
    // leaves further clients waiting in the system's queue for as long as
    // the connections it has last; these are closed at once instead.
    static MHD_Result admit(void* cls, const sockaddr* address, socklen_t)
    {
        auto* server = static_cast<HttpServer*>(cls);
        if (server->m_open < server->m_connectionsAtMost)
            return MHD_YES;
        qCWarning(lcService).noquote() << "closing a connection from" << QHostAddress(address).toString()
                                       << "at once, unanswered:" << server->m_connectionsAtMost
                                       << "are open, the most this service takes";
        return MHD_NO;
    }
};

HttpServer::HttpServer(const GetDataService& service, HttpLimits limits)
    : m_service(service)
    , m_limits(limits)
    , m_workers(limits.answersAtOnce, limits.answersPerAddress, limits.queuedRequests,
                [] { ThreadDatabase::closeThisThread(); })
{
}

HttpServer::~HttpServer()
{
    // The library must not be stopped while a connection is suspended: the
    // answers in progress end, their connections resume, and the workers
    // finish and take no more.
    m_stopping = true;
    std::vector<std::shared_ptr<AnswerStream>> streams;
    {
        const std::lock_guard lock(m_streamsMutex);
        for (const auto& [key, stream] : m_streams)
            if (auto s = stream.lock())
                streams.push_back(std::move(s));
    }
    for (const std::shared_ptr<AnswerStream>& s : streams) {
        m_workers.withdraw(s->job());
        s->abandon();
    }
    m_workers.stop();
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
}

unsigned HttpServer::filesBesideConnections(const HttpLimits& limits)
{
    const unsigned workers = unsigned(std::max(limits.answersAtOnce, 1));
    return kFixedFiles + kFilesPerWorker * workers
           + ReadingConnections::kFiles * (workers + unsigned(ReadingConnections::kKept));
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_daemon)
        return fail(QStringLiteral("The service is listening already."));
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (!v6 && address.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("%1 is not an IP address.").arg(address.toString()));

    // Every connection is a file, and a served one may hold a reading's
    // files too: the bounds must fit the process's limit. Served connections
    // come first, and those past them take what is left.
    rlimit files{};
    const unsigned beside = filesBesideConnections(m_limits);
    rlim_t room = RLIM_INFINITY;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        room = files.rlim_cur > beside ? files.rlim_cur - beside : 0;
    if (room < rlim_t{kFewestConnections} * kFilesPerServed)
        return fail(QStringLiteral("The process may open only %1 files, too few to serve; raise the limit "
                                   "(ulimit -n) to at least %2.")
                        .arg(quint64(files.rlim_cur))
                        .arg(beside + kFewestConnections * kFilesPerServed));
    const unsigned served = unsigned(std::min<rlim_t>(room / kFilesPerServed, m_limits.connections));
    m_connectionsAtMost =
        unsigned(std::min<rlim_t>(room - rlim_t{served} * (kFilesPerServed - 1), m_limits.connectionsAtMost));
    m_connections = std::min(served, m_connectionsAtMost);
    const unsigned wanted = beside + m_limits.connectionsAtMost
                            + (kFilesPerServed - 1) * std::min(m_limits.connections, m_limits.connectionsAtMost);
    if (m_connectionsAtMost < m_limits.connectionsAtMost
        || m_connections < std::min(m_limits.connections, m_limits.connectionsAtMost))
        qCWarning(lcService).noquote()
            << QStringLiteral("the process may open %1 files, which leaves room for %2 connections in all, "
                              "%3 of them served; raise the limit (ulimit -n) to %4 for %5")
                   .arg(quint64(files.rlim_cur))
                   .arg(m_connectionsAtMost)
                   .arg(m_connections)
                   .arg(wanted)
                   .arg(m_limits.connectionsAtMost);

    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *a;
    }
    const int socket = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int one = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(socket, SOMAXCONN) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(socket);
        return fail(reason);
    }
    const quint16 bound = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                   : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);

    // One thread of the library reads and writes every connection without
    // blocking; the answers are made on the workers.
    const unsigned flags =
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG | (v6 ? MHD_USE_IPv6 : 0);
    // The library takes the socket over and closes it when it stops.
    m_daemon = MHD_start_daemon(
        flags, 0, &Callbacks::admit, this, &Callbacks::answer, this, MHD_OPTION_EXTERNAL_LOGGER, &logLibraryMessage,
        nullptr, MHD_OPTION_LISTEN_SOCKET, MHD_socket(socket), MHD_OPTION_CONNECTION_LIMIT,
        unsigned(m_connectionsAtMost + 1), // never reached, see admit()
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(m_limits.idleTime.count()), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        size_t(kConnectionMemory), MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connection, this, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(socket);
        return fail(QStringLiteral("The HTTP server could not start."));
    }
    m_port = bound;
    return true;
}

} // namespace service
