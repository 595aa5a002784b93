#include "HttpServer.h"

#include "ServiceLog.h"
#include "ThreadDatabase.h"
#include "webservice/ServiceProtocol.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace service {

namespace {

using Clock = ConnectionWatchdog::Clock;

// The library's memory for one connection; a request's header must fit in
// about half of it, so headers up to some 16 KiB are read and larger ones get
// 431.
constexpr size_t kConnectionMemory = 32 * 1024;

constexpr char kHeaderPhase[] = "request header";
constexpr char kBodyPhase[] = "request body";
constexpr char kAnswerPhase[] = "answer";

// One request: its body, gathered here up to the limit, and its answer once
// a worker has made it.
struct Request {
    QByteArray body;
    QByteArray soapAction;
    Clock::time_point bodyDeadline;
    bool answered = false;
    SoapAnswer answer;
    // Set by the watchdog once the client has hung up.
    std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
};

// One connection: its address, and whether it came over that address's
// limit.
struct Peer {
    QString address;
    bool overLimit = false;
};

QString peerText(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return QStringLiteral("an unknown peer");
    const QHostAddress address(info->client_addr);
    quint16 port = 0;
    if (info->client_addr->sa_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_port);
    else if (info->client_addr->sa_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_port);
    return address.toString() + QLatin1Char(':') + QString::number(port);
}

void logLibraryMessage(void*, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCWarning(lcService).noquote() << QString::fromLocal8Bit(text).trimmed();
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

// The answer's bytes go to the library as they are, shared with every other
// client sent the same answer; this copy is dropped when the library is done
// with it (sent, or the connection closed).
MHD_Result queueAnswer(MHD_Connection* connection, SoapAnswer answer)
{
    auto* held = new SoapAnswer(std::move(answer));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(held->body.size()), const_cast<char*>(held->body.constData()),
        [](void* h) { delete static_cast<SoapAnswer*>(h); }, held);
    if (!response) {
        delete held;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=utf-8");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(held->status), response);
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
        auto* server = static_cast<HttpServer*>(cls);
        auto* request = static_cast<Request*>(*requestContext);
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
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
            if (info && info->socket_context && static_cast<Peer*>(info->socket_context)->overLimit)
                return queueBusy(connection, limits.retryAfter);
            request = new Request;
            request->body.reserve(bytes);
            request->bodyDeadline = Clock::now() + limits.bodyTime;
            *requestContext = request;
            server->m_watchdog.expect(connection, kBodyPhase, limits.bodyTime);
            return MHD_YES;
        }
        if (*dataSize > 0) {
            // The watchdog closes a body that is late; this only stops
            // taking one in sooner.
            if (Clock::now() > request->bodyDeadline
                || request->body.size() + qint64(*dataSize) > server->m_limits.bodyBytes)
                return MHD_NO;
            request->body.append(data, qsizetype(*dataSize));
            *dataSize = 0;
            return MHD_YES;
        }
        if (request->answered) {
            if (request->answer.status == 0) // its client has gone
                return MHD_NO;
            return queueAnswer(connection, std::move(request->answer));
        }
        if (!server->m_workers.hasRoom())
            return queueBusy(connection, server->m_limits.retryAfter);
        // The answer's time runs from here: making it, then sending it.
        server->m_watchdog.expect(connection, kAnswerPhase, server->m_limits.answerTime, request->gone);

        // The answer is made on a worker while this connection waits, so the
        // library goes on serving the others.
        const char* action = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "SOAPAction");
        request->soapAction = action ? QByteArray(action) : QByteArray();
        MHD_suspend_connection(connection);
        const bool posted = server->m_workers.post([server, connection, request] {
            if (request->gone->load())
                request->answer.status = 0; // it went while the request waited
            else
                request->answer = server->m_service.handle(request->body, request->soapAction, request->gone.get());
            if (request->answer.status == 0)
                ++server->m_dropped;
            request->body = QByteArray();
            request->answered = true;
            // The library calls answer() again, which sends it.
            MHD_resume_connection(connection);
        });
        if (!posted) { // the server is stopping
            MHD_resume_connection(connection);
            return MHD_NO;
        }
        return MHD_YES;
    }

    static void completed(void* cls, MHD_Connection* connection, void** requestContext, MHD_RequestTerminationCode)
    {
        delete static_cast<Request*>(*requestContext);
        *requestContext = nullptr;
        // The connection now waits for its next request's header.
        auto* server = static_cast<HttpServer*>(cls);
        server->m_watchdog.expect(connection, kHeaderPhase, server->m_limits.headerTime);
    }

    static void connection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code)
    {
        auto* server = static_cast<HttpServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            ++server->m_open;
            auto* peer = new Peer;
            const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            if (address && address->client_addr)
                peer->address = QHostAddress(address->client_addr).toString();
            peer->overLimit = ++server->m_perAddress[peer->address] > server->m_limits.connectionsPerAddress;
            *socketContext = peer;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (!info)
                return;
            server->m_watchdog.watch(connection, info->connect_fd, peerText(connection));
            server->m_watchdog.expect(connection, kHeaderPhase, server->m_limits.headerTime);
        } else {
            --server->m_open;
            server->m_watchdog.forget(connection);
            if (auto* peer = static_cast<Peer*>(*socketContext)) {
                const auto it = server->m_perAddress.find(peer->address);
                if (it != server->m_perAddress.end() && --it->second == 0)
                    server->m_perAddress.erase(it);
                delete peer;
                *socketContext = nullptr;
            }
        }
    }

    // The total limit. The library's own limit makes it stop accepting,
    // which leaves further clients waiting in the system's queue for as long
    // as the connections it has last; these are closed at once instead.
    static MHD_Result admit(void* cls, const sockaddr* address, socklen_t)
    {
        auto* server = static_cast<HttpServer*>(cls);
        if (server->m_open < server->m_limits.connections)
            return MHD_YES;
        qCWarning(lcService).noquote() << "refusing a connection from" << QHostAddress(address).toString() << "as"
                                       << server->m_limits.connections << "are open";
        return MHD_NO;
    }
};

HttpServer::HttpServer(const GetDataService& service, HttpLimits limits)
    : m_service(service)
    , m_limits(limits)
    , m_workers(limits.answersAtOnce, limits.queuedRequests, [] { ThreadDatabase::closeThisThread(); })
{
}

HttpServer::~HttpServer()
{
    // The library must not be stopped while a connection waits for its
    // answer: the workers finish theirs first, and take no more.
    m_workers.stop();
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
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
        unsigned(m_limits.connections + 1), // never reached, see admit()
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
