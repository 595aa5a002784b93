// What a hostile or broken client can make velmora-service hold: connections,
// time and memory. Every case runs on loopback against a service with small
// limits, so a bound that did not hold would show at once.
#include "ConnectionWatchdog.h"
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <netinet/tcp.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace webservice;
using servicetest::CapturedLog;
using servicetest::Loopback;

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when unreadable.
qint64 statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak of the resident memory afresh from what is resident now.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QueryAnswer ask(const QString& host, Shape shape, const QList<ServiceSql::Value>& values = {},
                QueryRead read = QueryRead::Rows)
{
    SOAPSender sender;
    return RemoteQuery(sender, host, shape, values, read);
}

std::unique_ptr<QTcpSocket> connectTo(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

// `count` connections, all connected; empty when one failed.
std::vector<std::unique_ptr<QTcpSocket>> connectMany(quint16 port, int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(connectTo(port));
        if (!sockets.back())
            return {};
    }
    return sockets;
}

// Lets the process open as many files as its hard limit allows; false when
// that is fewer than `needed`.
bool allowOpenFiles(rlim_t needed)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    files.rlim_cur = files.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= needed;
}

} // namespace

class TestServiceHttp : public QObject {
    Q_OBJECT
private slots:
    // Clients that hold a connection without finishing a request: each is
    // closed when its phase's time is up, however it spaces its bytes, or
    // when its body moves too little, and the others are served meanwhile.
    void slowClientsAreClosedAtTheDeadline_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("trickle"); // sent every 100 ms; empty: nothing more
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("logged"); // the warning of the close; empty: none
        const QByteArray question =
            servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")});
        QTest::newRow("silent") << QByteArray() << QByteArray() << false
                                << QStringLiteral(
                                       "whose request header was not whole within 2000 ms: 1, from 127.0.0.1;");
        // Closing a connection kept alive after its answer is routine.
        QTest::newRow("kept alive after an answer") << servicetest::post(question) << QByteArray() << true << QString();
        QTest::newRow("header trickled")
            << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\nX-Slow: ") << QByteArray("a") << false
            << QStringLiteral("whose request header was not whole within 2000 ms: 1, from 127.0.0.1;");
        QTest::newRow("body trickled") << QByteArray(
            "POST /chatt/proceed.asmx HTTP/1.1\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\n"
            "Content-Length: 100000\r\n\r\n<soap:Envelope")
                                       << QByteArray(" ") << false
                                       << QStringLiteral("whose request body moved less than 2048 bytes in 2000 ms: 1, "
                                                         "from 127.0.0.1;");
    }
    void slowClientsAreClosedAtTheDeadline()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, trickle);
        QFETCH(bool, answered);
        QFETCH(QString, logged);
        const CapturedLog log;
        service::HttpLimits limits;
        limits.connections = 3;
        limits.connectionsPerAddress = 3;
        limits.headerTime = std::chrono::milliseconds(2000);
        limits.bodyWindow = std::chrono::milliseconds(2000); // the trickle moves 20 bytes in it
        // Longer than the deadlines, which close these connections first.
        limits.idleTime = std::chrono::seconds(4);
        Loopback loop(limits);
        QVERIFY(loop.ok());

        // Two slow clients, and one free place left.
        const std::vector<std::unique_ptr<QTcpSocket>> slow = connectMany(loop.port(), 2);
        QVERIFY(!slow.empty());
        for (auto& s : slow)
            s->write(opening);
        QTimer dripping;
        connect(&dripping, &QTimer::timeout, this, [&] {
            for (auto& s : slow)
                if (s->state() == QAbstractSocket::ConnectedState)
                    s->write(trickle);
        });
        if (!trickle.isEmpty())
            dripping.start(100);

        const QueryAnswer other = ask(loop.host(), Shape::AnimationTotal);
        QVERIFY2(other.ok, qPrintable(other.error));
        for (auto& s : slow)
            QCOMPARE(s->state(), QAbstractSocket::ConnectedState);

        // Without the deadline the trickle would go on for ever.
        for (auto& s : slow) {
            if (s->state() != QAbstractSocket::UnconnectedState) {
                QSignalSpy closed(s.get(), &QTcpSocket::disconnected);
                QVERIFY(closed.wait(15000));
            }
            QCOMPARE(s->readAll().startsWith("HTTP/1.1 200 "), answered);
        }
        // Both are counted (and the library's own lines about them apart);
        // the first is written at once, the second with the count a minute
        // on.
        quint64 counted = 0;
        for (int k = 0; k < int(service::ClosingLog::Kind::LibraryAboutClient); ++k)
            counted += loop.server->closings().total(service::ClosingLog::Kind(k));
        QCOMPARE(counted, logged.isEmpty() ? 0u : 2u);
        const QStringList closes = log.lines().filter(QStringLiteral("connections closed"));
        if (logged.isEmpty())
            QVERIFY2(closes.isEmpty(), qPrintable(closes.join(QLatin1Char('\n'))));
        else
            QVERIFY2(closes.size() == 1 && closes.filter(logged).size() == 1,
                     qPrintable(closes.join(QLatin1Char('\n'))));
    }

    // A body has no time of its own, only a pace: one sent steadily above
    // it is served over as many windows as it takes, one below it is closed
    // at the end of its first window, and the log says why.
    void aBodyMustKeepMovingAtThePace_data()
    {
        QTest::addColumn<int>("bytesPerSecond");
        QTest::addColumn<bool>("answered");
        QTest::newRow("three times the floor") << 30'000 << true;
        QTest::newRow("half the floor") << 5'000 << false;
    }
    void aBodyMustKeepMovingAtThePace()
    {
        QFETCH(int, bytesPerSecond);
        QFETCH(bool, answered);
        const CapturedLog log;
        service::HttpLimits limits;
        limits.bodyWindow = std::chrono::milliseconds(2000);
        limits.bodyFloorBytesPerSecond = 10'000; // 120 KB: 12 s at the floor, 4 s at three times it
        Loopback loop(limits);
        QVERIFY(loop.ok());

        const QByteArray envelope =
            servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")});
        const QByteArray body = "<!--" + QByteArray(120'000 - envelope.size() - 7, 'x') + "-->" + envelope;
        const QByteArray request = servicetest::post(body);
        const std::vector<std::unique_ptr<QTcpSocket>> sockets = connectMany(loop.port(), 1);
        QVERIFY(!sockets.empty());
        QTcpSocket& socket = *sockets.front();
        // What is due by now goes, however late a turn of the timer comes.
        qsizetype sent = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer sending;
        connect(&sending, &QTimer::timeout, this, [&] {
            const qsizetype due = std::min<qsizetype>(request.size(), clock.elapsed() * bytesPerSecond / 1000);
            if (due > sent && socket.state() == QAbstractSocket::ConnectedState)
                sent += socket.write(request.mid(sent, due - sent));
        });
        sending.start(100);
        if (answered) {
            QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(socket.peek(64).contains("\r\n"), 5000);
            QVERIFY2(socket.peek(64).startsWith("HTTP/1.1 200 "), socket.peek(64).constData());
        } else {
            if (socket.state() != QAbstractSocket::UnconnectedState) {
                QSignalSpy closed(&socket, &QTcpSocket::disconnected);
                QVERIFY(closed.wait(30000));
            }
            QVERIFY(sent < request.size());
            QVERIFY2(log.contains(QStringLiteral("whose request body moved less than 20000 bytes in 2000 ms")),
                     qPrintable(log.lines().join('\n')));
        }
    }

    // An answer has a pace, not a deadline: its phase is started again for
    // as long as each window shows enough progress, and the connection is
    // closed, and said to be, at the first window that does not.
    void anAnswerIsClosedOnlyWhenItMovesTooLittle()
    {
        const CapturedLog log;
        int sockets[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        std::atomic<int> windows{0};
        service::ClosingLog closings{service::HttpLimits{}};
        {
            service::ConnectionWatchdog watchdog(closings);
            watchdog.watch(1, sockets[0], QStringLiteral("192.0.2.7"));
            watchdog.expect(1, {.name = "answer",
                                .time = std::chrono::milliseconds(20),
                                .renew = [&windows] { return ++windows < 10; },
                                .closing = service::ClosingLog::Kind::AnswerNotTaken});
            QVERIFY(servicetest::closedByPeer(sockets[1], 10000));
            QVERIFY(watchdog.closedAtDeadline(1));
            watchdog.forget(1);
        }
        QCOMPARE(windows.load(), 10);
        QCOMPARE(closings.total(service::ClosingLog::Kind::AnswerNotTaken), 1u);
        QVERIFY2(log.contains(QStringLiteral("took less than 122880 bytes of its answer in 120000 ms, or nothing of it "
                                             "for 60 s: 1, from 192.0.2.7;")),
                 qPrintable(log.lines().join('\n')));
        ::close(sockets[0]);
        ::close(sockets[1]);
    }

    // The watchdog sleeps until the soonest time it must look, and a phase
    // that needs it no sooner leaves it asleep; one that needs it sooner (a
    // shorter deadline, or a client's hang-up to see) wakes it, so it is
    // seen to in its own time, not the minute the phase before allowed.
    void aSoonerPhaseWakesTheWatchdog_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("a shorter deadline") << QStringLiteral("close");
        QTest::newRow("an action at a shorter deadline") << QStringLiteral("act");
        QTest::newRow("a hang-up to see") << QStringLiteral("gone");
    }
    void aSoonerPhaseWakesTheWatchdog()
    {
        QFETCH(QString, phase);
        const CapturedLog log;
        int sockets[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        const auto closeBoth = qScopeGuard([&] {
            for (int s : sockets)
                if (s >= 0)
                    ::close(s);
        });
        std::atomic<bool> ran{false};
        service::ClosingLog closings{service::HttpLimits{}};
        service::ConnectionWatchdog watchdog(closings);
        watchdog.watch(1, sockets[0], QStringLiteral("a client"));
        watchdog.expect(1, {.name = "request header", .time = std::chrono::minutes(1)});
        // Time for the watchdog to go to sleep until the minute is up.
        QTest::qWait(100);
        const std::chrono::milliseconds shortly{100};
        if (phase == QLatin1String("close")) {
            watchdog.expect(
                1, {.name = "request body", .time = shortly, .closing = service::ClosingLog::Kind::BodyPastPace});
            QVERIFY(servicetest::closedByPeer(sockets[1], 10000));
            QTRY_COMPARE(closings.total(service::ClosingLog::Kind::BodyPastPace), 1u);
        } else if (phase == QLatin1String("act")) {
            watchdog.expect(1, {.name = "wait for a worker", .time = shortly, .onDeadline = [&ran] { ran = true; }});
            QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 10000);
        } else {
            watchdog.expect(1, {.name = "answer", .time = std::chrono::minutes(1), .onGone = [&ran] { ran = true; }});
            ::close(std::exchange(sockets[1], -1));
            QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 10000);
        }
        watchdog.forget(1);
    }

    // A client that takes its answer slowly, but steadily, is served at its
    // own pace: the service does not let megabytes of the answer wait in the
    // system for it (after which it would write nothing for minutes, and
    // take the client for silent and too slow). Scaled down: the silence and
    // the pace's window are 2 s here (60 s and 120 s as shipped), and the
    // client reads 40 KB/s for three times that.
    void aSlowReaderIsWrittenToAtItsOwnPace()
    {
        const CapturedLog log;
        service::HttpLimits limits;
        limits.idleTime = std::chrono::seconds(2);
        limits.answerWindow = std::chrono::milliseconds(2000);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QVERIFY(servicetest::addAnimations(*loop.db, 4000, 1500)); // some 6 MB
        const QByteArray download = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}));
        const int fd = servicetest::slowClient(loop.port(), INADDR_LOOPBACK, download);
        QVERIFY(fd >= 0);
        const auto closeIt = qScopeGuard([fd] { ::close(fd); });
        QElapsedTimer clock;
        clock.start();
        qint64 taken = 0;
        char buffer[4000];
        while (clock.elapsed() < 6000) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            QVERIFY2(n != 0, qPrintable(log.lines().join(QLatin1Char('\n'))));
            taken += n > 0 ? n : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        QVERIFY(taken > 100 * 1024);
        QCOMPARE(loop.server->openConnections(), 1u);
        QVERIFY2(!log.contains(QStringLiteral("connections closed")), qPrintable(log.lines().join('\n')));
    }

    // A class of 54 behind one school router downloads every animation at
    // its share of the school's link, 9 KB/s each, and the service's pace
    // lets each download go on to its end. While a download waits for its
    // student it holds its connection, not a worker: with the shipped
    // limits the teacher behind the same router is served at the first
    // post, and so are the next schools, at once, never after a wait for a
    // worker. (A student here takes 9 KB/s; the service's pace would close
    // one that took less than 1 KiB/s over 120 s, long after this test.)
    void aClassOnASlowLinkLeavesRoomForOthers()
    {
        const CapturedLog log; // each download closed at the end is logged
        service::HttpLimits limits;
        // An answer that comes at all did not wait this out.
        limits.queueWait = std::chrono::minutes(10);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QCOMPARE(limits.answersAtOnce, 64);
        QCOMPARE(limits.answersPerAddress, 56);
        // Some 6 MB an answer: far more than the sockets' buffers and the
        // service's pieces hold, so each download waits for its student.
        QVERIFY(servicetest::addAnimations(*loop.db, 4000, 1500));
        const QByteArray download =
            servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' "
                                                                    "order by uploaded")}));
        std::vector<int> downloading;
        for (int student = 0; student < 54; ++student)
            downloading.push_back(servicetest::slowClient(loop.port(), servicetest::loopback(1), download));
        QVERIFY(std::ranges::all_of(downloading, [](int fd) { return fd >= 0; }));
        // Each student takes 900 bytes every 100 ms.
        std::atomic<bool> reading{true};
        std::atomic<qint64> taken{0};
        std::thread students([&] {
            char buffer[900];
            while (reading) {
                for (const int fd : downloading) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    taken += n > 0 ? n : 0;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const auto stop = qScopeGuard([&] {
            reading = false;
            students.join();
            for (const int fd : downloading)
                ::close(fd);
        });
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->requestsInProgress(), std::size_t(54), 20000);
        // Their first pieces are made (on a busy machine that takes a while),
        // and each download now waits for its student, holding no worker.
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->answersBeingMade(), std::size_t(0), 20000);

        // The teacher, behind the same router, asks with the program's own
        // client: answered on its first post.
        SOAPSender teacher;
        const QueryAnswer total = RemoteQuery(teacher, loop.host(), Shape::AnimationTotal, {});
        QVERIFY2(total.ok, qPrintable(total.error));
        QCOMPARE(teacher.attempts(), 1);

        // Another school's ten downloads, as many as there are workers left
        // once the class had all it may take ...
        std::vector<int> others;
        for (int i = 0; i < 10; ++i)
            others.push_back(servicetest::slowClient(loop.port(), servicetest::loopback(2), download));
        QVERIFY(std::ranges::all_of(others, [](int fd) { return fd >= 0; }));
        const auto closeOthers = qScopeGuard([&] {
            for (const int fd : others)
                ::close(fd);
        });
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->requestsInProgress(), std::size_t(64), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->answersBeingMade(), std::size_t(0), 20000);
        // ... and a third school still finds a worker at once.
        const QByteArray answer = servicetest::exchange(
            loop.port(),
            servicetest::post(
                servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}),
                "Connection: close\r\n"),
            60, servicetest::loopback(3));
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(60).constData());
        QVERIFY2(servicetest::bodyOf(answer).contains("4000"), answer.constData());
        QCOMPARE(loop.server->requestsQueued(), quint64(0));
        QCOMPARE(loop.server->requestsTurnedAway(), quint64(0));
        // The class was downloading all along, and still is.
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(64));
        QVERIFY(taken.load() > 0);
        for (const int fd : downloading)
            QVERIFY(!servicetest::closedByPeer(fd, 0));
    }

    // One address holds all it may: every connection it is allowed, some
    // with downloads its clients do not take, some with requests that hold
    // its share of the workers (inserts waiting for the database), and more
    // requests waiting behind them. A request from another address is still
    // answered at once: it finds a worker the first address may not take,
    // and never waits in the line behind that address's waiting requests.
    // Scaled down: four workers, three for one address, eight connections
    // an address, and a wait for a worker of ten minutes, so an answer that
    // comes at all came without waiting it out.
    void oneAddressNeverKeepsAnotherFromBeingServed()
    {
        service::HttpLimits limits;
        limits.answersAtOnce = 4;
        limits.answersPerAddress = 3;
        limits.connectionsPerAddress = 8;
        limits.queueWait = std::chrono::minutes(10);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QVERIFY(servicetest::addAnimations(*loop.db, 4000, 1500)); // some 6 MB an answer
        const QByteArray download =
            servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' "
                                                                    "order by uploaded")}));
        std::vector<int> first;
        const auto closeFirst = qScopeGuard([&] {
            for (const int fd : first)
                ::close(fd);
        });
        // Four downloads that their clients do not take ...
        for (int i = 0; i < 4; ++i)
            first.push_back(servicetest::slowClient(loop.port(), servicetest::loopback(1), download));
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->requestsInProgress(), std::size_t(4), 20000);
        // ... and four inserts that wait for the database, which this side
        // holds: three take the address's share of the workers, and the
        // fourth waits in its line.
        QVERIFY(loop.db->handle().transaction());
        const auto release = qScopeGuard([&] { loop.db->handle().commit(); });
        QVERIFY(loop.db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES ('held')")).isActive());
        for (int i = 0; i < 4; ++i) {
            const QByteArray insert = servicetest::post(
                servicetest::envelope({QStringLiteral("insert into missingwords(word) values('waiting %1')").arg(i)}));
            first.push_back(servicetest::connectRaw(loop.port(), servicetest::loopback(1)));
            QCOMPARE(::send(first.back(), insert.constData(), size_t(insert.size()), MSG_NOSIGNAL),
                     ssize_t(insert.size()));
        }
        QVERIFY(std::ranges::all_of(first, [](int fd) { return fd >= 0; }));
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->requestsInProgress(), std::size_t(8), 20000);
        QVERIFY(loop.server->requestsWaiting() >= 1);
        const quint64 queued = loop.server->requestsQueued();
        QVERIFY(queued >= 1);

        // Another school downloads every animation: served whole, while the
        // first address's downloads still wait for their clients.
        const QByteArray answer = servicetest::exchange(
            loop.port(),
            servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from chinese where "
                                                                    "uploaded >'' order by uploaded")}),
                              "Connection: close\r\n"),
            60, servicetest::loopback(2));
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(60).constData());
        bool whole = false;
        QCOMPARE(servicetest::bodyOf(answer, &whole).count("&lt;z:row "), 4000);
        QVERIFY(whole);
        QCOMPARE(loop.server->requestsQueued(), queued);
        QCOMPARE(loop.server->requestsTurnedAway(), quint64(0));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!servicetest::closedByPeer(first[size_t(i)], 0));
    }

    // Past the working total a connection is still taken, and its request
    // told at once to come back later; only past the hard bound is one closed
    // unanswered. Those within the total are served all along.
    void connectionsPastTheTotal()
    {
        service::HttpLimits limits;
        limits.connections = 2;
        limits.connectionsAtMost = 3;
        limits.retryAfter = std::chrono::seconds(3);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QCOMPARE(loop.server->connectionsAtMost(), 3u);
        const QByteArray read = servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}),
                                                  "Connection: close\r\n");

        const std::vector<std::unique_ptr<QTcpSocket>> held = connectMany(loop.port(), 2);
        QVERIFY(!held.empty());
        const std::unique_ptr<QTcpSocket> over = connectTo(loop.port());
        QVERIFY(over);
        QTRY_COMPARE(loop.server->openConnections(), 3u);
        const std::unique_ptr<QTcpSocket> past = connectTo(loop.port());
        QVERIFY(past);
        QSignalSpy pastClosed(past.get(), &QTcpSocket::disconnected);
        past->write(read);
        QVERIFY(pastClosed.wait(5000));
        QCOMPARE(past->readAll(), QByteArray());

        over->write(read);
        QSignalSpy overClosed(over.get(), &QTcpSocket::disconnected);
        QVERIFY(overClosed.wait(5000));
        const QByteArray busy = over->readAll();
        QVERIFY2(busy.startsWith("HTTP/1.1 503 ") && busy.toLower().contains("\r\nretry-after: 3\r\n"),
                 busy.constData());

        held.front()->write(read);
        QSignalSpy answered(held.front().get(), &QTcpSocket::disconnected);
        QVERIFY(answered.wait(5000));
        QVERIFY(held.front()->readAll().startsWith("HTTP/1.1 200 "));
    }

    // A class behind one router, or more requests than the service makes
    // answers for and queues: the one over the limit is told when to come
    // back, and is served when it does.
    void requestsOverALimitAreToldToComeBack_data()
    {
        QTest::addColumn<bool>("perAddress");
        QTest::addColumn<int>("inserts");   // held waiting for the database
        QTest::addColumn<int>("addresses"); // the inserts', one after another
        QTest::addColumn<int>("reader");    // the address of the read told to come back
        QTest::addColumn<int>("queueWaitMs");
        QTest::addColumn<bool>("waited"); // for a worker, before it was told to come back
        // Every connection its address may hold is being served: none of
        // them gives way, and the newcomer is told to come back.
        QTest::newRow("connections from one address") << true << 2 << 1 << 1 << 5000 << false;
        QTest::newRow("requests past the queue") << false << 2 << 1 << 1 << 5000 << false;
        // Room in the queue, but no worker free within the wait: told so at
        // the wait's end, never kept in silence.
        QTest::newRow("a wait for a worker past its bound") << false << 1 << 1 << 1 << 300 << true;
        // Each address holds only its share, but together they hold every
        // worker: the next address waits its turn, as long as the wait goes.
        QTest::newRow("every worker held by other addresses") << false << 2 << 2 << 3 << 300 << true;
    }
    void requestsOverALimitAreToldToComeBack()
    {
        QFETCH(bool, perAddress);
        QFETCH(int, inserts);
        QFETCH(int, addresses);
        QFETCH(int, reader);
        QFETCH(int, queueWaitMs);
        QFETCH(bool, waited);
        service::HttpLimits limits;
        limits.connectionsPerAddress = perAddress ? 2 : 64;
        // With its share of connections in the way, workers are to spare.
        limits.answersAtOnce = perAddress ? 4 : addresses;
        limits.answersPerAddress = perAddress ? 4 : 1;
        limits.queuedRequests = 1;
        limits.queueWait = std::chrono::milliseconds(queueWaitMs);
        limits.retryAfter = std::chrono::seconds(7);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        const QByteArray read = servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}),
                                                  "Connection: close\r\n");

        // Inserts wait for the database, which this side holds: they are
        // being answered, or wait in the queue.
        std::vector<int> held;
        QVERIFY(loop.db->handle().transaction());
        QVERIFY(loop.db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES ('held')")).isActive());
        for (int i = 0; i < inserts; ++i) {
            const QByteArray insert = servicetest::post(
                servicetest::envelope({QStringLiteral("insert into missingwords(word) values('queued %1')").arg(i)}),
                "Connection: close\r\n");
            held.push_back(servicetest::connectRaw(loop.port(), servicetest::loopback(1 + i % addresses)));
            QVERIFY(held.back() >= 0);
            QCOMPARE(::send(held.back(), insert.constData(), size_t(insert.size()), MSG_NOSIGNAL),
                     ssize_t(insert.size()));
        }
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(inserts));

        const quint64 queued = loop.server->requestsQueued();
        const QByteArray busy = servicetest::exchange(loop.port(), read, 10, servicetest::loopback(reader));
        QVERIFY2(busy.startsWith("HTTP/1.1 503 Service Unavailable\r\n"), busy.left(60).constData());
        QVERIFY2(busy.toLower().contains("\r\nretry-after: 7\r\n"), busy.constData());
        QCOMPARE(loop.server->requestsQueued(), queued + (waited ? 1 : 0));
        // The inserts still wait for the database.
        QCOMPARE(loop.server->requestsInProgress(), std::size_t(inserts));
        QCOMPARE(loop.server->connectionsGivenWay(), quint64(0));

        QVERIFY(loop.db->handle().commit());
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(0));
        // Asked again, as told, once the service has room: answered.
        QByteArray again;
        QTRY_VERIFY2((again = servicetest::exchange(loop.port(), read, 10, servicetest::loopback(reader)))
                         .startsWith("HTTP/1.1 200 "),
                     again.left(60).constData());
        QCOMPARE(again.count("word=&quot;queued "), inserts);
        for (const int fd : held)
            ::close(fd);
    }

    // A class whose students last downloaded at different times opens
    // "Download stroke order animations" together, with the program's own
    // client, while another school's requests hold every worker: no two
    // answers are alike, more ask than are answered at once, and every
    // student gets every animation, the oldest first.
    void differentDownloadsAtOnceAreAllAnswered()
    {
        service::HttpLimits limits;
        limits.answersAtOnce = 3;
        limits.queuedRequests = 2;
        limits.retryAfter = std::chrono::seconds(1);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        constexpr int kAnimations = 2000; // some 3 MB an answer: many pieces
        QVERIFY(servicetest::addAnimations(*loop.db, kAnimations, 1300));
        // The other school's inserts wait for the database, which this side
        // holds until the class has been told to come back.
        QVERIFY(loop.db->handle().transaction());
        QVERIFY(loop.db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES ('held')")).isActive());
        std::vector<int> holding;
        const auto closeHolding = qScopeGuard([&] {
            for (const int fd : holding)
                ::close(fd);
        });
        for (int i = 0; i < limits.answersAtOnce; ++i) {
            const QByteArray insert = servicetest::post(
                servicetest::envelope({QStringLiteral("insert into missingwords(word) values('other %1')").arg(i)}));
            holding.push_back(servicetest::connectRaw(loop.port(), servicetest::loopback(2)));
            QCOMPARE(::send(holding.back(), insert.constData(), size_t(insert.size()), MSG_NOSIGNAL),
                     ssize_t(insert.size()));
        }
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(limits.answersAtOnce));

        constexpr int kStudents = 12;
        std::vector<QueryAnswer> answers(kStudents);
        servicetest::runClients(
            kStudents,
            [&](int student) {
                SOAPSender sender;
                sender.setMaxRetryWaitMs(500);
                const QString lastDownload =
                    QStringLiteral("2025-04-30 09:00:%1").arg(student, 2, 10, QLatin1Char('0'));
                answers[size_t(student)] = RemoteQuery(sender, loop.host(), Shape::NewAnimations, {lastDownload});
            },
            [&] {
                // Two wait for a worker, the others are told to come back.
                QTRY_VERIFY(loop.server->requestsTurnedAway() > 0);
                loop.db->handle().commit();
            });
        for (const QueryAnswer& a : answers) {
            QVERIFY2(a.ok, qPrintable(a.error));
            QCOMPARE(a.rows.rowCount(), kAnimations);
            QCOMPARE(a.rows.text(0, u"nummer"), QStringLiteral("20000"));
            QCOMPARE(a.rows.text(0, u"uploaded"), QStringLiteral("2025-05-01 10:00:00"));
            QCOMPARE(a.rows.text(kAnimations - 1, u"strokes"), QStringLiteral("'x1'y1'").repeated(1300 / 7));
        }
        // Those told to come back were answered.
        QVERIFY(loop.server->requestsTurnedAway() > 0);
    }

    // A student who closes the window while the first pieces of the
    // download arrive: the reading of the rows stops there, far from the
    // end, the log says that the client hung up, and the next student's
    // download is made whole.
    void aClientThatHangsUpMidAnswerStopsItsWork()
    {
        const CapturedLog log;
        Loopback loop;
        QVERIFY(loop.ok());
        constexpr int kAnimations = 20000; // an answer of some 30 MB
        QVERIFY(servicetest::addAnimations(*loop.db, kAnimations, 1300));
        const QByteArray download = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}));

        const int fd = servicetest::connectRaw(loop.port());
        QVERIFY(fd >= 0);
        QCOMPARE(::send(fd, download.constData(), size_t(download.size()), MSG_NOSIGNAL), ssize_t(download.size()));
        QByteArray first;
        char buffer[16384];
        while (first.size() < 200 * 1024) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            QVERIFY(n > 0);
            first.append(buffer, n);
        }
        QVERIFY(first.startsWith("HTTP/1.1 200 "));
        ::close(fd);

        QTRY_COMPARE_WITH_TIMEOUT(loop.server->requestsDropped(), quint64(1), 20000);
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(0));
        const quint64 read = loop.service->rowsRead();
        QVERIFY2(read < kAnimations / 4, qPrintable(QStringLiteral("%1 of %2 rows read").arg(read).arg(kAnimations)));
        QTRY_VERIFY2(log.contains(QStringLiteral("clients that hung up before their answer was complete: 1, from "
                                                 "127.0.0.1;")),
                     qPrintable(log.lines().join('\n')));
        QVERIFY2(!log.contains(QStringLiteral("internal error")), qPrintable(log.lines().join('\n')));

        SOAPSender sender;
        const QueryAnswer next = RemoteQuery(sender, loop.host(), Shape::NewAnimations, {QString()});
        QVERIFY2(next.ok, qPrintable(next.error));
        QCOMPARE(next.rows.rowCount(), kAnimations);
    }

    // A client that hangs up while its request waits for a worker: the
    // request leaves the queue unanswered and its statement never runs.
    void aClientThatHangsUpWhileQueuedIsNeverAnswered()
    {
        const CapturedLog log;
        service::HttpLimits limits;
        limits.answersAtOnce = 1;
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QVERIFY(servicetest::addAnimations(*loop.db, 10, 100));
        // An insert holds the one worker while this side holds the database.
        QVERIFY(loop.db->handle().transaction());
        QVERIFY(loop.db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES ('held')")).isActive());
        const QByteArray insert =
            servicetest::post(servicetest::envelope({QStringLiteral("insert into missingwords(word) values('w')")}));
        const int holding = servicetest::connectRaw(loop.port());
        QCOMPARE(::send(holding, insert.constData(), size_t(insert.size()), MSG_NOSIGNAL), ssize_t(insert.size()));
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(1));

        const QByteArray read = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}));
        const int leaving = servicetest::connectRaw(loop.port());
        QCOMPARE(::send(leaving, read.constData(), size_t(read.size()), MSG_NOSIGNAL), ssize_t(read.size()));
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(2));
        ::close(leaving);
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(1));
        QTRY_VERIFY2(log.contains(QStringLiteral("clients that hung up before their answer was complete: 1, from "
                                                 "127.0.0.1;")),
                     qPrintable(log.lines().join('\n')));
        QVERIFY2(!log.contains(QStringLiteral("internal error")), qPrintable(log.lines().join('\n')));

        QVERIFY(loop.db->handle().commit());
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(0));
        QCOMPARE(loop.service->rowsRead(), quint64(0));
        ::close(holding);
    }

    // A client that pipelines requests for a large answer and never reads:
    // the service answers one request at a time and reads the next only once
    // the answer is out, so it holds one answer for it, not the pipeline's.
    void aClientThatNeverReadsHoldsOneAnswer()
    {
        service::HttpLimits limits;
        limits.headerTime = std::chrono::milliseconds(2000);
        limits.answerWindow = std::chrono::milliseconds(2000);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        const QString word = QStringLiteral("x").repeated(200 * 1024);
        const QueryAnswer inserted = ask(loop.host(), Shape::MissingWordInsert, {word}, QueryRead::PostOnly);
        QVERIFY2(inserted.ok, qPrintable(inserted.error));

        QVERIFY(resetPeakMemory());
        const qint64 before = statusKiB("VmRSS");
        QVERIFY(before > 0);

        // A socket of its own, so this side reads nothing either.
        const int greedy = servicetest::connectRaw(loop.port());
        QVERIFY(greedy >= 0);
        const QByteArray request =
            servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}));
        for (int i = 0; i < 200; ++i)
            QCOMPARE(::send(greedy, request.constData(), size_t(request.size()), MSG_NOSIGNAL),
                     ssize_t(request.size()));

        const QueryAnswer other = ask(loop.host(), Shape::AnimationTotal);
        QVERIFY2(other.ok, qPrintable(other.error));
        QVERIFY(!servicetest::closedByPeer(greedy, 0));
        QVERIFY(servicetest::closedByPeer(greedy, 15000));
        ::close(greedy);
        // Two hundred answers of 200 KiB would be some 40 MB; one
        // connection holds one body and one answer at a time (8 MiB of room
        // for the allocator and the answer being made).
        const qint64 grownKiB = statusKiB("VmHWM") - before;
        const qint64 boundKiB = (limits.bodyBytes + 8 * 1024 * 1024) / 1024;
        QVERIFY2(grownKiB < boundKiB,
                 qPrintable(QStringLiteral("grew %1 KiB, bound %2 KiB").arg(grownKiB).arg(boundKiB)));
    }

    void bodyLimit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("at the limit") << 4096 << QByteArray("HTTP/1.1 500 "); // read, and not a SOAP envelope
        QTest::newRow("one byte over") << 4097 << QByteArray("HTTP/1.1 413 ");
    }
    void bodyLimit()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, statusLine);
        service::HttpLimits limits;
        limits.bodyBytes = 4096;
        Loopback loop(limits);
        QVERIFY(loop.ok());
        const QByteArray answer =
            servicetest::exchange(loop.port(), servicetest::post(QByteArray(length, 'a'), "Connection: close\r\n"));
        QVERIFY2(answer.startsWith(statusLine), answer.left(40).constData());
    }

    // The answer's size counts its text as sent: a value of quotes is
    // escaped twice over and takes ten times its length.
    void answerLimit_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("sent");
        QTest::newRow("small") << QStringLiteral("apple") << 3 << true;
        QTest::newRow("many rows") << QStringLiteral("apple") << 200 << false;
        QTest::newRow("one long value") << QStringLiteral("a").repeated(5000) << 1 << false;
        QTest::newRow("quotes") << QStringLiteral("\"").repeated(500) << 1 << false;
    }
    void answerLimit()
    {
        QFETCH(QString, word);
        QFETCH(int, copies);
        QFETCH(bool, sent);
        Loopback loop({}, 4096);
        QVERIFY(loop.ok());
        for (int i = 0; i < copies; ++i) {
            // A word already waiting is not stored again, so each copy differs.
            const QString copy = i == 0 ? word : word + QString::number(i);
            QVERIFY(ask(loop.host(), Shape::MissingWordInsert, {copy}, QueryRead::PostOnly).ok);
        }
        const QueryAnswer a = ask(loop.host(), Shape::MissingWords);
        QCOMPARE(a.ok, sent);
        if (sent)
            QCOMPARE(a.rows.rowCount(), copies);
        else
            QVERIFY2(a.error.contains(QLatin1String("larger than the 4096 bytes")), qPrintable(a.error));
        // What could not be sent is still there.
        QCOMPARE(ask(loop.host(), Shape::AnimationTotal).ok, true);
    }

    // An answer that outgrows the limit after its first pieces have left
    // can only be cut short: its client says so, and so does the log.
    void anAnswerOverTheLimitAfterItsFirstPiecesIsCutShort()
    {
        const CapturedLog log;
        Loopback loop({}, 300 * 1024);
        QVERIFY(loop.ok());
        QVERIFY(servicetest::addAnimations(*loop.db, 1000, 1000)); // some 1.3 MB
        SOAPSender sender;
        const QueryAnswer a = RemoteQuery(sender, loop.host(), Shape::NewAnimations, {QString()});
        QVERIFY(!a.ok);
        QVERIFY2(a.error.startsWith(QLatin1String("The web service's answer was cut off")), qPrintable(a.error));
        QVERIFY2(log.contains(QStringLiteral("answers cut short at the most this service sends in one answer: 1, from "
                                             "127.0.0.1")),
                 qPrintable(log.lines().join('\n')));
        QVERIFY2(!log.contains(QStringLiteral("hung up")), qPrintable(log.lines().join('\n')));
        QVERIFY(ask(loop.host(), Shape::AnimationTotal).ok);
    }

    // Clients on many connections at once, each on its own thread in the
    // service: every insert is stored, none fails on a busy database.
    void manyClientsWriteAtOnce()
    {
        Loopback loop;
        QVERIFY(loop.ok());
        constexpr int kClients = 8;
        constexpr int kWords = 25;
        std::vector<int> answered(kClients, 0);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                for (int w = 0; w < kWords; ++w) {
                    const QString statement =
                        QStringLiteral("insert into missingwords(word) values('c%1w%2')").arg(c).arg(w);
                    const QByteArray answer = servicetest::exchange(
                        loop.port(), servicetest::post(servicetest::envelope({statement}), "Connection: close\r\n"));
                    answered[std::size_t(c)] += answer.startsWith("HTTP/1.1 200 ") ? 1 : 0;
                }
            });
        for (std::thread& t : clients)
            t.join();
        for (int c = 0; c < kClients; ++c)
            QCOMPARE(answered[std::size_t(c)], kWords);
        const QueryAnswer all = ask(loop.host(), Shape::MissingWords);
        QVERIFY2(all.ok, qPrintable(all.error));
        QSet<QString> words;
        for (qsizetype r = 0; r < all.rows.rowCount(); ++r)
            words.insert(all.rows.text(r, 1));
        QCOMPARE(words.size(), kClients * kWords);
    }

    // Five hundred programs ask at once while every served connection is
    // taken: each is told to come back, comes back once there is room, and
    // every request is answered.
    void fiveHundredClientsPastTheTotalAreAllAnswered()
    {
        // Both ends of every connection, and each client's threads, live here.
        if (!allowOpenFiles(4096))
            QSKIP("needs a limit of 4096 open files (ulimit -Hn)");
        service::HttpLimits limits;
        limits.connections = 256;
        limits.connectionsAtMost = 1024;
        limits.connectionsPerAddress = 2000; // as five hundred machines would come
        limits.retryAfter = std::chrono::seconds(1);
        limits.headerTime = std::chrono::seconds(60); // the connections taken here send nothing
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QCOMPARE(loop.server->connections(), 256u);
        QVERIFY(loop.server->connectionsAtMost() >= 256u + 500u);
        QVERIFY(ask(loop.host(), Shape::MissingWordInsert, {QStringLiteral("apple")}, QueryRead::PostOnly).ok);
        std::vector<int> taking;
        for (unsigned i = 0; i < loop.server->connections(); ++i)
            taking.push_back(servicetest::connectRaw(loop.port()));
        QTRY_COMPARE(loop.server->openConnections(), loop.server->connections());

        constexpr int kClients = 500;
        std::vector<QString> failures(kClients);
        std::vector<std::unique_ptr<QThread>> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back(QThread::create([&, c] {
                for (int i = 0; i < 2; ++i) {
                    SOAPSender sender;
                    const QueryAnswer a = i == 0 ? RemoteQuery(sender, loop.host(), Shape::MissingWords, {})
                                                 : RemoteQuery(sender, loop.host(), Shape::MissingWordInsert,
                                                               {QStringLiteral("word %1").arg(c)}, QueryRead::PostOnly);
                    if (!a.ok || (i == 0 && a.rows.text(0, 1) != QLatin1String("apple")))
                        failures[size_t(c)] = a.error.isEmpty() ? QStringLiteral("a wrong answer") : a.error;
                }
            }));
            clients.back()->start();
        }
        QTRY_VERIFY_WITH_TIMEOUT(loop.server->requestsTurnedAway() >= 100, 60000);
        for (const int fd : taking)
            ::close(fd);
        for (const std::unique_ptr<QThread>& t : clients)
            t->wait();

        QStringList failed;
        for (const QString& f : failures)
            if (!f.isEmpty())
                failed << f;
        QVERIFY2(failed.isEmpty(),
                 qPrintable(QStringLiteral("%1 failed, first: %2").arg(failed.size()).arg(failed.value(0))));
        QCOMPARE(ask(loop.host(), Shape::MissingWords).rows.rowCount(), kClients + 1);
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceHttp>(argc, argv);
}
#include "http_test.moc"
