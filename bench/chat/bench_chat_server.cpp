// Thirty students, and a full class of 54, on loopback, each sending a pen
// segment and a chat line per round; every chat line is relayed to all the
// others. Reports the messages
// the server takes in and relays per second and the delay from a student's
// send to another student's receipt (median and 99th percentile). Also the
// cost of checking a new nickname against a full class of 54, and a connect
// flood beside an honest student (BM_ConnectFlood, below).
#include "LoopbackOptions.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/Framer.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"
#include "chat/server/UserList.h"

#include "RelayRounds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace chat::protocol;
using namespace chat::server;

namespace {

using benchsupport::RelayTally;

class Student : public QObject {
public:
    Student(quint16 port, RelayTally& tally, int index) : m_tally(tally), m_nick(QStringLiteral("S%1").arg(index))
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        // Joins once connected: the server accepts in its own event loop, so
        // a whole class cannot connect one after another in a blocking wait.
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(nickMessage(m_nick)); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void sendRound(int round)
    {
        m_socket.write(drawMessage(MessageId::Draw, round % 3000, 10, 200, round % 2000));
        m_socket.write(chatMessage(m_nick, QStringLiteral("t=%1").arg(m_tally.clock.nsecsElapsed())));
    }

private:
    void read()
    {
        QList<Message> messages;
        m_framer.feed(m_socket.readAll(), messages);
        for (const Message& m : messages) {
            const qsizetype at = m.argument.indexOf(":t=");
            if (m.word
                    == "\x01"
                       "chat"
                && at >= 0)
                m_tally.received(m.argument.mid(at + 3).toLongLong());
        }
    }

    RelayTally& m_tally;
    QString m_nick;
    QTcpSocket m_socket;
    Framer m_framer;
};

void BM_StudentsDrawAndChat(benchmark::State& state)
{
    const int students = int(state.range(0));
    RelayTally tally;
    tally.clock.start();
    ServerView view;
    // The rounds come far faster than a class sends; the students' budgets
    // are opened so that a fast machine times the server, not the budgets.
    ChatServerOptions options = loopbackOptions();
    options.relayBurstBytes = std::numeric_limits<qint32>::max();
    options.drawBurstPieces = std::numeric_limits<qint32>::max();
    ChatServer server(view, QStringLiteral("Teacher"), options);
    server.pressServerButton();

    std::vector<std::unique_ptr<Student>> clients;
    for (int i = 0; i < students; ++i)
        clients.push_back(std::make_unique<Student>(server.serverPort(), tally, i));
    auto allJoined = [&] {
        for (int k = 0; k < students; ++k)
            if (!server.dispatcher().isJoined(k))
                return false;
        return true;
    };
    while (!allJoined())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(); // let the join traffic drain

    benchsupport::runRelayRounds(state, tally, students, 2, [&](long round) {
        for (auto& c : clients)
            c->sendRound(int(round));
    });
}

BENCHMARK(BM_StudentsDrawAndChat)->Arg(30)->Arg(54)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NicknameCheckInAFullClass(benchmark::State& state)
{
    UserList users(QStringLiteral("Teacher"));
    const QString stems[] = {QStringLiteral("Li Wang"), QStringLiteral("Zo\u00EB"), QStringLiteral("\u674E\u660E"),
                             QStringLiteral("M\u00FCller")};
    for (int k = 0; k < 54; ++k)
        users.setEntry(UserList::entryOfSocket(k), stems[k % 4] + QString::number(k));
    const QString candidates[] = {QStringLiteral("Olga"), QStringLiteral("Te\u0430cher"),
                                  QStringLiteral("\u738B\u5C0F\u660E")};
    long checks = 0;
    for (auto _ : state) {
        for (const QString& c : candidates)
            benchmark::DoNotOptimize(users.find(c));
        checks += 3;
    }
    state.counters["checks_per_s"] = benchmark::Counter(double(checks), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_NicknameCheckInAFullClass)->Unit(benchmark::kMicrosecond);

// ---- A connect flood beside an honest student
//
// A script opens connections to the server from threads of its own, at a
// paced rate (0: as fast as its connects return) for kFloodTime, and resets
// each at once (SO_LINGER 0) or closes it in an ordinary way once it holds
// kHeld of them. Meanwhile an honest student connects every half second, as
// the program's client does (its nickname as soon as it is connected), waits
// for her join line (giving up after the client's 10 s) and leaves. Reports
// the script's connects a second (connects_per_s), the student's tries and
// those that joined (joins, joins_first_try), her connect-to-join time
// (join_ms_p50, join_ms_max), the engine's share of a core during the flood
// (engine_cpu_pct; it runs on this, the window's, thread), and the lines the
// program wrote to its console meanwhile (console_lines).

using Clock = std::chrono::steady_clock;

constexpr auto kFloodTime = std::chrono::seconds(5);
constexpr auto kJoinEvery = std::chrono::milliseconds(500);
constexpr auto kClientGivesUp = std::chrono::seconds(10);
constexpr int kFloodThreads = 2;
constexpr std::size_t kHeld = 200;

std::atomic<int> g_consoleLines = 0;
QtMessageHandler g_previousHandler = nullptr;

void countConsoleLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++g_consoleLines;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A connect, not waiting for it to complete.
int startConnect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connectSocketToLoopback(fd, port);
    return fd;
}

// Opens connections without waiting for each, kInFlight at most at once, at
// perSecond (0: as fast as they complete); counts those that completed.
void floodConnects(quint16 port, long perSecond, bool reset, Clock::time_point until, std::atomic<long>& connects)
{
    constexpr std::size_t kInFlight = 2048;
    std::vector<pollfd> flying;
    std::vector<int> held;
    long started = 0;
    const auto start = Clock::now();
    while (Clock::now() < until) {
        const long due = perSecond > 0
                             ? long(std::chrono::duration<double>(Clock::now() - start).count() * double(perSecond))
                             : std::numeric_limits<long>::max();
        while (flying.size() < kInFlight && started < due) {
            flying.push_back({startConnect(port), POLLOUT, 0});
            ++started;
        }
        if (::poll(flying.data(), flying.size(), 1) <= 0)
            continue;
        for (std::size_t i = 0; i < flying.size();) {
            if (flying[i].revents == 0) {
                ++i;
                continue;
            }
            const int fd = flying[i].fd;
            flying[i] = flying.back();
            flying.pop_back();
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0 || reset) {
                if (error == 0) {
                    ++connects;
                    const linger abortive{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                }
                ::close(fd);
                continue;
            }
            ++connects;
            held.push_back(fd);
            if (held.size() > kHeld) {
                ::close(held.front());
                held.erase(held.begin());
            }
        }
    }
    for (const pollfd& p : flying)
        ::close(p.fd);
    for (const int fd : held)
        ::close(fd);
}

struct HonestJoins {
    std::mutex mutex;
    std::vector<double> joinMs;
    int tries = 0;
    std::atomic<bool> done = false;
};

void joinAndLeave(quint16 port, Clock::time_point until, HonestJoins& joins)
{
    for (int i = 0;; ++i) {
        std::this_thread::sleep_for(kJoinEvery / 2);
        const auto start = Clock::now();
        if (start >= until) {
            joins.done = true;
            return;
        }
        const int fd = connectToLoopback(port);
        const QString nick = QStringLiteral("H%1").arg(i);
        const QByteArray hello = nickMessage(nick);
        ::send(fd, hello.constData(), std::size_t(hello.size()), MSG_NOSIGNAL);
        const QByteArray joined = joinMessage(nick);
        QByteArray heard;
        bool in = false;
        while (!in && Clock::now() < start + kClientGivesUp) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN))
                break;
            if (got > 0)
                heard.append(buffer, got);
            in = heard.contains(joined);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const QByteArray bye = build(MessageId::Closed);
        ::send(fd, bye.constData(), std::size_t(bye.size()), MSG_NOSIGNAL);
        ::close(fd);
        std::lock_guard lock(joins.mutex);
        ++joins.tries;
        if (in)
            joins.joinMs.push_back(ms);
        std::this_thread::sleep_until(start + kJoinEvery / 2);
    }
}

void BM_ConnectFlood(benchmark::State& state)
{
    const long perSecond = long(state.range(0));
    const bool reset = state.range(1) == 0;
    ServerView view;
    ChatServer server(view, QStringLiteral("Teacher"), loopbackOptions());
    server.pressServerButton();
    const quint16 port = server.serverPort();
    g_previousHandler = qInstallMessageHandler(countConsoleLine);
    for (auto _ : state) {
        g_consoleLines = 0;
        std::atomic<long> connects = 0;
        HonestJoins joins;
        const auto until = Clock::now() + kFloodTime;
        std::vector<std::thread> threads;
        for (int t = 0; t < kFloodThreads; ++t)
            threads.emplace_back(floodConnects, port, perSecond / kFloodThreads, reset, until, std::ref(connects));
        threads.emplace_back(joinAndLeave, port, until, std::ref(joins));
        const double cpuBefore = threadCpuMs();
        const auto from = Clock::now();
        runEventsUntil(until);
        const double floodMs = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        const double cpuMs = threadCpuMs() - cpuBefore;
        for (std::size_t t = 0; t + 1 < threads.size(); ++t)
            threads[t].join();
        // The honest student's last try may still wait for its answer.
        while (!joins.done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        threads.back().join();
        std::ranges::sort(joins.joinMs);
        state.counters["connects_per_s"] = double(connects) / (floodMs / 1000.0);
        state.counters["joins"] = joins.tries;
        state.counters["joins_first_try"] = double(joins.joinMs.size());
        state.counters["join_ms_p50"] = joins.joinMs.empty() ? 0 : joins.joinMs[joins.joinMs.size() / 2];
        state.counters["join_ms_max"] = joins.joinMs.empty() ? 0 : joins.joinMs.back();
        state.counters["engine_cpu_pct"] = 100.0 * cpuMs / floodMs;
        state.counters["console_lines"] = double(g_consoleLines.load());
        // What the flood left is gone before the next run.
        const auto settle = Clock::now() + std::chrono::seconds(6);
        while (Clock::now() < settle)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    qInstallMessageHandler(g_previousHandler);
}

BENCHMARK(BM_ConnectFlood)
    ->ArgNames({"per_s", "hold"})
    ->ArgsProduct({{1000, 2000, 5000, 10000, 20000, 0}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
