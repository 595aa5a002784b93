// What a script streaming one kind of message costs the teacher's server
// engine (the chat server with its classroom, no window) and a classmate.
// Four connections from one address each write one kind of message as fast
// as their connection takes it for 10 s, from threads of their own, reading
// and dropping what they are sent; one the server closes connects again a
// second later (and joins again under its name, where the kind joins), as a
// script that goes on would (one that connects again at once, without end,
// is a connect flood, a cost of its own):
//   0 quiet: no stream, the figures the others are compared with;
//   1 ip: joined, "Ip;10.0.0.1" again and again;
//   2 unknown: joined, a word the server does not know;
//   3 studentid: joined, "studentid;12345", a look-up in the register each;
//   4 never joined: chat lines, without a nickname first.
// Beside them two classmates: one says a numbered line every 100 ms, the
// other hears it. Reports the share of a core the engine's thread took over
// the 10 s (engine_cpu_pct, getrusage of the thread), the classmate's line
// delay from send to receipt (line_ms_p50, line_ms_max, every line counted;
// one that never arrived counts as arriving at the end), the megabytes the
// streams wrote (streamed_mb) and the times the server closed one of them
// (closed).
#include "LineDelays.h"
#include "LoopbackOptions.h"

#include "chat/classroom/Classroom.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/Builders.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace chat::protocol;

namespace {

constexpr auto kStream = std::chrono::seconds(10);
constexpr auto kWarmUp = std::chrono::milliseconds(500);
constexpr auto kLinePeriod = std::chrono::milliseconds(100);
constexpr int kStreams = 4;
constexpr auto kReconnectAfter = std::chrono::seconds(1);

enum Kind { Quiet, Ip, Unknown, StudentId, NeverJoined };

const char* kindName(int kind)
{
    static const char* const names[] = {"quiet", "ip", "unknown word", "studentid", "never joined"};
    return names[kind];
}

// What a stream writes, over and over.
QByteArray streamOf(int kind)
{
    QByteArray one;
    switch (kind) {
    case Ip: one = ipMessage(u"10.0.0.1"); break;
    case Unknown: one = QByteArrayLiteral("\x01xyzzy;12345\r"); break;
    case StudentId: one = build(MessageId::StudentId, u"12345"); break;
    case NeverJoined: one = chatMessage(u"Nobody", u"a line that no join came before"); break;
    default: break;
    }
    QByteArray many;
    while (!one.isEmpty() && many.size() < 64 * 1024)
        many += one;
    return many;
}

double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int connectTo(quint16 port)
{
    const int fd = connectToLoopback(port);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Sends all of bytes on a blocking socket; false once it is closed.
bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// One script's connection: writes its stream as fast as the connection
// takes it until `until`, reading and dropping what comes; connects again
// a second after the server closes it.
void streamUntil(quint16 port, int kind, int index, Clock::time_point until, std::atomic<qint64>& written,
                 std::atomic<int>& closed)
{
    const QByteArray stream = streamOf(kind);
    const QByteArray join = kind == NeverJoined ? QByteArray() : nickMessage(QStringLiteral("Script%1").arg(index));
    char sink[64 * 1024];
    while (Clock::now() < until) {
        const int fd = connectTo(port);
        bool open = join.isEmpty() || sendAll(fd, join);
        qsizetype at = 0;
        while (open && Clock::now() < until) {
            pollfd p{fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            if ((p.revents & POLLIN) != 0) {
                const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
                open = n > 0 || (n < 0 && errno == EAGAIN);
            }
            if (open && (p.revents & POLLOUT) != 0) {
                const ssize_t n =
                    ::send(fd, stream.constData() + at, std::size_t(stream.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    written += n;
                    at = (at + n) % stream.size();
                } else if (n < 0 && errno != EAGAIN) {
                    open = false;
                }
            }
            open = open && (p.revents & (POLLERR | POLLHUP)) == 0;
        }
        ::close(fd);
        if (!open) {
            ++closed;
            std::this_thread::sleep_until(std::min(until, Clock::now() + kReconnectAfter));
        }
    }
}

// The two classmates: C0 says a numbered line every period, C1 hears it.
class Classmates {
public:
    explicit Classmates(quint16 port) : m_speaker(connectTo(port)), m_hearer(connectTo(port))
    {
        sendAll(m_speaker, nickMessage(u"C0"));
        sendAll(m_hearer, nickMessage(u"C1"));
    }
    ~Classmates()
    {
        ::close(m_speaker);
        ::close(m_hearer);
    }

    // Says a line each period and hears them, until `until`.
    void run(Clock::time_point until)
    {
        std::thread hearer([this, until] { hear(until); });
        for (int n = 0; Clock::now() < until; ++n) {
            m_lines.sent(n, Clock::now());
            sendAll(m_speaker, chatMessage(u"C0", QStringLiteral("line %1.").arg(n)));
            std::this_thread::sleep_for(kLinePeriod);
        }
        hearer.join();
    }

    // The delays of the lines said within [from, to].
    std::vector<double> delays(Clock::time_point from, Clock::time_point to, Clock::time_point end) const
    {
        return m_lines.delays(from, to, end);
    }

private:
    void hear(Clock::time_point until)
    {
        QByteArray heard;
        char buffer[64 * 1024];
        const QByteArray mark = "C0 :line ";
        while (Clock::now() < until + std::chrono::seconds(1)) {
            pollfd p{m_hearer, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(m_hearer, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            const auto at = Clock::now();
            heard.append(buffer, n);
            for (qsizetype i = heard.indexOf(mark); i >= 0; i = heard.indexOf(mark)) {
                const qsizetype dot = heard.indexOf('.', i);
                if (dot < 0)
                    break;
                const int line = heard.mid(i + mark.size(), dot - i - mark.size()).toInt();
                heard.remove(0, dot + 1);
                m_lines.arrived(line, at);
            }
            if (heard.size() > 1024 && !heard.contains(mark.left(3)))
                heard = heard.right(mark.size());
        }
    }

    int m_speaker;
    int m_hearer;
    Lines m_lines;
};

// Runs the event loop, sleeping while nothing happens, until `until`.
void runEventsUntil(Clock::time_point until)
{
    QEventLoop loop;
    QTimer::singleShot(std::max<qint64>(0, qint64(msBetween(Clock::now(), until))), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

void BM_Streams(benchmark::State& state)
{
    const int kind = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        chat::server::ServerView view;
        chat::classroom::TestView testView;
        chat::server::ChatServer server(view, QStringLiteral("Teacher"), loopbackOptions());
        QString error;
        const auto classroom = chat::classroom::Classroom::open(QDir(dir.path()), server, testView, &error);
        if (!classroom) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        server.pressServerButton();
        const quint16 port = server.serverPort();

        Classmates classmates(port);
        const auto start = Clock::now() + kWarmUp;
        const auto end = start + kStream;
        std::thread talk([&] { classmates.run(end); });
        std::atomic<qint64> written = 0;
        std::atomic<int> closed = 0;
        std::vector<std::thread> streams;
        runEventsUntil(start);
        const double cpuBefore = threadCpuMs();
        if (kind != Quiet)
            for (int i = 0; i < kStreams; ++i)
                streams.emplace_back(streamUntil, port, kind, i, end, std::ref(written), std::ref(closed));
        runEventsUntil(end);
        const double cpuMs = threadCpuMs() - cpuBefore;
        for (auto& t : streams)
            t.join();
        runEventsUntil(Clock::now() + std::chrono::seconds(1));
        talk.join();

        std::vector<double> delays = classmates.delays(start, end, Clock::now());
        std::ranges::sort(delays);
        state.counters["engine_cpu_pct"] = 100.0 * cpuMs / msBetween(start, end);
        state.counters["line_ms_p50"] = delays.empty() ? -1 : delays[delays.size() / 2];
        state.counters["line_ms_max"] = delays.empty() ? -1 : delays.back();
        state.counters["streamed_mb"] = double(written) / 1e6;
        state.counters["closed"] = closed.load();
        state.SetLabel(kindName(kind));
    }
}

BENCHMARK(BM_Streams)->DenseRange(Quiet, NeverJoined)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
