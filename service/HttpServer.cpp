#include "HttpServer.h"

#include "AnswerStream.h"
#include "HttpResponses.h"
#include "ReadingConnections.h"
#include "ServedConnection.h"
#include "ServiceLog.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

namespace service {

namespace {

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

// Connections cut for a newcomer at the most connections the service takes,
// and not closed yet: the library closes each on its next look at it, and
// takes no more past these until it has.
constexpr unsigned kCutNotClosed = 16;
// Files the service needs besides its connections: its standard streams, the
// listening socket, the library's own, the database connection it opened at
// the start, the shared memory of the database's log (some 10), and the
// connections cut and not closed yet.
constexpr unsigned kFixedFiles = 32;
static_assert(kFixedFiles >= 10 + kCutNotClosed);
// Each worker's database connection, for changes: the database and its log.
constexpr unsigned kFilesPerWorker = 3;
// Each served connection may hold a reading's connection to the database
// while its answer is made or waits for it; a few more are kept for the
// next readings, and a worker may still hold one for a client just gone.
constexpr unsigned kFilesPerServed = 1 + ReadingConnections::kFiles;
// Fewer connections than this are no service.
constexpr unsigned kFewestConnections = 8;
// How often a stop looks whether what it waits for has ended.
constexpr std::chrono::milliseconds kStopLook{20};

ServedConnection* servedOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ServedConnection*>(info->socket_context) : nullptr;
}

} // namespace

struct HttpServer::Callbacks {
    static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                             const char* data, size_t* dataSize, void** requestContext)
    {
        beginCallback();
        ServedConnection* served = servedOf(connection);
        if (!served)
            return MHD_NO;
        if (!*requestContext) {
            if (served->waitsForPlace())
                readmit(static_cast<HttpServer*>(cls), *served);
            return served->header(url, method, requestContext);
        }
        if (*dataSize > 0)
            return served->body(data, dataSize);
        return served->bodyWhole();
    }

    static void completed(void*, MHD_Connection* connection, void** requestContext,
                          MHD_RequestTerminationCode termination)
    {
        beginCallback();
        *requestContext = nullptr;
        if (ServedConnection* served = servedOf(connection))
            served->requestEnded(termination);
    }

    static void connection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code)
    {
        beginCallback();
        auto* server = static_cast<HttpServer*>(cls);
        if (code != MHD_CONNECTION_NOTIFY_STARTED) {
            --server->m_open;
            if (auto* served = static_cast<ServedConnection*>(*socketContext)) {
                if (served->wasCut())
                    --server->m_cutNotClosed;
                server->m_context.closings.connectionClosed(served->peer());
                server->m_context.table.remove(served->key());
                server->m_served.erase(served->key());
                *socketContext = nullptr;
            }
            return;
        }
        const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        const MHD_ConnectionInfo* socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const int fd = socket ? socket->connect_fd : -1;
        if (fd >= 0)
            ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentBytes, sizeof kUnsentBytes);
        ServingContext& context = server->m_context;
        const quint64 key = ++context.nextKey;
        auto served = std::make_unique<ServedConnection>(context, connection, key,
                                                         PeerAddress::of(address ? address->client_addr : nullptr), fd);
        // Past its address's share one of the address's own gives way, or,
        // with none to give way, it is told to come back later, closing from
        // the start; past the working total it is told so too.
        const ConnectionTable::Admission admission = context.table.add(key, served->peer().share, sending(server));
        apply(server, admission);
        if (admission.overLimit)
            served->turnAwayAtOnce();
        else if (context.table.counted() > server->m_connections)
            served->setOverLimit();
        *socketContext = served.get();
        server->m_served.emplace(key, std::move(served));
        // Counted only now, so that one seen open has had its place decided.
        ++server->m_open;
    }

    static ConnectionTable::Sending sending(HttpServer* server)
    {
        return [server](quint64 k) { return server->m_served.at(k)->sending(); };
    }

    static void cut(HttpServer* server, quint64 key, ClosingLog::Kind why)
    {
        server->m_served.at(key)->cut(why);
        ++server->m_cutNotClosed;
    }

    // What a connection's place in the table costs the others of its address.
    static void apply(HttpServer* server, const ConnectionTable::Admission& admission)
    {
        if (admission.cut)
            cut(server, admission.cut, ClosingLog::Kind::CutWhileClosing);
        if (admission.givesWay)
            server->m_served.at(admission.givesWay)->giveWay(admission.phase);
    }

    // One told at once to come back has sent its request: served after all
    // if it finds a place, else its request is told to come back later.
    static void readmit(HttpServer* server, ServedConnection& served)
    {
        ServingContext& context = server->m_context;
        const ConnectionTable::Admission admission = context.table.readmit(served.key(), sending(server));
        if (admission.overLimit)
            return;
        apply(server, admission);
        served.takePlace();
        if (context.table.counted() > server->m_connections)
            served.setOverLimit();
    }

    // The hard bound. Past it the address holding the most gives up one
    // that is closing or silent, and the newcomer is taken (and served, or
    // told to come back); only with none to give up is it closed at once,
    // unanswered. The library's own limit, a few past the bound while those
    // given up close, makes it stop accepting and leaves further clients
    // waiting in the system's queue until they have.
    static MHD_Result admit(void* cls, const sockaddr* address, socklen_t)
    {
        auto* server = static_cast<HttpServer*>(cls);
        if (server->m_open - server->m_cutNotClosed < server->m_connectionsAtMost)
            return MHD_YES;
        const PeerAddress peer = PeerAddress::of(address);
        if (const quint64 room = server->m_context.table.makeRoom(peer.share, sending(server))) {
            cut(server, room, ClosingLog::Kind::CutForNewcomer);
            return MHD_YES;
        }
        server->m_context.closings.count(ClosingLog::Kind::RefusedAtBound, peer);
        return MHD_NO;
    }
};

HttpServer::HttpServer(const GetDataService& service, HttpLimits limits) : m_context(service, limits) {}

HttpServer::~HttpServer()
{
    // The library must not be stopped while a connection is suspended: the
    // answers in progress end, their connections resume, and the workers
    // finish and take no more.
    m_context.refusing = true;
    m_context.stopping = true;
    for (const std::shared_ptr<AnswerStream>& s : m_context.streams()) {
        m_context.workers.withdraw(s->job());
        s->abandon();
    }
    m_context.workers.stop();
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
    if (m_listening >= 0)
        ::close(m_listening);
    // The library has said each connection closed; any left were never
    // announced as such.
    m_served.clear();
}

void HttpServer::stop(std::chrono::milliseconds within)
{
    using Clock = std::chrono::steady_clock;
    if (!m_daemon || m_context.refusing.exchange(true))
        return;
    // Shut, not closed (the library's thread may still look at it): a client
    // that connects now is refused, not left in the system's queue until
    // the service ends.
    m_listening = MHD_quiesce_daemon(m_daemon);
    if (m_listening >= 0)
        ::shutdown(m_listening, SHUT_RDWR);
    const auto until = [this](Clock::time_point end, const std::function<void()>& meanwhile) {
        while (m_context.begun > 0 && Clock::now() < end) {
            meanwhile();
            std::this_thread::sleep_for(kStopLook);
        }
    };
    until(Clock::now() + within, [] {});
    if (m_context.begun == 0)
        return;
    qCWarning(lcService).noquote() << QStringLiteral("%1 requests still in progress %2 ms after the service was told "
                                                     "to stop: answers being sent are cut short")
                                          .arg(m_context.begun.load())
                                          .arg(within.count());
    m_context.stopping = true;
    // A request not begun by a worker is never run; a change being made is
    // answered once made, so that each change stored is answered.
    until(Clock::now() + within, [this] {
        for (const std::shared_ptr<AnswerStream>& s : m_context.streams()) {
            if (m_context.workers.withdraw(s->job())) {
                ++m_context.turnedAway;
                s->turnAway();
            } else if (s->outcome() == AnswerStream::Outcome::Pieces) {
                s->abandon();
            }
        }
    });
}

unsigned HttpServer::filesBesideConnections(const HttpLimits& limits)
{
    const unsigned workers = unsigned(std::max(limits.answersAtOnce, 1));
    return kFixedFiles + kFilesPerWorker * workers
           + ReadingConnections::kFiles * (workers + unsigned(ReadingConnections::kKept));
}

unsigned HttpServer::filesWanted(const HttpLimits& limits)
{
    return filesBesideConnections(limits) + limits.connectionsAtMost
           + (kFilesPerServed - 1) * std::min(limits.connections, limits.connectionsAtMost);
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
    const unsigned beside = filesBesideConnections(m_context.limits);
    rlim_t room = RLIM_INFINITY;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        room = files.rlim_cur > beside ? files.rlim_cur - beside : 0;
    if (room < rlim_t{kFewestConnections} * kFilesPerServed)
        return fail(QStringLiteral("The process may open only %1 files, too few to serve; raise the limit "
                                   "(ulimit -n) to at least %2.")
                        .arg(quint64(files.rlim_cur))
                        .arg(beside + kFewestConnections * kFilesPerServed));
    const unsigned served = unsigned(std::min<rlim_t>(room / kFilesPerServed, m_context.limits.connections));
    m_connectionsAtMost =
        unsigned(std::min<rlim_t>(room - rlim_t{served} * (kFilesPerServed - 1), m_context.limits.connectionsAtMost));
    m_connections = std::min(served, m_connectionsAtMost);
    const unsigned wanted = filesWanted(m_context.limits);
    if (m_connectionsAtMost < m_context.limits.connectionsAtMost
        || m_connections < std::min(m_context.limits.connections, m_context.limits.connectionsAtMost))
        qCWarning(lcService).noquote()
            << QStringLiteral("the process may open %1 files, which leaves room for %2 connections in all, "
                              "%3 of them served; raise the limit (ulimit -n) to %4 for %5")
                   .arg(quint64(files.rlim_cur))
                   .arg(m_connectionsAtMost)
                   .arg(m_connections)
                   .arg(wanted)
                   .arg(m_context.limits.connectionsAtMost);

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
        &m_context.closings, MHD_OPTION_LISTEN_SOCKET, MHD_socket(socket), MHD_OPTION_CONNECTION_LIMIT,
        unsigned(m_connectionsAtMost + kCutNotClosed), // see admit()
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(m_context.limits.idleTime.count()), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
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
