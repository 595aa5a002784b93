// Two hundred clients post to velmora-service at once on loopback, each
// opening a connection per request as a window does per click; four requests
// in five read a character row with its animation, one in five inserts a
// missing word. Reports the answered requests per second, the time from a
// request's first connection attempt to its answer (median and 99th
// percentile), and how often a connection was refused and tried again.
#include "CentralDatabase.h"
#include "GetDataService.h"
#include "HttpServer.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"
#include "webservice/SOAPSender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace webservice;

namespace {

constexpr int kClients = 200;
constexpr int kRequestsPerClient = 25;
constexpr int kCharacters = 20;
constexpr int kMaxAttempts = 2000;

QByteArray httpRequest(quint16 port, const ServiceStatement& statement)
{
    SOAPSender sender;
    sender.BeginBodyPart(QString::fromLatin1(protocol::kOperation), QString::fromLatin1(protocol::kServiceNamespace));
    sender.BeginElement(QString::fromLatin1(protocol::kParameter), QString::fromLatin1(protocol::kServiceNamespace));
    sender.WriteText(statement.text());
    sender.EndElement();
    sender.EndBodyPart();
    const QByteArray body = sender.GetRequestString().toUtf8();
    return "POST " + QByteArray(protocol::kServicePath) + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nSOAPAction: " + protocol::kSoapAction + "\r\nContent-Type: " + protocol::kContentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// One request on a connection of its own: the answer's HTTP status, or -1
// when the service closed the connection without an answer.
int post(quint16 port, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        // The service closes the connection after the answer (the request
        // asks it to), so the answer is everything up to the end.
        QByteArray answer;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        if (answer.startsWith("HTTP/1.1 ") && answer.size() >= 12)
            status = answer.mid(9, 3).toInt();
    }
    ::close(fd);
    return status;
}

struct ClientTally {
    std::vector<double> latenciesMs;
    long refused = 0;
    long failed = 0;
};

void runClient(quint16 port, int index, const std::vector<QByteArray>& reads, const QByteArray& insert, ClientTally& tally)
{
    for (int i = 0; i < kRequestsPerClient; ++i) {
        const bool inserting = (index + i) % 5 == 0;
        const QByteArray& request = inserting ? insert : reads[std::size_t(index + i) % reads.size()];
        const auto start = std::chrono::steady_clock::now();
        bool answered = false;
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            const int status = post(port, request);
            if (status == 200) {
                answered = true;
                break;
            }
            if (status != -1 && status != 503)
                break;
            ++tally.refused;
            std::this_thread::yield();
        }
        if (!answered) {
            ++tally.failed;
            continue;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        tally.latenciesMs.push_back(took.count());
    }
}

double percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void BM_TwoHundredClientsReadAndInsert(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(dir.filePath(QStringLiteral("central.db")));
    // Characters with a traced animation of a few kilobytes, as the stroke
    // editor's checks read them.
    const QString page = QStringLiteral("<applet CODEBASE = '.' NAME= 'Inkreel'><param NAME ='StrokeData' VALUE ='#1PR:")
        + QStringLiteral("119,140;").repeated(400) + QStringLiteral("'</applet>");
    for (int i = 0; i < kCharacters; ++i)
        db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, teckenkod, summa, madeby, strokes) VALUES (?, ?, ?, 5, 'Ann', ?)"),
                {i + 1, 20000 + i, QStringLiteral("&H%1").arg(20000 + i, 4, 16), page});
    service::GetDataService service(*db);
    service::HttpServer server(service);
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("cannot listen");
        return;
    }
    const quint16 port = server.port();
    std::vector<QByteArray> reads;
    for (int i = 0; i < kCharacters; ++i)
        reads.push_back(httpRequest(port, *serviceStatement(Shape::CharacterByNumber, {qint64(20000 + i)})));
    const QByteArray insert = httpRequest(port, *serviceStatement(Shape::MissingWordInsert, {QStringLiteral("apple's")}));

    std::vector<double> latencies;
    long refused = 0;
    long failed = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<ClientTally> tallies(kClients);
        std::vector<std::thread> clients;
        std::atomic<int> running{kClients};
        QEventLoop loop;
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                runClient(port, c, reads, insert, tallies[std::size_t(c)]);
                if (--running == 0)
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
        // A service that answers on this thread's event loop needs it run.
        loop.exec();
        for (std::thread& t : clients)
            t.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (ClientTally& t : tallies) {
            latencies.insert(latencies.end(), t.latenciesMs.begin(), t.latenciesMs.end());
            refused += t.refused;
            failed += t.failed;
        }
    }
    state.counters["answered_per_s"] = seconds > 0 ? double(latencies.size()) / seconds : 0;
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["refused"] = double(refused);
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_TwoHundredClientsReadAndInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
