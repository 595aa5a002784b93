#pragma once

// Round after round of chat traffic on loopback: each round every student
// sends, and the round ends when every relayed line has reached its
// receivers. Reports the messages the server takes in and the lines it
// relays per second, and the delay from a send to its receipt (median and
// 99th percentile).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchsupport {

struct RelayTally {
    QElapsedTimer clock;
    std::vector<double> delaysMs;
    long pending = 0;

    // A relayed line that carried its send time has arrived.
    void received(qint64 sentNs)
    {
        delaysMs.push_back(double(clock.nsecsElapsed() - sentNs) / 1e6);
        --pending;
    }
};

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// sendRound(round) makes every student send messagesPerStudent messages, one
// of them a chat line that the server relays to the students - 1 others.
template <typename SendRound>
void runRelayRounds(benchmark::State& state, RelayTally& tally, int students, int messagesPerStudent,
                    SendRound sendRound)
{
    tally.delaysMs.clear();
    tally.pending = 0;
    long rounds = 0;
    for (auto _ : state) {
        tally.pending += long(students) * (students - 1);
        sendRound(rounds);
        while (tally.pending > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ++rounds;
    }
    const double incoming = double(rounds) * students * messagesPerStudent;
    const double relayed = double(rounds) * students * (students - 1);
    state.counters["in_msgs_per_s"] = benchmark::Counter(incoming, benchmark::Counter::kIsRate);
    state.counters["relayed_per_s"] = benchmark::Counter(relayed, benchmark::Counter::kIsRate);
    state.counters["p50_delay_ms"] = percentile(tally.delaysMs, 0.50);
    state.counters["p99_delay_ms"] = percentile(tally.delaysMs, 0.99);
}

} // namespace benchsupport
