// What one address may hold of velmora-service, whatever its connections
// send or do not send: past its share one of its own gives way, never
// another address's, and past the most the service takes the address holding
// the most gives up one, so fewer addresses than fill the served connections
// never keep another from being served, nor a script a classmate behind the
// same router. Every case runs on loopback, the addresses of other machines
// being 127.0.0.2, .3 ...; the shares are scaled down from the shipped ones,
// keeping their proportions.
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <latch>
#include <thread>
#include <vector>

using namespace webservice;
using servicetest::CapturedLog;
using servicetest::Loopback;

namespace {

constexpr unsigned kShare = 4;

// The shipped limits, with an address's share scaled down to kShare and the
// connections closing, served and taken in proportion. A connection that has
// sent nothing may give way at once, and one closing has a second to send
// its request: what a connection may hold is tried here, and the shipped
// grace of a burst where it matters.
service::HttpLimits scaledLimits()
{
    const service::HttpLimits shipped;
    service::HttpLimits limits;
    limits.connectionsPerAddress = kShare;
    limits.closingPerAddress = kShare * shipped.closingPerAddress / shipped.connectionsPerAddress;
    limits.connections = kShare * shipped.connections / shipped.connectionsPerAddress;
    limits.connectionsAtMost = limits.connections * shipped.connectionsAtMost / shipped.connections;
    limits.silentAfter = std::chrono::milliseconds(0);
    limits.closingTime = std::chrono::seconds(1);
    return limits;
}

// The scaled limits with the shipped grace of a burst: a connection just
// made is not taken for a silent one, and one closing has the shipped time
// to send its request, as a slow link's upload needs; a 503 asks the client
// to wait a second.
service::HttpLimits scaledWithShippedGrace()
{
    service::HttpLimits limits = scaledLimits();
    limits.silentAfter = service::HttpLimits{}.silentAfter;
    limits.closingTime = service::HttpLimits{}.closingTime;
    limits.retryAfter = std::chrono::seconds(1);
    return limits;
}

// A script's flood: from each of `addresses` loopback addresses (127.0.0.2
// on) `perAddress` connections, each sending `opening` once open and
// `trickle` every half second. A connection the service closes is opened
// anew, at up to `perSecond` a second for each address, on a thread of its
// own, until it is paused or ends.
class Flood {
public:
    Flood(quint16 port, int addresses, int perAddress, QByteArray opening = {}, QByteArray trickle = {},
          int perSecond = 100)
        : m_port(port)
        , m_opening(std::move(opening))
        , m_trickle(std::move(trickle))
        , m_perRound(perSecond * kRound.count() / 1000.0)
        , m_sockets(size_t(addresses), std::vector<int>(size_t(perAddress), -1))
        , m_allowance(size_t(addresses), 0.0)
        , m_thread([this] { run(); })
    {
    }
    ~Flood()
    {
        m_stopping = true;
        m_thread.join();
        for (const std::vector<int>& address : m_sockets)
            for (const int fd : address)
                if (fd >= 0)
                    ::close(fd);
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Connections opened, the first ones and those opened anew.
    quint64 opened() const { return m_opened.load(); }
    // Opens nothing more, holding what is open.
    void pause() { m_paused = true; }

private:
    static constexpr std::chrono::milliseconds kRound{50};

    void run()
    {
        auto trickled = std::chrono::steady_clock::now();
        while (!m_stopping) {
            if (!m_paused)
                renew();
            if (!m_trickle.isEmpty() && std::chrono::steady_clock::now() - trickled > std::chrono::milliseconds(500)) {
                trickled = std::chrono::steady_clock::now();
                for (const std::vector<int>& address : m_sockets)
                    for (const int fd : address)
                        if (fd >= 0)
                            ::send(fd, m_trickle.constData(), size_t(m_trickle.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(kRound);
        }
    }
    void renew()
    {
        for (size_t a = 0; a < m_sockets.size(); ++a) {
            double& allowance = m_allowance[a];
            allowance = std::min(allowance + m_perRound, std::max(m_perRound, 1.0));
            for (int& fd : m_sockets[a]) {
                if (fd >= 0 && !servicetest::closedByPeer(fd, 0))
                    continue;
                if (allowance < 1)
                    break;
                allowance -= 1;
                if (fd >= 0)
                    ::close(fd);
                fd = servicetest::connectRaw(m_port, servicetest::loopback(2 + int(a)));
                if (fd < 0)
                    continue;
                ++m_opened;
                if (!m_opening.isEmpty())
                    ::send(fd, m_opening.constData(), size_t(m_opening.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
    }

    const quint16 m_port;
    const QByteArray m_opening;
    const QByteArray m_trickle;
    const double m_perRound;
    std::vector<std::vector<int>> m_sockets;
    std::vector<double> m_allowance;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_paused{false};
    std::atomic<quint64> m_opened{0};
    std::thread m_thread;
};

// Another script's flood: from each of `addresses` loopback addresses
// (127.0.0.2 on) `perSecond` new connections a second that send nothing, each
// held open for `held` whatever the service does with it, so that those the
// service tells to go stay closing for all their closing time. On a thread
// of its own, until it ends.
class HeldFlood {
public:
    HeldFlood(quint16 port, int addresses, int perSecond, std::chrono::milliseconds held)
        : m_port(port)
        , m_addresses(addresses)
        , m_perSecond(perSecond)
        , m_held(held)
        , m_thread([this] { run(); })
    {
    }
    ~HeldFlood()
    {
        m_stopping = true;
        m_thread.join();
        for (const auto& [fd, opened] : m_open)
            ::close(fd);
    }
    HeldFlood(const HeldFlood&) = delete;
    HeldFlood& operator=(const HeldFlood&) = delete;

    quint64 opened() const { return m_opened.load(); }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point began = Clock::now();
        while (!m_stopping) {
            const Clock::time_point now = Clock::now();
            const auto due = quint64(std::chrono::duration<double>(now - began).count() * m_perSecond);
            for (quint64 round = m_rounds; round < due; ++round)
                for (int a = 0; a < m_addresses; ++a)
                    if (const int fd = servicetest::connectRaw(m_port, servicetest::loopback(2 + a)); fd >= 0) {
                        m_open.emplace_back(fd, now);
                        ++m_opened;
                    }
            m_rounds = std::max(m_rounds, due);
            while (!m_open.empty() && now - m_open.front().second > m_held) {
                ::close(m_open.front().first);
                m_open.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const quint16 m_port;
    const int m_addresses;
    const int m_perSecond;
    const std::chrono::milliseconds m_held;
    quint64 m_rounds = 0;
    std::deque<std::pair<int, std::chrono::steady_clock::time_point>> m_open;
    std::atomic<bool> m_stopping{false};
    std::atomic<quint64> m_opened{0};
    std::thread m_thread;
};

const QByteArray kCount =
    servicetest::post(servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}),
                      "Connection: close\r\n");
const QByteArray kDownload =
    servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' "
                                                            "order by uploaded")}));

// A client as the program is one, from the loopback address `from`, on a
// connection of its own for each try: it sends its request (its header,
// then its body, in two writes, `paced` bytes a second if given), reads the
// answer whole and closes; after a 408 it asks again at once the first
// time, after a 503 once the Retry-After has passed. `connected` runs once
// its first connection is open, before anything is sent. What went wrong
// (a reset, a broken pipe, a close without an answer), or empty once the
// request was answered 200; `tries` counts its connections.
QString askAsTheProgramDoes(quint16 port, const QByteArray& request, const std::function<void()>& connected = {},
                            quint32 from = servicetest::kLoopback, int* tries = nullptr, qint64 paced = 0)
{
    const qsizetype headEnd = request.indexOf("\r\n\r\n") + 4;
    bool notRead = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (tries)
            *tries = attempt + 1;
        const int fd = servicetest::connectRaw(port, from);
        if (fd < 0)
            return QStringLiteral("no connection: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        if (attempt == 0 && connected)
            connected();
        timeval timeout{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // A slow link's pace: a tenth of a second's bytes at a time.
        const qsizetype piece = paced > 0 ? std::max<qsizetype>(1, paced / 10) : request.size();
        for (const QByteArray& part : {request.left(headEnd), request.mid(headEnd)})
            for (qsizetype at = 0; at < part.size(); at += piece) {
                const qsizetype n = std::min(piece, part.size() - at);
                if (::send(fd, part.constData() + at, size_t(n), MSG_NOSIGNAL) != n)
                    return QStringLiteral("sending: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
                if (paced > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        QByteArray answer;
        char buffer[4096];
        bool whole = false;
        while (!whole) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0)
                return QStringLiteral("reading: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (n == 0)
                return QStringLiteral("closed after %1 bytes of an answer").arg(answer.size());
            answer.append(buffer, n);
            servicetest::bodyOf(answer, &whole);
        }
        if (answer.startsWith("HTTP/1.1 200 "))
            return {};
        const bool busy = answer.startsWith("HTTP/1.1 503 ");
        if (!busy && !answer.startsWith("HTTP/1.1 408 "))
            return QString::fromLatin1(answer.left(answer.indexOf("\r\n")));
        // The client's own wait, as the service tells it.
        if (busy || std::exchange(notRead, true))
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return QStringLiteral("never answered");
}

} // namespace

class TestServiceAddressShare : public QObject {
    Q_OBJECT
private slots:
    // A script keeps connections open from one address, or from four, and
    // opens each anew as soon as the service closes it: six times an
    // address's share that send nothing or half a header, or each address's
    // whole share with bodies that trickle. Another address is answered at
    // its first try, every time, and once the script stops opening, each of
    // its addresses holds at most its share and one. On the shipped limits
    // an address's share is 64 connections, of 1,024 served.
    void floodsFromAFewAddressesLeaveAnotherServed_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("trickle");
        QTest::addColumn<QString>("logged");
        const QString gaveWay =
            QStringLiteral("connections closed before their request was whole, each for a newer one from its address");
        QTest::newRow("silent, one address") << 1 << 6 * int(kShare) << QByteArray() << QByteArray() << gaveWay;
        QTest::newRow("half a header, one address")
            << 1 << 6 * int(kShare) << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\nX-Slow: ") << QByteArray()
            << gaveWay;
        // Each body moves two bytes a second, far below the pace: it is
        // closed a window after its header, and opened anew.
        QTest::newRow("trickled bodies, four addresses")
            << 4 << int(kShare)
            << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\n"
                          "Content-Length: 262144\r\n\r\n<soap:Envelope")
            << QByteArray(" ") << QStringLiteral("whose request body moved less than 100 bytes in 1000 ms");
    }
    void floodsFromAFewAddressesLeaveAnotherServed()
    {
        QFETCH(int, addresses);
        QFETCH(int, perAddress);
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, trickle);
        QFETCH(QString, logged);
        const CapturedLog log;
        service::HttpLimits limits = scaledLimits();
        limits.headerTime = std::chrono::seconds(60); // only the share ends these
        limits.bodyWindow = std::chrono::milliseconds(1000);
        limits.bodyFloorBytesPerSecond = 100;
        Loopback loop(limits);
        QVERIFY(loop.ok());

        Flood flood(loop.port(), addresses, perAddress, opening, trickle);
        QTRY_VERIFY_WITH_TIMEOUT(flood.opened() >= unsigned(perAddress * addresses), 20000);
        for (int i = 0; i < 5; ++i) {
            const QByteArray answer = servicetest::exchange(loop.port(), kCount, 10, servicetest::loopback(9));
            QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(60).constData());
        }
        flood.pause();
        const unsigned bound = unsigned(addresses) * (kShare + 1);
        QTRY_VERIFY2_WITH_TIMEOUT(loop.server->openConnections() <= bound,
                                  qPrintable(QStringLiteral("%1 open").arg(loop.server->openConnections())), 10000);
        QTRY_VERIFY2(log.contains(logged), qPrintable(log.lines().mid(0, 10).join(QLatin1Char('\n'))));
    }

    // A connection kept open after its answer gives way when its address's
    // others are being served: the service says, in a "408", that it read no
    // request on it whole, so a request sent on it meanwhile never runs, and
    // the program asks again, and gets its answer.
    void aProgramWhoseKeptOpenConnectionGaveWayGetsItsAnswer()
    {
        service::HttpLimits limits = scaledLimits();
        limits.connectionsPerAddress = 3;
        Loopback loop(limits);
        QVERIFY(loop.ok());
        QVERIFY(servicetest::addAnimations(*loop.db, 4000, 1500)); // some 6 MB a download

        // The program, and a client that keeps its connection open too.
        SOAPSender program;
        const QueryAnswer first = RemoteQuery(program, loop.host(), Shape::AnimationTotal, {});
        QVERIFY2(first.ok, qPrintable(first.error));
        const int kept = servicetest::connectRaw(loop.port());
        QVERIFY(kept >= 0);
        const auto closeKept = qScopeGuard([kept] { ::close(kept); });
        const QByteArray ask = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}));
        QCOMPARE(::send(kept, ask.constData(), size_t(ask.size()), MSG_NOSIGNAL), ssize_t(ask.size()));
        QByteArray answer;
        char buffer[4096];
        bool whole = false;
        while (!whole) {
            const ssize_t n = ::recv(kept, buffer, sizeof buffer, 0);
            QVERIFY(n > 0);
            answer.append(buffer, n);
            servicetest::bodyOf(answer, &whole);
        }

        // Downloads from the same address that their clients do not take:
        // being served, they never give way; the two kept open do, the
        // program's first, the one kept open longest.
        std::vector<int> downloads;
        const auto closeDownloads = qScopeGuard([&downloads] {
            for (const int fd : downloads)
                ::close(fd);
        });
        for (quint64 d = 1; d <= 3; ++d) {
            downloads.push_back(servicetest::slowClient(loop.port(), servicetest::kLoopback, kDownload));
            QVERIFY(downloads.back() >= 0);
            QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(d));
        }
        QCOMPARE(loop.server->connectionsGivenWay(), quint64(2));

        // What the other client sends now meets the word that nothing of it
        // was read, and never runs.
        const QByteArray insert =
            servicetest::post(servicetest::envelope({QStringLiteral("insert into missingwords(word) values('late')")}));
        ::send(kept, insert.constData(), size_t(insert.size()), MSG_NOSIGNAL);
        QByteArray told;
        for (ssize_t n; (n = ::recv(kept, buffer, sizeof buffer, 0)) > 0;)
            told.append(buffer, n);
        QVERIFY2(told.startsWith("HTTP/1.1 408 Request Timeout\r\n"), told.constData());

        // Once a download ends, the program's next request is answered.
        ::close(downloads.back());
        downloads.pop_back();
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(2));
        const QueryAnswer second = RemoteQuery(program, loop.host(), Shape::MissingWords, {});
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(second.rows.rowCount(), 0);
    }

    // An IPv4 client of a listener on IPv6 comes as an IPv4-mapped address,
    // and counts as its IPv4 address: 127.0.0.2 and 127.0.0.3 are two
    // addresses, not one /64.
    void anIpv4ClientOfAnIpv6ListenerCountsAsItsAddress()
    {
        const CapturedLog log;
        service::HttpLimits limits = scaledLimits();
        limits.headerTime = std::chrono::seconds(60);
        Loopback loop(limits, service::GetDataService::kMaxAnswerBytes,
                      QHostAddress(QStringLiteral("::ffff:127.0.0.1")));
        QVERIFY(loop.ok());
        std::vector<int> silent;
        const auto closeSilent = qScopeGuard([&silent] {
            for (const int fd : silent)
                ::close(fd);
        });
        for (unsigned i = 0; i < kShare; ++i)
            silent.push_back(servicetest::connectRaw(loop.port(), servicetest::loopback(2)));
        QTRY_COMPARE(loop.server->openConnections(), kShare);
        const QByteArray answer = servicetest::exchange(loop.port(), kCount, 10, servicetest::loopback(3));
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(60).constData());
        QCOMPARE(loop.server->connectionsGivenWay(), quint64(0));

        silent.push_back(servicetest::connectRaw(loop.port(), servicetest::loopback(2)));
        QTRY_COMPARE(loop.server->connectionsGivenWay(), quint64(1));
        QTRY_VERIFY2(log.contains(QStringLiteral("for a newer one from its address, which had 4 open: 1, from "
                                                 "127.0.0.2;")),
                     qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // A class of 54 and its teacher behind one router, each with the
    // program's own client, which keeps its connection open between
    // requests: with the shipped limits every request is answered at the
    // first try, and no connection gives way.
    void aClassKeepingItsConnectionsOpenIsServedAtTheFirstTry()
    {
        constexpr int kPrograms = 55;
        constexpr int kRequests = 3;
        Loopback loop;
        QVERIFY(loop.ok());
        std::vector<QString> failures(kPrograms);
        servicetest::runClients(kPrograms, [&](int p) {
            SOAPSender sender;
            for (int r = 0; r < kRequests; ++r) {
                const QueryAnswer a = r == 1 ? RemoteQuery(sender, loop.host(), Shape::MissingWordInsert,
                                                           {QStringLiteral("word %1").arg(p)}, QueryRead::PostOnly)
                                             : RemoteQuery(sender, loop.host(), Shape::AnimationTotal, {});
                if (!a.ok || sender.attempts() != 1)
                    failures[size_t(p)] = a.ok ? QStringLiteral("asked %1 times").arg(sender.attempts()) : a.error;
            }
        });
        for (const QString& f : failures)
            QVERIFY2(f.isEmpty(), qPrintable(f));
        SOAPSender reader;
        QCOMPARE(RemoteQuery(reader, loop.host(), Shape::MissingWords, {}).rows.rowCount(), kPrograms);
        QCOMPARE(loop.server->connectionsGivenWay(), quint64(0));
        QCOMPARE(loop.server->requestsTurnedAway(), quint64(0));
    }

    // A class of 54 behind one router uploads stroke pages at once, each at
    // its share of the school's link, 9 KB/s: with the shipped limits every
    // page arrives whole and is stored, and no connection gives way.
    void aClassUploadingOverASlowLinkIsServed()
    {
        constexpr int kStudents = 54;
        constexpr qint64 kBytesPerSecond = 9000;
        Loopback loop;
        QVERIFY(loop.ok());
        QVERIFY(loop.db->handle().transaction());
        for (int i = 0; i < kStudents; ++i)
            QVERIFY(
                loop.db
                    ->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)"), {i + 1, 20000 + i})
                    .isActive());
        QVERIFY(loop.db->handle().commit());
        // As long a stroke list as a page may hold.
        const QString strokes = QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(10000);
        std::vector<QByteArray> uploads;
        std::vector<int> sockets;
        const auto closeSockets = qScopeGuard([&sockets] {
            for (const int fd : sockets)
                ::close(fd);
        });
        for (int i = 0; i < kStudents; ++i) {
            const std::optional<ServiceStatement> upload = serviceStatement(
                Shape::AnimationUpload,
                {QStringLiteral("2025-05-01"), QStringLiteral("student %1").arg(i),
                 QStringLiteral("2025-05-01 10:00:00"), strokes::AnimationPage::wrap(strokes), qint64(20000 + i)},
                nullptr);
            QVERIFY(upload);
            uploads.push_back(servicetest::post(servicetest::envelope({upload->text()}), "Connection: close\r\n"));
            sockets.push_back(servicetest::connectRaw(loop.port()));
            QVERIFY(sockets.back() >= 0);
        }
        QVERIFY(uploads.front().size() > 60'000);

        // Each sends what is due at its share by now, however late its turn.
        QElapsedTimer clock;
        clock.start();
        std::vector<qsizetype> sent(kStudents, 0);
        for (bool all = false; !all; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
            all = true;
            for (size_t i = 0; i < size_t(kStudents); ++i) {
                const qsizetype due = std::min<qsizetype>(uploads[i].size(), clock.elapsed() * kBytesPerSecond / 1000);
                all = all && sent[i] == uploads[i].size();
                if (due <= sent[i])
                    continue;
                const ssize_t n = ::send(sockets[i], uploads[i].constData() + sent[i], size_t(due - sent[i]),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                QVERIFY(n > 0 || errno == EAGAIN);
                sent[i] += std::max<ssize_t>(n, 0);
            }
        }
        for (const int fd : sockets) {
            QByteArray answer;
            char buffer[4096];
            timeval timeout{30, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, n);
            QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(200).constData());
        }
        QSqlQuery stored = loop.db->run(QStringLiteral("SELECT count(*) FROM chinese WHERE strokes = ?"),
                                        {strokes::AnimationPage::wrap(strokes)});
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), kStudents);
        QCOMPARE(loop.server->connectionsGivenWay(), quint64(0));
    }
    // A burst of clients from one address, past its share, each
    // asking for a few small things on a new connection each time, and
    // asking again after 408 or 503 as the program does: all of them open
    // their first connection before any of them sends, so that every
    // newcomer finds the others just connected. Every request is answered,
    // alone and beside a script flooding silent connections from the same
    // address (then, the clients released at once, each sends as soon as it
    // has connected, as the program does: one that has connected and waits
    // is a silent one like the flood's).
    void aBurstFromOneAddressIsAnsweredWhole_data()
    {
        QTest::addColumn<bool>("flooded");
        QTest::newRow("alone") << false;
        QTest::newRow("beside a silent flood from its address") << true;
    }
    void aBurstFromOneAddressIsAnsweredWhole()
    {
        QFETCH(bool, flooded);
        // Past the address's share, and within what it and the closing ones
        // hold (beside the flood, which holds some of these too), so that
        // none is cut for want of room while all of them wait to send.
        const int kClients = (flooded ? 3 : 4) * int(kShare);
        constexpr int kRequests = 3;
        Loopback loop(scaledWithShippedGrace());
        QVERIFY(loop.ok());
        std::optional<Flood> flood;
        if (flooded) {
            // 300 a second for a share of 64, scaled.
            flood.emplace(loop.port(), 1, 6 * int(kShare), QByteArray(), QByteArray(), 20);
            QTRY_VERIFY_WITH_TIMEOUT(flood->opened() >= 6 * kShare, 20000);
        }
        std::vector<QStringList> failures(kClients);
        std::latch allConnected(kClients);
        std::latch released(kClients);
        servicetest::runClients(kClients, [&](int c) {
            if (flooded)
                released.arrive_and_wait();
            for (int r = 0; r < kRequests; ++r) {
                const QString failed = askAsTheProgramDoes(
                    loop.port(), kCount,
                    [&, r] {
                        if (r == 0 && !flooded)
                            allConnected.arrive_and_wait();
                    },
                    servicetest::loopback(2));
                if (!failed.isEmpty())
                    failures[size_t(c)] << failed;
            }
        });
        QStringList all;
        for (const QStringList& f : failures)
            all << f;
        QVERIFY2(all.isEmpty(), qPrintable(QStringLiteral("%1 of %2 requests failed: %3")
                                               .arg(all.size())
                                               .arg(kClients * kRequests)
                                               .arg(all.mid(0, 5).join(QStringLiteral("; ")))));
    }

    // A script floods silent connections from a school's address, opening
    // each anew as soon as the service closes it, faster than one that has
    // sent nothing may give way to another newcomer that has sent nothing:
    // every place of the address is young. Classmates behind the same
    // router, one after another and then a class at once, are each served
    // at the first try.
    void aClassmateBesideASilentFloodFromHerAddressIsServedAtOnce()
    {
        constexpr int kOneAfterAnother = 5;
        constexpr int kClass = int(kShare) - 1; // 54 of 64, scaled
        service::HttpLimits limits = scaledLimits();
        limits.silentAfter = service::HttpLimits{}.silentAfter;
        Loopback loop(limits);
        QVERIFY(loop.ok());
        // 130 a second for a share of 64, scaled.
        Flood flood(loop.port(), 1, 6 * int(kShare), {}, {}, 10);
        QTRY_VERIFY_WITH_TIMEOUT(flood.opened() >= 10 * kShare, 20000);
        for (int i = 0; i < kOneAfterAnother; ++i) {
            int tries = 0;
            const QString failed = askAsTheProgramDoes(loop.port(), kCount, {}, servicetest::loopback(2), &tries);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            QVERIFY2(tries == 1, qPrintable(QStringLiteral("classmate %1 served at try %2").arg(i + 1).arg(tries)));
        }
        std::vector<int> tries(kClass, 0);
        std::vector<QString> failures(kClass);
        std::latch together(kClass);
        servicetest::runClients(kClass, [&](int c) {
            together.arrive_and_wait();
            failures[size_t(c)] =
                askAsTheProgramDoes(loop.port(), kCount, {}, servicetest::loopback(2), &tries[size_t(c)]);
        });
        for (int c = 0; c < kClass; ++c) {
            QVERIFY2(failures[size_t(c)].isEmpty(), qPrintable(failures[size_t(c)]));
            QVERIFY2(tries[size_t(c)] == 1,
                     qPrintable(QStringLiteral("of the class, one served at try %1").arg(tries[size_t(c)])));
        }
    }

    // Addresses past counting flood the service with connections that send
    // nothing and stay open after the service has told them to go, each
    // address holding its share and its closing ones, more than the service
    // takes in all. Another address is never closed unanswered: it is served
    // at its first try while the flooding addresses fill fewer than the
    // served connections (fewer than 16 at the shipped limits), and told to
    // come back (503) past them. Meanwhile a third address's burst, its slow
    // upload of a stroke page and its download are answered, none reset.
    void floodsPastTheMostConnectionsLeaveOthersAnswered_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<bool>("servedAtOnce");
        // Each holds 4 + 16: 260 of the 256 taken, 52 of the 64 served.
        QTest::newRow("13 addresses, past the most taken") << 13 << true;
        // 16 at their share fill the served ones.
        QTest::newRow("20 addresses, past the most served too") << 20 << false;
    }
    void floodsPastTheMostConnectionsLeaveOthersAnswered()
    {
        QFETCH(int, addresses);
        QFETCH(bool, servedAtOnce);
        // The flood and the service in one process hold some 1,000 files.
        rlimit files{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
        files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &files) == 0);
        Loopback loop(scaledWithShippedGrace());
        QVERIFY(loop.ok());
        QCOMPARE(loop.server->connectionsAtMost(), 256u);
        QVERIFY(servicetest::addAnimations(*loop.db, 2000, 1300)); // a download of some 3 MB
        QVERIFY(
            loop.db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer) VALUES (9999, 30000)")).isActive());
        const QString strokes = QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(6000);
        const std::optional<ServiceStatement> upload = serviceStatement(
            Shape::AnimationUpload,
            {QStringLiteral("2025-05-01"), QStringLiteral("student"), QStringLiteral("2025-05-01 10:00:00"),
             strokes::AnimationPage::wrap(strokes), qint64(30000)},
            nullptr);
        QVERIFY(upload);

        HeldFlood flood(loop.port(), addresses, 8, std::chrono::seconds(4));
        QTRY_VERIFY_WITH_TIMEOUT(loop.server->openConnections() >= loop.server->connectionsAtMost(), 20000);

        constexpr int kBurst = 2 * int(kShare);
        constexpr int kProbes = 10;
        std::vector<QStringList> failures(kBurst + 2);
        QByteArrayList probes;
        servicetest::runClients(
            servedAtOnce ? kBurst + 2 : 0,
            [&](int c) {
                const QByteArray request =
                    c < kBurst    ? kCount
                    : c == kBurst ? servicetest::post(servicetest::envelope({upload->text()}), "Connection: close\r\n")
                                  : kDownload;
                for (int r = 0; r < (c < kBurst ? 2 : 1); ++r)
                    if (const QString failed = askAsTheProgramDoes(loop.port(), request, {}, servicetest::kLoopback,
                                                                   nullptr, c == kBurst ? 9000 : 0);
                        !failed.isEmpty())
                        failures[size_t(c)] << failed;
            },
            [&] {
                for (int i = 0; i < kProbes; ++i) {
                    probes << servicetest::exchange(loop.port(), kCount, 10, servicetest::loopback(200));
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
            });
        for (const QByteArray& answer : probes) {
            const bool told = answer.startsWith("HTTP/1.1 503 ") && answer.contains("\r\nRetry-After: 1\r\n");
            QVERIFY2(answer.startsWith("HTTP/1.1 200 ") || (!servedAtOnce && told),
                     answer.isEmpty() ? "closed unanswered" : answer.left(60).constData());
        }
        for (const QStringList& f : failures)
            QVERIFY2(f.isEmpty(), qPrintable(f.join(QStringLiteral("; "))));
        if (servedAtOnce) {
            QSqlQuery stored = loop.db->run(QStringLiteral("SELECT count(*) FROM chinese WHERE strokes = ?"),
                                            {strokes::AnimationPage::wrap(strokes)});
            QVERIFY(stored.next());
            QCOMPARE(stored.value(0).toInt(), 1);
        }
    }

    // A connection gives way while its client is still sending its request:
    // the rest of the request is read and dropped, never run, and the client
    // reads its 408 and then the end, with no reset.
    void aConnectionThatGivesWayWhileItsClientSendsReadsIts408_data()
    {
        QTest::addColumn<qsizetype>("sentFirst"); // of the request, before the newcomer
        const QByteArray insert = servicetest::post(servicetest::envelope(
            {QStringLiteral("insert into missingwords(word) values('%1')").arg(QString(2000, QLatin1Char('x')))}));
        QTest::newRow("half its header") << qsizetype(40);
        QTest::newRow("part of its body") << insert.indexOf("\r\n\r\n") + 100;
    }
    void aConnectionThatGivesWayWhileItsClientSendsReadsIts408()
    {
        QFETCH(qsizetype, sentFirst);
        const QByteArray insert = servicetest::post(servicetest::envelope(
            {QStringLiteral("insert into missingwords(word) values('%1')").arg(QString(2000, QLatin1Char('x')))}));
        service::HttpLimits limits = scaledLimits();
        limits.connectionsPerAddress = 1;
        Loopback loop(limits);
        QVERIFY(loop.ok());
        const int sending = servicetest::connectRaw(loop.port());
        QVERIFY(sending >= 0);
        const auto closeSending = qScopeGuard([sending] { ::close(sending); });
        QCOMPARE(::send(sending, insert.constData(), size_t(sentFirst), MSG_NOSIGNAL), ssize_t(sentFirst));
        // A newcomer taken before the service has read what was sent finds a
        // request just come, and is told to come back; the next one finds
        // the request waiting for the rest, and makes it give way.
        std::vector<int> newcomers;
        const auto closeNewcomers = qScopeGuard([&newcomers] {
            for (const int fd : newcomers)
                ::close(fd);
        });
        while (loop.server->connectionsGivenWay() == 0 && newcomers.size() < 20) {
            newcomers.push_back(servicetest::connectRaw(loop.port()));
            QVERIFY(newcomers.back() >= 0);
            QTRY_VERIFY(loop.server->openConnections() + loop.server->connectionsGivenWay() >= 1 + newcomers.size());
        }
        QCOMPARE(loop.server->connectionsGivenWay(), quint64(1));

        // The rest, in pieces, as a slow link sends it.
        for (qsizetype at = sentFirst; at < insert.size(); at += 500) {
            const qsizetype n = std::min<qsizetype>(500, insert.size() - at);
            QVERIFY2(::send(sending, insert.constData() + at, size_t(n), MSG_NOSIGNAL) == n, std::strerror(errno));
        }
        QByteArray told;
        char buffer[4096];
        timeval timeout{10, 0};
        ::setsockopt(sending, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ssize_t n = 0;
        while ((n = ::recv(sending, buffer, sizeof buffer, 0)) > 0)
            told.append(buffer, n);
        QVERIFY2(n == 0, std::strerror(errno));
        QVERIFY2(told.startsWith("HTTP/1.1 408 Request Timeout\r\n"), told.constData());
        QSqlQuery stored = loop.db->run(QStringLiteral("SELECT count(*) FROM missingwords"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 0);
    }

    // Two classes of 54 behind one router, each student with the program's
    // own client, connect at the same moment: with the shipped limits every
    // one of them is served, those past the address's share after waiting
    // as the service tells them.
    void twoClassesBehindOneRouterAreServed()
    {
        constexpr int kPrograms = 2 * 54;
        Loopback loop;
        QVERIFY(loop.ok());
        std::vector<QString> failures(kPrograms);
        std::latch ready(kPrograms);
        servicetest::runClients(kPrograms, [&](int p) {
            SOAPSender sender;
            ready.arrive_and_wait();
            const QueryAnswer total = RemoteQuery(sender, loop.host(), Shape::AnimationTotal, {});
            const QueryAnswer insert = RemoteQuery(sender, loop.host(), Shape::MissingWordInsert,
                                                   {QStringLiteral("word %1").arg(p)}, QueryRead::PostOnly);
            if (!total.ok || !insert.ok)
                failures[size_t(p)] = total.ok ? insert.error : total.error;
        });
        for (const QString& f : failures)
            QVERIFY2(f.isEmpty(), qPrintable(f));
        SOAPSender reader;
        QCOMPARE(RemoteQuery(reader, loop.host(), Shape::MissingWords, {}).rows.rowCount(), kPrograms);
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceAddressShare>(argc, argv);
}
#include "address_share_test.moc"
