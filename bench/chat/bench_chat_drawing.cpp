// The teacher's window while students flood it with drawing: the real
// window (frmMain, shown, its pads painting) with its server on loopback,
// two students who each say a line ten times a second, the teacher saying a
// line ten times a second, and for 5 s one of these floods, each written as
// fast as the socket takes it by scripts on threads of their own, each
// flooder but the last writing at most three quarters of what the server
// reads ahead of a student it holds (768 KiB), so that it is held, not
// closed:
//   quiet: none, the figures a flood is compared with;
//   drawing: one student drawing lines across the pad with the widest pen,
//     and one drawing between the far corners of the coordinate range
//     (-32768 and 32767);
//   pen: one student changing its pen's width and colour;
//   hang-up: one student drawing lines across the pad, who hangs up at the
//     end as a program's exit does (an ordinary close, nothing left unread,
//     with what it wrote still on its way);
//   connect-and-drop: a script opening a connection and closing it at once,
//     without joining, again and again as fast as the server takes them;
//   silent burst: a script opening 200 connections at once that never send
//     and stay open until the end, while a classmate joins once a second
//     (from the start until a second before the end), as the program's
//     client does, and stays.
//   past the read-ahead: one student drawing lines across the pad without
//     a bound, which the server tells why and closes.
// Reports the delay from a student's send to its line in the teacher's pane
// (pane_ms) and from the teacher's send to its receipt by the students
// (students_ms) while the flood runs, median and most; the share of a core
// the window's thread takes during the flood (cpu_flood_pct) and in each of
// the three seconds after it ends (cpu_after_pct_1, _2, _3), and the time
// from the end after which no tenth of a second reaches 10 %
// (idle_after_ms); the strokes
// painted for the floods a second (painted_per_s) and the bytes the
// flooders wrote a second (flood_kb_per_s); for hang-up, the time from its
// end until the student is gone from the user list (gone_ms) and the strokes
// painted after it (painted_after); for past the read-ahead, the time from
// the flood's start until it is gone (gone_ms) and the strokes painted
// after (painted_after); for connect-and-drop, the connections a second
// (connections_per_s); the window thread's CPU time from the flood's start
// to the end (cpu_ms); for the silent burst, the process's peak resident
// memory before and after (rss_hwm_before_mb, rss_hwm_after_mb), the
// classmate's joins and those in at the first try (joins, joins_first_try)
// and the time from her connect to her join line (join_ms_p50, join_ms_max),
// the silent connections the server closed and those of them that read a
// line first (silent_closed, silent_told), how often the teacher's pads were
// cleared (pads_cleared), and, as the label, the status line and the status
// bar's note at the end.
#include "LineDelays.h"
#include "LoopbackOptions.h"

#include "ProcessMemory.h"
#include "chat/classroom/TeacherRoom.h"
#include "chat/classroom/ui/frmMain.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/Limits.h"
#include "support/BareWindowContext.h"
#include "support/Controls.h"
#include "widgets/FittedLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace chat::protocol;

namespace {

constexpr auto kPeriod = std::chrono::milliseconds(100); // each speaker's lines
constexpr auto kWarmUp = std::chrono::milliseconds(500);
constexpr auto kFlood = std::chrono::seconds(5);
constexpr auto kAfter = std::chrono::seconds(3);
constexpr int kChatters = 2;

int connectTo(quint16 port)
{
    const int fd = connectToLoopback(port);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Writes what it can of bytes from `at` without blocking longer than ms;
// false once the connection is gone.
bool writeSome(int fd, const QByteArray& bytes, qsizetype& at, int ms)
{
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, ms) <= 0)
        return true;
    const ssize_t n = ::send(fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
    if (n < 0)
        return errno == EAGAIN;
    at += n;
    return true;
}

void writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();)
        if (!writeSome(fd, bytes, at, 100))
            return;
}

// A student who says a numbered line every period and notes when each of
// the teacher's numbered lines arrives.
void chatter(int fd, int index, const std::atomic<bool>& stop, Lines& said, Lines& heard)
{
    const QString nick = QStringLiteral("C%1").arg(index);
    Framer framer(Framer::kDefaultLimit, Framer::Oversize::Skip);
    const QByteArray teacherTick = "Teacher :teacher tick ";
    auto next = Clock::now();
    for (int n = 0; !stop; ++n) {
        // Offset so the two chatters do not speak at the same moment.
        next += kPeriod;
        while (!stop && Clock::now() < next + kPeriod * index / kChatters) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                char buffer[64 * 1024];
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                const auto at = Clock::now();
                QList<Message> messages;
                if (got > 0)
                    framer.feed(QByteArrayView(buffer, got), messages);
                for (const Message& m : messages)
                    if (const qsizetype i = m.argument.indexOf(teacherTick); i >= 0)
                        heard.arrived(m.argument.mid(i + teacherTick.size()).toInt(), at);
            }
        }
        said.sent(n * kChatters + index, Clock::now());
        writeAll(fd, chatMessage(nick, QStringLiteral("tick %1").arg(n * kChatters + index)));
    }
}

enum class Flood { Lines, FarPoints, PenChanges, LinesThenHangUp, ConnectAndDrop, SilentBurst, PastTheReadAhead };

// What one flooder writes at most: within the server's read-ahead.
constexpr qsizetype kFloodCap = kMaxUnreadBytes * 3 / 4;

// About 64 KiB of one flood's messages.
QByteArray floodBatch(Flood kind)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, 3510);
    std::uniform_int_distribution<int> y(0, 3035);
    std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
    std::uniform_int_distribution<int> far(0, 1);
    QByteArray batch;
    while (batch.size() < 64 * 1024) {
        switch (kind) {
        case Flood::ConnectAndDrop:
        case Flood::SilentBurst:
        case Flood::PastTheReadAhead:
        case Flood::LinesThenHangUp:
        case Flood::Lines: batch += drawMessage(MessageId::Draw, x(random), y(random), x(random), y(random)); break;
        case Flood::FarPoints: {
            const auto end = [&] { return far(random) ? 32767 : -32768; };
            batch += drawMessage(MessageId::Draw, end(), end(), end(), end());
            break;
        }
        case Flood::PenChanges:
            batch += build(MessageId::Width, QString::number(1 + colour(random) % 20))
                     + build(MessageId::Color, QString::number(colour(random)));
            break;
        }
    }
    return batch;
}

// A script that opens connections to port and closes each at once, from
// `from` until `until`.
void connectAndDrop(quint16 port, Clock::time_point from, Clock::time_point until, std::atomic<qint64>& connections)
{
    std::this_thread::sleep_until(from);
    while (Clock::now() < until) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
            ++connections;
        ::close(fd);
    }
}

// What the silent connections came to, and the classmate's joins beside them.
struct BurstStats {
    std::atomic<int> closed = 0;
    std::atomic<int> told = 0; // closed, a line read first
    std::mutex mutex;
    std::vector<double> joinMs; // one per join that went through
    int tries = 0;
};

constexpr int kSilent = 200;

// A script that opens kSilent connections at `from`, all at once, never
// sends, and keeps them until `until`, reading what the server tells them.
void silentBurst(quint16 port, Clock::time_point from, Clock::time_point until, BurstStats& stats)
{
    std::this_thread::sleep_until(from);
    std::vector<pollfd> fds;
    std::vector<QByteArray> heard(kSilent);
    for (int i = 0; i < kSilent; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        fds.push_back({fd, POLLIN, 0});
    }
    while (Clock::now() < until) {
        if (::poll(fds.data(), fds.size(), 10) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                heard[i].append(buffer, got);
                continue;
            }
            if (got < 0 && errno == EAGAIN)
                continue;
            ++stats.closed;
            if (heard[i].contains("chat;Teacher :"))
                ++stats.told;
            ::close(std::exchange(fds[i].fd, -1));
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
}

// A classmate who joins once a second from `from` until a second before
// `until`, each time on a new connection under a new name, as the program's
// client does (its nickname as soon as it is connected), and stays.
void joinEverySecond(quint16 port, Clock::time_point from, Clock::time_point until, BurstStats& stats)
{
    std::vector<int> stayed;
    for (int i = 0; from + std::chrono::seconds(i + 1) < until; ++i) {
        std::this_thread::sleep_until(from + std::chrono::seconds(i));
        const auto start = Clock::now();
        const int fd = connectTo(port);
        const QString nick = QStringLiteral("J%1").arg(i);
        writeAll(fd, nickMessage(nick));
        const QByteArray joined = joinMessage(nick);
        QByteArray heard;
        bool in = false;
        while (!in && Clock::now() < start + std::chrono::seconds(10)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EAGAIN))
                break;
            if (got > 0)
                heard.append(buffer, got);
            in = heard.contains(joined);
        }
        std::lock_guard lock(stats.mutex);
        ++stats.tries;
        if (in)
            stats.joinMs.push_back(msBetween(start, Clock::now()));
        stayed.push_back(fd);
    }
    std::this_thread::sleep_until(until);
    for (const int fd : stayed)
        ::close(fd);
}

// A script that writes its flood as fast as the connection takes it from
// `from` until `until` (kFloodCap at most, but past the read-ahead), then
// stops writing and stays, so whatever the connection holds still reaches
// the teacher; or hangs up as a program's exit does: what it was sent is
// read first, so the close is an ordinary one, not a reset.
void flooder(int& fd, Flood kind, Clock::time_point from, Clock::time_point until, std::atomic<qint64>& written)
{
    if (kind != Flood::PenChanges)
        writeAll(fd, build(MessageId::Width, u"20"));
    const QByteArray batch = floodBatch(kind);
    const qsizetype cap = kind == Flood::PastTheReadAhead ? std::numeric_limits<qsizetype>::max() : kFloodCap;
    std::this_thread::sleep_until(from);
    qsizetype at = 0;
    qsizetype total = 0;
    while (Clock::now() < until) {
        if (total >= cap) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const qsizetype before = at;
        if (!writeSome(fd, batch.first(std::min(batch.size(), at + cap - total)), at, 10))
            break;
        written += at - before;
        total += at - before;
        if (at == batch.size())
            at = 0;
    }
    if (kind == Flood::LinesThenHangUp) {
        char unread[64 * 1024];
        while (::recv(fd, unread, sizeof unread, MSG_DONTWAIT) > 0) {}
        ::close(std::exchange(fd, -1));
    }
}

// The teacher's window, noting when each student's numbered line reaches
// its pane and counting the strokes it paints for each socket.
class Window : public chat::classroom::frmMain {
public:
    using frmMain::frmMain;
    void appendToPane(chat::server::Pane pane, const QString& text) override
    {
        frmMain::appendToPane(pane, text);
        static const QString kTick = QStringLiteral(" :tick ");
        if (const qsizetype at = text.indexOf(kTick); pane == chat::server::Pane::Chat && at > 0)
            said->arrived(text.mid(at + kTick.size()).trimmed().toInt(), Clock::now());
    }
    void drawStudentLine(int socket, const QLineF& full, const chat::server::Pen& fullPen, const QLineF& mini,
                         const chat::server::Pen& miniPen) override
    {
        frmMain::drawStudentLine(socket, full, fullPen, mini, miniPen);
        if (Clock::now() < floodEnd)
            ++painted[socket];
        else
            ++paintedAfter[socket];
    }
    void clearTeacherPads() override
    {
        frmMain::clearTeacherPads();
        ++padsCleared;
    }
    Lines* said = nullptr;
    int padsCleared = 0;
    Clock::time_point floodEnd = Clock::time_point::max();
    std::map<int, long> painted;
    std::map<int, long> paintedAfter;
};

// Samples the CPU time of one thread every 20 ms.
class CpuWatch {
public:
    explicit CpuWatch(pthread_t thread)
    {
        pthread_getcpuclockid(thread, &m_clock);
        m_thread = std::thread([this] {
            while (!m_stop) {
                timespec t{};
                clock_gettime(m_clock, &t);
                {
                    std::lock_guard lock(m_mutex);
                    m_samples.push_back({Clock::now(), double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~CpuWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    // The share of a core (percent) used within [from, to].
    double share(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard lock(m_mutex);
        const Sample* a = nullptr;
        const Sample* b = nullptr;
        for (const Sample& s : m_samples) {
            if (!a && s.at >= from)
                a = &s;
            if (s.at <= to)
                b = &s;
        }
        if (!a || !b || b->at <= a->at)
            return 0;
        return 100.0 * (b->cpuMs - a->cpuMs) / msBetween(a->at, b->at);
    }
    // From `from`, the time after which every 100 ms stays below percent.
    double busyFor(Clock::time_point from, Clock::time_point end, double percent) const
    {
        double last = 0;
        const auto step = std::chrono::milliseconds(100);
        for (auto t = from; t + step <= end; t += step)
            if (share(t, t + step) >= percent)
                last = msBetween(from, t + step);
        return last;
    }

private:
    struct Sample {
        Clock::time_point at;
        double cpuMs;
    };
    clockid_t m_clock{};
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::thread m_thread;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double most(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

std::vector<Flood> floodsOf(int scenario)
{
    switch (scenario) {
    case 1: return {Flood::Lines, Flood::FarPoints};
    case 2: return {Flood::PenChanges};
    case 3: return {Flood::LinesThenHangUp};
    case 4: return {Flood::ConnectAndDrop};
    case 5: return {Flood::SilentBurst};
    case 6: return {Flood::PastTheReadAhead};
    default: return {};
    }
}

void BM_TeacherWindowBesideAFlood(benchmark::State& state)
{
    const std::vector<Flood> floods = floodsOf(int(state.range(0)));
    testsupport::BareWindowContext bare;
    platform::AppContext& context = bare.context;
    Lines said;
    Lines heard;
    {
        Window window(context, [&](chat::server::ServerView& view, chat::classroom::TestView& tests) {
            return std::make_unique<chat::classroom::TeacherRoom>(QDir(context.folder.path()), view, tests,
                                                                  loopbackOptions());
        });
        window.said = &said;
        window.onLoad();
        window.show();
        testsupport::control<QTabWidget>(window, "SSTab1")->setCurrentIndex(0); // the pads and the chat pane
        auto* typed = testsupport::control<QComboBox>(window, "TxtMe");
        const quint16 port = window.room().server().serverPort();

        std::vector<int> fds;
        for (int i = 0; i < kChatters; ++i)
            fds.push_back(connectTo(port));
        for (std::size_t f = 0; f < floods.size(); ++f)
            fds.push_back(connectTo(port));
        for (std::size_t k = 0; k < fds.size(); ++k)
            writeAll(fds[k], nickMessage(k < kChatters ? QStringLiteral("C%1").arg(k) : QStringLiteral("F%1").arg(k)));
        const auto joined = [&] {
            for (std::size_t k = 0; k < fds.size(); ++k)
                if (!window.room().server().dispatcher().isJoined(int(k)))
                    return false;
            return true;
        };
        while (!joined())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

        for (auto _ : state) {
            CpuWatch cpu(pthread_self());
            std::atomic<bool> stop = false;
            std::atomic<qint64> written = 0;
            const auto floodStart = Clock::now() + kWarmUp;
            const auto floodEnd = floodStart + kFlood;
            const auto end = floodEnd + kAfter;
            window.floodEnd = floodEnd;

            std::vector<std::thread> threads;
            for (int i = 0; i < kChatters; ++i)
                threads.emplace_back(chatter, fds[std::size_t(i)], i, std::cref(stop), std::ref(said), std::ref(heard));
            std::atomic<qint64> connections = 0;
            BurstStats burst;
            const double hwmBefore = statusKb("VmHWM:");
            window.padsCleared = 0;
            for (std::size_t f = 0; f < floods.size(); ++f) {
                if (floods[f] == Flood::ConnectAndDrop)
                    threads.emplace_back(connectAndDrop, port, floodStart, floodEnd, std::ref(connections));
                else if (floods[f] == Flood::SilentBurst) {
                    threads.emplace_back(silentBurst, port, floodStart, end, std::ref(burst));
                    threads.emplace_back(joinEverySecond, port, floodStart, end, std::ref(burst));
                } else
                    threads.emplace_back(flooder, std::ref(fds[kChatters + f]), floods[f], floodStart, floodEnd,
                                         std::ref(written));
            }
            // When a student who hung up, or was closed, is gone from the
            // list, counted from its end or from the flood's start.
            const bool closedEarly = floods == std::vector<Flood>{Flood::PastTheReadAhead};
            const int hangsUp = floods == std::vector<Flood>{Flood::LinesThenHangUp} || closedEarly ? kChatters : -1;
            const auto goneFrom = closedEarly ? floodStart : floodEnd;
            Clock::time_point gone = end;
            QTimer goneCheck;
            QObject::connect(&goneCheck, &QTimer::timeout, [&] {
                if (hangsUp >= 0 && gone == end && Clock::now() >= goneFrom
                    && !window.room().server().dispatcher().isJoined(hangsUp))
                    gone = Clock::now();
            });
            goneCheck.start(1);
            // The teacher: a line every period, typed in the box and sent
            // with Enter whenever the window gets to it.
            threads.emplace_back([&] {
                auto next = Clock::now();
                for (int n = 0; !stop; ++n) {
                    next += kPeriod;
                    std::this_thread::sleep_until(next);
                    heard.sent(n, Clock::now());
                    QMetaObject::invokeMethod(
                        &window,
                        [&window, typed, n] {
                            typed->setEditText(QStringLiteral("teacher tick %1").arg(n));
                            window.sendChatLine();
                        },
                        Qt::QueuedConnection);
                }
            });

            runEventsUntil(end);
            goneCheck.stop();
            stop = true;
            for (std::thread& t : threads)
                t.join();

            // Lines sent within the flood, given until the end to arrive.
            const auto paneDelays = said.delays(floodStart, floodEnd, end);
            const auto studentDelays = heard.delays(floodStart, floodEnd, end);
            state.counters["pane_ms_p50"] = median(paneDelays);
            state.counters["pane_ms_max"] = most(paneDelays);
            state.counters["students_ms_p50"] = median(studentDelays);
            state.counters["students_ms_max"] = most(studentDelays);
            state.counters["cpu_flood_pct"] = cpu.share(floodStart, floodEnd);
            for (int s = 0; s < 3; ++s)
                state.counters["cpu_after_pct_" + std::to_string(s + 1)] =
                    cpu.share(floodEnd + std::chrono::seconds(s), floodEnd + std::chrono::seconds(s + 1));
            state.counters["idle_after_ms"] = cpu.busyFor(floodEnd, end, 10.0);
            long painted = 0;
            for (std::size_t f = 0; f < floods.size(); ++f)
                painted += window.painted[int(kChatters + f)];
            const double floodS = std::chrono::duration<double>(kFlood).count();
            state.counters["painted_per_s"] = double(painted) / floodS;
            state.counters["flood_kb_per_s"] = double(written) / 1024.0 / floodS;
            if (hangsUp >= 0) {
                state.counters["gone_ms"] = msBetween(goneFrom, gone);
                state.counters["painted_after"] = double(window.paintedAfter[hangsUp]);
            }
            if (connections > 0)
                state.counters["connections_per_s"] = double(connections) / floodS;
            // The window thread's CPU time from the flood's start to the end.
            state.counters["cpu_ms"] = cpu.share(floodStart, end) * msBetween(floodStart, end) / 100.0;
            if (floods == std::vector<Flood>{Flood::SilentBurst}) {
                state.counters["rss_hwm_before_mb"] = hwmBefore / 1024.0;
                state.counters["rss_hwm_after_mb"] = statusKb("VmHWM:") / 1024.0;
                state.counters["joins"] = double(burst.tries);
                state.counters["joins_first_try"] = double(burst.joinMs.size());
                state.counters["join_ms_p50"] = median(burst.joinMs);
                state.counters["join_ms_max"] = most(burst.joinMs);
                state.counters["silent_closed"] = double(burst.closed);
                state.counters["silent_told"] = double(burst.told);
                state.counters["pads_cleared"] = window.padsCleared;
                state.SetLabel((testsupport::control<QLabel>(window, "lblST")->text() + QStringLiteral(" | ")
                                + testsupport::control<widgets::FittedLabel>(window, "StatusNote")->fullText())
                                   .toStdString());
            }
        }
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    bare.registry.unloadAll();
}

BENCHMARK(BM_TeacherWindowBesideAFlood)
    ->ArgName("flood")
    ->Arg(0) // quiet
    ->Arg(1) // drawing: lines across the pad, and between far points
    ->Arg(2) // pen: width and colour changes
    ->Arg(3) // hang-up: lines across the pad, then the student hangs up
    ->Arg(4) // connect-and-drop: connections closed at once, in a loop
    ->Arg(5) // silent burst: 200 connections that never send, a classmate joining each second
    ->Arg(6) // past the read-ahead: lines across the pad without a bound
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
