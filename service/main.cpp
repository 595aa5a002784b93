// velmora-service: the exchange service the program's web-service windows
// talk to, over a SQLite database of its own.
#include "CentralDatabase.h"
#include "GetDataService.h"
#include "HttpServer.h"
#include "ServiceLog.h"
#include "StopSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <algorithm>
#include <csignal>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// Every connection is an open file. The soft limit a shell or service
// manager gives (often 1,024) is raised to what the limits need, as far as
// the hard one lets it; the server then bounds its connections by what it
// has.
void raiseFileLimit(const service::HttpLimits& limits)
{
    rlimit files{};
    const rlim_t wanted = service::HttpServer::filesWanted(limits);
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

// A whole number option within [low, high]; `fallback` when not given.
bool numberOption(const QCommandLineParser& parser, const QCommandLineOption& option, long low, long high,
                  long fallback, long* value)
{
    if (!parser.isSet(option)) {
        *value = fallback;
        return true;
    }
    bool ok = false;
    *value = parser.value(option).toLong(&ok);
    if (ok && *value >= low && *value <= high)
        return true;
    QTextStream(stderr) << "velmora-service: --" << option.names().constFirst() << " must be a number from " << low
                        << " to " << high << "\n";
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Each worker thread would otherwise keep an allocator pool of its own,
    // with what its answers' pieces left in it; two pools serve them as well.
    mallopt(M_ARENA_MAX, 2);
    // Nothing here reads SQLite's count of its memory, which every
    // allocation of every statement would otherwise update under one lock
    // for the whole process: the workers would queue on it.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // An upload's statement and a new word's insert each work through two
    // temporary tables, each with a page cache of its own while it runs.
    // SQLite would begin every page cache with a block of 20 pages at once
    // (some 85 KB), which the pools above hand back to the system as the
    // statement ends, so that each change paid again to have it mapped and
    // zeroed: a page cache takes its pages one at a time, as it uses them.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the Velmora word and animation exchange."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("TCP port to listen on (0 picks a free one)."), QStringLiteral("port"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1; 0.0.0.0 for every network)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("The central database file; created when missing (default central.db)."), QStringLiteral("file"),
        QStringLiteral("central.db"));
    const service::HttpLimits defaults;
    const QCommandLineOption answersOption(
        QStringLiteral("answers-at-once"),
        QStringLiteral("Answers made at once (default %1).").arg(defaults.answersAtOnce), QStringLiteral("count"));
    const QCommandLineOption perAddressAnswersOption(
        QStringLiteral("answers-per-address"),
        QStringLiteral("Answers made at once for one address; its further requests wait their turn (default %1).")
            .arg(defaults.answersPerAddress),
        QStringLiteral("count"));
    const QCommandLineOption queueOption(
        QStringLiteral("queue"),
        QStringLiteral("Requests that wait for a worker; more are told to come back later (default %1).")
            .arg(defaults.queuedRequests),
        QStringLiteral("count"));
    const QCommandLineOption queueWaitOption(
        QStringLiteral("queue-wait"),
        QStringLiteral("Milliseconds a request waits for a worker before it is told to come back later (default %1).")
            .arg(defaults.queueWait.count()),
        QStringLiteral("ms"));
    const QCommandLineOption perAddressOption(
        QStringLiteral("connections-per-address"),
        QStringLiteral("Connections from one address; past it an older one not being served makes room "
                       "(default %1).")
            .arg(defaults.connectionsPerAddress),
        QStringLiteral("count"));
    const QCommandLineOption connectionsOption(
        QStringLiteral("connections"),
        QStringLiteral("Connections served at once; requests on more are told to come back later (default %1).")
            .arg(defaults.connections),
        QStringLiteral("count"));
    const QCommandLineOption connectionsAtMostOption(
        QStringLiteral("connections-at-most"),
        QStringLiteral("Connections taken in all, within the limit of open files; past them the address holding "
                       "the most closes one that is closing, silent or idle after its answer, and the newcomer is "
                       "served or told to come back later; only when none may go is it closed unanswered "
                       "(default %1).")
            .arg(defaults.connectionsAtMost),
        QStringLiteral("count"));
    const QCommandLineOption retryOption(QStringLiteral("retry-after"),
                                         QStringLiteral("Seconds a busy service asks its clients to wait (default %1).")
                                             .arg(defaults.retryAfter.count()),
                                         QStringLiteral("seconds"));
    parser.addOption(portOption);
    parser.addOption(listenOption);
    parser.addOption(databaseOption);
    parser.addOptions({answersOption, perAddressAnswersOption, queueOption, queueWaitOption, perAddressOption,
                       connectionsOption, connectionsAtMostOption, retryOption});
    parser.process(app);

    service::HttpLimits limits;
    long answers = 0;
    long perAddressAnswers = 0;
    long queue = 0;
    long perAddress = 0;
    long queueWait = 0;
    long connections = 0;
    long connectionsAtMost = 0;
    long retryAfter = 0;
    if (!numberOption(parser, answersOption, 1, 1024, defaults.answersAtOnce, &answers)
        || !numberOption(parser, perAddressAnswersOption, 1, 1024, defaults.answersPerAddress, &perAddressAnswers)
        || !numberOption(parser, queueOption, 0, 100000, defaults.queuedRequests, &queue)
        || !numberOption(parser, queueWaitOption, 0, 25000, long(defaults.queueWait.count()), &queueWait)
        || !numberOption(parser, perAddressOption, 1, 100000, defaults.connectionsPerAddress, &perAddress)
        || !numberOption(parser, connectionsOption, 1, 100000, defaults.connections, &connections)
        || !numberOption(parser, connectionsAtMostOption, 1, 1000000, defaults.connectionsAtMost, &connectionsAtMost)
        || !numberOption(parser, retryOption, 0, 3600, defaults.retryAfter.count(), &retryAfter))
        return 2;
    limits.answersAtOnce = int(answers);
    limits.answersPerAddress = int(perAddressAnswers);
    limits.queuedRequests = int(queue);
    limits.connectionsPerAddress = unsigned(perAddress);
    limits.queueWait = std::chrono::milliseconds(queueWait);
    limits.connections = unsigned(connections);
    limits.connectionsAtMost = unsigned(std::max(connections, connectionsAtMost));
    limits.retryAfter = std::chrono::seconds(retryAfter);

    raiseFileLimit(limits);

    QTextStream err(stderr);
    if (!parser.isSet(portOption)) {
        err << "velmora-service: give the port to listen on, for example --port 8080\n";
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "velmora-service: the port must be a number from 0 to 65535\n";
        return 2;
    }
    const QHostAddress address(parser.value(listenOption));
    if (address.isNull()) {
        err << "velmora-service: " << parser.value(listenOption) << " is not an IP address\n";
        return 2;
    }

    QString error;
    const std::unique_ptr<platform::Database> database =
        service::CentralDatabase::open(parser.value(databaseOption), &error);
    if (!database) {
        err << "velmora-service: cannot open the database: " << error << "\n";
        return 1;
    }
    service::GetDataService getData(*database);
    service::HttpServer server(getData, limits);
    // Stopped by a service manager or Ctrl+C, it finishes what it has begun;
    // then what it counted is written and the database closed, as each of
    // these goes.
    const service::StopSignals stopSignals([&server](int signal) {
        qCWarning(service::lcService).noquote()
            << QStringLiteral("stopping on %1: no new connection is taken, and what was begun is answered "
                              "within %2 s")
                   .arg(QLatin1String(signal == SIGINT ? "SIGINT" : "SIGTERM"))
                   .arg(service::HttpServer::kStopWithin.count());
        server.stop();
        QCoreApplication::quit();
    });
    if (!server.listen(address, quint16(port), &error)) {
        err << "velmora-service: cannot listen on " << address.toString() << ":" << port << ": " << error << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "velmora-service listening on " << address.toString() << ":" << server.port() << Qt::endl;
    return app.exec();
}
