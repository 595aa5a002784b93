// What a student that stops reading costs the teacher's machine. One student
// never reads again; either it floods the server with 1 MiB of list requests
// (arg 0), or a second student sends 12 MiB of chat that the server relays
// towards it (arg 1). Reports how far the process's resident memory grew
// (at the end and at its peak) and whether the server dropped the student.
//
// What a class of 54 flooders costs it: every student of a full class joins
// from a script on a plain socket and floods drawing as fast as the
// connection takes it, reading what it is sent. Either each writes as much
// as the server reads ahead of a student it holds (1 MiB), waits until all
// of it has reached the server, and then hangs up as a program's exit does
// (arg 0); or each writes without end for 3 s (arg 1), and the server closes
// each once more than that waits unread. Reports how far the resident memory
// grew at its peak (peak_grew_kib) and at the end (rss_grew_kib), the
// students closed by the server (closed), and for arg 0 the time from the
// hang-ups until the last of the class is gone (gone_ms).
//
// What a class of 54 scripts from one address can make the server hold for
// it in messages that wait: each joins on a plain socket, spends its relay
// budget with one 60 KB line (heard by the 53 others), and then streams the
// smallest message that waits for that budget ("relist", 8 bytes) at 95 % of
// its reading budget, so that nothing holds its reading and everything it
// sends waits; it reads what it is sent. Runs until the server has closed
// every one of them (or 150 s). Reports how far the resident memory grew at
// its peak (peak_grew_kib) beside the stated bound for a class
// (bound_kib, protocol::kClassHeldBytes), the students closed (closed) and
// when the last was (closed_s).
#include "LoopbackOptions.h"
#include "ProcessMemory.h"

#include "chat/protocol/Builders.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

using namespace chat::protocol;
using namespace chat::server;

namespace {

// Sleeps in the event loop until an event has been handled, and looks
// again: everything waited for changes in an event's handler (a read, a
// write, the relay budget's timer), so nothing spins.
template <typename Done>
void runUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_StudentThatStopsReading(benchmark::State& state)
{
    const bool relayedChat = state.range(0) == 1;
    double grewKb = 0, peakGrewKb = 0, dropped = 0;
    for (auto _ : state) {
        ServerView view;
        ChatServer server(view, QStringLiteral("Teacher"), loopbackOptions());
        server.pressServerButton();

        QTcpSocket stuck, talker;
        QByteArray heard;
        QObject::connect(&talker, &QTcpSocket::readyRead, [&] { heard += talker.readAll(); });
        stuck.connectToHost(QHostAddress::LocalHost, server.serverPort());
        stuck.waitForConnected(3000);
        stuck.write(nickMessage(u"Stuck"));
        runUntil([&] { return server.dispatcher().isJoined(0); });
        talker.connectToHost(QHostAddress::LocalHost, server.serverPort());
        talker.waitForConnected(3000);
        talker.write(nickMessage(u"Talker"));
        runUntil([&] { return server.dispatcher().isJoined(1); });
        stuck.setReadBufferSize(4096); // takes in nothing more

        const double rssBefore = statusKb("VmRSS:");
        const double peakBefore = statusKb("VmHWM:");
        QByteArray sent;
        if (relayedChat) {
            const QByteArray line = chatMessage(u"Talker", QString(32 * 1024, u'z'));
            for (int i = 0; i < 12 * 32; ++i) {
                talker.write(line);
                runUntil([&] { return talker.bytesToWrite() == 0; });
            }
        } else {
            QByteArray flood;
            while (flood.size() < 1024 * 1024)
                flood += build(MessageId::Relist);
            stuck.write(flood);
            runUntil([&] { return stuck.bytesToWrite() == 0; });
        }
        // Everything before this line has been handled once the talker
        // hears it back from the stuck student, or the stuck one was dropped.
        stuck.write(chatMessage(u"Stuck", u"done"));
        runUntil([&] { return heard.contains("Stuck :done") || !server.dispatcher().isJoined(0); });
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        grewKb = statusKb("VmRSS:") - rssBefore;
        peakGrewKb = statusKb("VmHWM:") - peakBefore;
        dropped = server.dispatcher().isJoined(0) ? 0 : 1;
        heard.clear();
    }
    state.counters["rss_grew_kib"] = grewKb;
    state.counters["peak_grew_kib"] = peakGrewKb;
    state.counters["dropped"] = dropped;
}

BENCHMARK(BM_StudentThatStopsReading)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A class of scripts, each on a plain socket, flooding drawing from one
// thread: each writes its cap as fast as its connection takes it and reads
// and drops what it is sent, until it has written the cap or the server has
// closed it.
class Flooders {
public:
    Flooders(quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = connectToLoopback(port);
            const QByteArray nick = nickMessage(QStringLiteral("F%1").arg(i));
            ::send(fd, nick.constData(), std::size_t(nick.size()), MSG_NOSIGNAL);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_fds.push_back(fd);
        }
        int n = 0;
        while (m_batch.size() < 64 * 1024) {
            m_batch += drawMessage(MessageId::Draw, n * 37 % 3511, n * 53 % 3036, n * 91 % 3511, n * 17 % 3036);
            ++n;
        }
    }
    ~Flooders()
    {
        stop();
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }

    void start(qint64 cap)
    {
        m_thread = std::thread([this, cap] {
            std::vector<qint64> written(m_fds.size(), 0);
            std::vector<bool> open(m_fds.size(), true);
            while (!m_stop) {
                std::vector<pollfd> polls;
                for (const int fd : m_fds)
                    polls.push_back({fd, POLLIN | POLLOUT, 0});
                if (::poll(polls.data(), polls.size(), 10) <= 0)
                    continue;
                for (std::size_t i = 0; i < polls.size(); ++i) {
                    if (!open[i])
                        continue;
                    char unread[16 * 1024];
                    if ((polls[i].revents & POLLIN) != 0
                        && ::recv(m_fds[i], unread, sizeof unread, MSG_DONTWAIT) == 0) {
                        open[i] = false;
                        ++closedByServer;
                        continue;
                    }
                    if ((polls[i].revents & POLLOUT) == 0 || written[i] >= cap)
                        continue;
                    const qint64 at = written[i] % m_batch.size();
                    const qint64 most = std::min<qint64>(m_batch.size() - at, cap - written[i]);
                    const ssize_t n =
                        ::send(m_fds[i], m_batch.constData() + at, std::size_t(most), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n > 0)
                        written[i] += n;
                    else if (n < 0 && errno != EAGAIN) {
                        open[i] = false;
                        ++closedByServer;
                    }
                }
                bool all = true;
                for (std::size_t i = 0; i < written.size(); ++i)
                    all = all && (!open[i] || written[i] >= cap);
                allWritten = all;
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Nothing written waits in the senders' buffers any more.
    bool allArrived() const
    {
        for (const int fd : m_fds) {
            int unsent = 0;
            if (fd >= 0 && ::ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent > 0)
                return false;
        }
        return true;
    }
    // Each hangs up as a program's exit does: what it was sent is read, and
    // the close is an ordinary one.
    void hangUp()
    {
        stop();
        for (int& fd : m_fds) {
            char unread[16 * 1024];
            while (::recv(fd, unread, sizeof unread, MSG_DONTWAIT) > 0) {}
            ::close(std::exchange(fd, -1));
        }
    }

    std::atomic<bool> allWritten = false;
    std::atomic<int> closedByServer = 0;

private:
    std::vector<int> m_fds;
    QByteArray m_batch;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
};

void BM_ClassOfFlooders(benchmark::State& state)
{
    const bool withoutEnd = state.range(0) == 1;
    for (auto _ : state) {
        ServerView view;
        ChatServer server(view, QStringLiteral("Teacher"), loopbackOptions());
        server.pressServerButton();
        // The flooders' thread posts nothing: the loop looks at it now and then.
        QTimer tick;
        tick.start(10);
        Flooders flooders(server.serverPort(), kPlaces);
        const auto joined = [&] {
            for (int k = 0; k < kPlaces; ++k)
                if (!server.dispatcher().isJoined(k))
                    return false;
            return true;
        };
        runUntil(joined);
        const double rssBefore = statusKb("VmRSS:");
        const double peakBefore = statusKb("VmHWM:");
        flooders.start(withoutEnd ? std::numeric_limits<qint64>::max() : kMaxUnreadBytes);
        QElapsedTimer clock;
        clock.start();
        if (withoutEnd) {
            runUntil([&] { return clock.elapsed() > 3000; });
            flooders.stop();
        } else {
            runUntil([&] { return flooders.allWritten && flooders.allArrived(); });
            // What arrived has been taken in.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        }
        state.counters["peak_grew_kib"] = statusKb("VmHWM:") - peakBefore;
        state.counters["closed"] = double(flooders.closedByServer.load());
        if (!withoutEnd) {
            state.counters["held_after_kib"] = statusKb("VmRSS:") - rssBefore;
            flooders.hangUp();
            clock.restart();
            runUntil([&] { return server.studentCount() == 0; });
            state.counters["gone_ms"] = double(clock.elapsed());
        }
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        state.counters["rss_grew_kib"] = statusKb("VmRSS:") - rssBefore;
    }
}

BENCHMARK(BM_ClassOfFlooders)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A class of scripts on plain sockets, from one thread: each sends its line
// and then list requests at a pace, reading and dropping what it is sent,
// until the server closes it.
class WaitingRequesters {
public:
    WaitingRequesters(quint16 port, int count, double requestsPerSecond) : m_rate(requestsPerSecond)
    {
        for (int i = 0; i < count; ++i) {
            const QString nick = QStringLiteral("W%1").arg(i);
            const int fd = connectToLoopback(port);
            const QByteArray first = nickMessage(nick);
            ::send(fd, first.constData(), std::size_t(first.size()), MSG_NOSIGNAL);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_fds.push_back(fd);
            m_lines.push_back(chatMessage(nick, QString(60 * 1000, u'w')));
        }
    }
    ~WaitingRequesters()
    {
        stop();
        for (const int fd : m_fds)
            ::close(fd);
    }

    void start()
    {
        m_thread = std::thread([this] {
            const QByteArray request = build(MessageId::Relist);
            const auto began = std::chrono::steady_clock::now();
            std::vector<qint64> lineSent(m_fds.size(), 0);
            std::vector<qint64> requestsSent(m_fds.size(), 0);
            std::vector<bool> open(m_fds.size(), true);
            QByteArray batch;
            while (!m_stop && closed < int(m_fds.size())) {
                std::vector<pollfd> polls;
                for (const int fd : m_fds)
                    polls.push_back({fd, POLLIN, 0});
                ::poll(polls.data(), polls.size(), 5);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                for (std::size_t i = 0; i < m_fds.size(); ++i) {
                    if (!open[i])
                        continue;
                    char unread[64 * 1024];
                    ssize_t got = 0;
                    while ((got = ::recv(m_fds[i], unread, sizeof unread, MSG_DONTWAIT)) > 0) {}
                    if (got == 0 || (got < 0 && errno != EAGAIN)) {
                        open[i] = false;
                        ++closed;
                        continue;
                    }
                    const QByteArray& line = m_lines[i];
                    if (lineSent[i] < line.size()) {
                        const ssize_t n = ::send(m_fds[i], line.constData() + lineSent[i],
                                                 std::size_t(line.size() - lineSent[i]), MSG_NOSIGNAL | MSG_DONTWAIT);
                        if (n > 0)
                            lineSent[i] += n;
                        continue;
                    }
                    const qint64 due = qint64(seconds * m_rate) - requestsSent[i];
                    if (due <= 0)
                        continue;
                    batch = request.repeated(int(std::min<qint64>(due, 4096)));
                    const ssize_t n =
                        ::send(m_fds[i], batch.constData(), std::size_t(batch.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                    // A request cut by a full buffer goes on with its rest
                    // next time; counted whole.
                    if (n > 0)
                        requestsSent[i] += (n + request.size() - 1) / request.size();
                    if (n > 0 && n % request.size() != 0)
                        ::send(m_fds[i], request.constData() + n % request.size(),
                               std::size_t(request.size() - n % request.size()), MSG_NOSIGNAL);
                }
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<int> closed = 0;

private:
    double m_rate;
    std::vector<int> m_fds;
    std::vector<QByteArray> m_lines;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
};

void BM_ClassOfWaitingRequests(benchmark::State& state)
{
    for (auto _ : state) {
        ServerView view;
        ChatServer server(view, QStringLiteral("Teacher"), loopbackOptions());
        server.pressServerButton();
        QTimer tick;
        tick.start(10);
        // Just under the reading budget: each request costs its 8 bytes and
        // what handing a message over costs.
        const double perSecond =
            0.95 * double(kReadBytesPerSecond) / double(build(MessageId::Relist).size() - 1 + kMessageReadCost);
        WaitingRequesters scripts(server.serverPort(), kPlaces, perSecond);
        runUntil([&] {
            for (int k = 0; k < kPlaces; ++k)
                if (!server.dispatcher().isJoined(k))
                    return false;
            return true;
        });
        const double rssBefore = statusKb("VmRSS:");
        const double peakBefore = statusKb("VmHWM:");
        QElapsedTimer clock;
        clock.start();
        scripts.start();
        runUntil([&] { return scripts.closed == kPlaces || clock.elapsed() > 150 * 1000; });
        state.counters["closed_s"] = double(clock.elapsed()) / 1000;
        scripts.stop();
        state.counters["peak_grew_kib"] = statusKb("VmHWM:") - peakBefore;
        state.counters["rss_before_kib"] = rssBefore;
        state.counters["bound_kib"] = double(kClassHeldBytes) / 1024;
        state.counters["closed"] = double(scripts.closed.load());
    }
}

BENCHMARK(BM_ClassOfWaitingRequests)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
