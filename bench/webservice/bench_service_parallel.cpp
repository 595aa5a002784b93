// Two hundred clients post to velmora-service at once on loopback, each
// opening a connection per request as a window does per click; four requests
// in five read a character row with its animation, one in five inserts a
// missing word. Reports the answered requests per second, the time from a
// request's first connection attempt to its answer (median and 99th
// percentile), and how often a connection was refused and tried again.
//
// All clients come from 127.0.0.1, so with the limits as shipped most of them
// meet the per-address limit; the second case lifts it, as two hundred
// machines of a network would see the service.
#include "service/ServiceLoopback.h"
#include "webservice/SOAPSender.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace webservice;

namespace {

constexpr int kClients = 200;
constexpr int kRequestsPerClient = 25;
constexpr int kCharacters = 20;
constexpr int kMaxAttempts = 2000;

// The request as the program's client writes it.
QByteArray httpRequest(const ServiceStatement& statement)
{
    SOAPSender sender;
    sender.BeginBodyPart(QString::fromLatin1(protocol::kOperation), QString::fromLatin1(protocol::kServiceNamespace));
    sender.BeginElement(QString::fromLatin1(protocol::kParameter), QString::fromLatin1(protocol::kServiceNamespace));
    sender.WriteText(statement.text());
    sender.EndElement();
    sender.EndBodyPart();
    return servicetest::post(sender.GetRequestString().toUtf8(), "Connection: close\r\n");
}

// The answer's HTTP status, or -1 when the service closed the connection
// without an answer.
int post(quint16 port, const QByteArray& request)
{
    const QByteArray answer = servicetest::exchange(port, request);
    return answer.startsWith("HTTP/1.1 ") && answer.size() >= 12 ? answer.mid(9, 3).toInt() : -1;
}

struct ClientTally {
    std::vector<double> latenciesMs;
    long refused = 0;
    long failed = 0;
};

void runClient(quint16 port, int index, const std::vector<QByteArray>& reads, const QByteArray& insert,
               ClientTally& tally)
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
    service::HttpLimits limits;
    if (state.range(0) == 1) {
        limits.connections = 256;
        limits.connectionsPerAddress = 256;
    }
    servicetest::Loopback loop(limits);
    if (!loop.ok()) {
        state.SkipWithError("cannot listen");
        return;
    }
    // Characters with a traced animation of a few kilobytes, as the stroke
    // editor's checks read them.
    const QString page =
        QStringLiteral("<applet CODEBASE = '.' NAME= 'Inkreel'><param NAME ='StrokeData' VALUE ='#1PR:")
        + QStringLiteral("119,140;").repeated(400) + QStringLiteral("'</applet>");
    for (int i = 0; i < kCharacters; ++i)
        loop.db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, teckenkod, summa, madeby, strokes) VALUES "
                                    "(?, ?, ?, 5, 'Ann', ?)"),
                     {i + 1, 20000 + i, QStringLiteral("&H%1").arg(20000 + i, 4, 16), page});
    const quint16 port = loop.port();
    std::vector<QByteArray> reads;
    for (int i = 0; i < kCharacters; ++i)
        reads.push_back(httpRequest(*serviceStatement(Shape::CharacterByNumber, {qint64(20000 + i)})));
    const QByteArray insert = httpRequest(*serviceStatement(Shape::MissingWordInsert, {QStringLiteral("apple's")}));

    std::vector<double> latencies;
    long refused = 0;
    long failed = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<ClientTally> tallies(kClients);
        std::vector<std::thread> clients;
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] { runClient(port, c, reads, insert, tallies[std::size_t(c)]); });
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
BENCHMARK(BM_TwoHundredClientsReadAndInsert)
    ->ArgName("per_address_lifted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
