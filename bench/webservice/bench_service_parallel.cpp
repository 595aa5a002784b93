// Five hundred clients post to velmora-service at once on loopback through
// the program's own client, ten requests each, each with a new sender per
// request as a window makes one per click; four requests in five read a
// character row with its animation, one in five inserts a missing word.
// Reports the answered requests per second, the time from a request's start
// to its answer, waits for a busy service included (median and 99th
// percentile), how often the client asked again after a "503", and how many
// requests failed.
//
// All clients come from 127.0.0.1, so with the limits as shipped most of them
// meet the per-address limit; the second case lifts it, as five hundred
// machines of a network would see the service. In the third, idle peers hold
// the 256 served connections for the first two seconds, so that every client
// comes past the working total at first.
//
//   build/bench/bench_service_parallel
#include "service/ServiceLoopback.h"
#include "webservice/RemoteQuery.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace webservice;

namespace {

constexpr int kClients = 500;
constexpr int kRequestsPerClient = 10;
constexpr int kCharacters = 20;

struct ClientTally {
    std::vector<double> latenciesMs;
    long retries = 0;
    long failed = 0;
    QString firstError;
};

void runClient(const QString& host, int index, ClientTally& tally, std::latch& gate)
{
    // All clients begin together, as a class does when the teacher says so.
    gate.arrive_and_wait();
    for (int i = 0; i < kRequestsPerClient; ++i) {
        const bool inserting = (index + i) % 5 == 0;
        SOAPSender sender;
        const auto start = std::chrono::steady_clock::now();
        const QueryAnswer answer =
            inserting
                ? RemoteQuery(sender, host, Shape::MissingWordInsert, {QStringLiteral("apple's")}, QueryRead::PostOnly)
                : RemoteQuery(sender, host, Shape::CharacterByNumber, {qint64(20000 + (index + i) % kCharacters)});
        tally.retries += std::max(0, sender.attempts() - 1);
        if (!answer.ok || (!inserting && answer.rows.isEmpty())) {
            ++tally.failed;
            if (tally.firstError.isEmpty())
                tally.firstError = answer.error;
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

void BM_FiveHundredClientsReadAndInsert(benchmark::State& state)
{
    // Both ends of every connection, and each client's threads, live in this
    // process.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    service::HttpLimits limits;
    if (state.range(0) >= 1)
        limits.connectionsPerAddress = 2000;
    const bool taken = state.range(0) == 2;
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
    const QString host = loop.host();

    std::vector<double> latencies;
    long retries = 0;
    long failed = 0;
    QString firstError;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<ClientTally> tallies(kClients);
        // Each client runs its own event loop, as the program's one thread does.
        std::vector<std::unique_ptr<QThread>> clients;
        std::latch gate(kClients);
        std::vector<int> idle;
        for (int i = 0; taken && i < 256; ++i)
            idle.push_back(servicetest::connectRaw(loop.port()));
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back(QThread::create([&, c] { runClient(host, c, tallies[std::size_t(c)], gate); }));
            clients.back()->start();
        }
        if (taken)
            std::this_thread::sleep_for(std::chrono::seconds(2));
        for (const int fd : idle)
            ::close(fd);
        for (const std::unique_ptr<QThread>& t : clients)
            t->wait();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (ClientTally& t : tallies) {
            latencies.insert(latencies.end(), t.latenciesMs.begin(), t.latenciesMs.end());
            retries += t.retries;
            failed += t.failed;
            if (firstError.isEmpty())
                firstError = t.firstError;
        }
    }
    state.counters["answered_per_s"] = seconds > 0 ? double(latencies.size()) / seconds : 0;
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["retries_after_503"] = double(retries);
    state.counters["failed"] = double(failed);
    state.counters["service_told_to_wait"] = double(loop.server->requestsTurnedAway());
    if (!firstError.isEmpty())
        state.SetLabel(("first failure: " + firstError).toStdString());
}
BENCHMARK(BM_FiveHundredClientsReadAndInsert)
    ->ArgName("per_address_lifted_served_taken")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
