// Floods of each closing and refusal a client can cause, answers cut at the
// service's bound among them, leave velmora-service's log a line at once and
// a line with the count a minute on, never a line each; the service's own
// errors, written at once, are paced the same way while they last. The
// limits are scaled down so that each flood is quick.
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

using servicetest::CapturedLog;
using servicetest::Loopback;

namespace {

const QByteArray kHalfHeader = "POST /chatt/proceed.asmx HTTP/1.1\r\nX-Slow: ";
const QByteArray kTrickledBody = "POST /chatt/proceed.asmx HTTP/1.1\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\n"
                                 "Content-Length: 100000\r\n\r\n<soap:Envelope";
const QByteArray kHugeHeader = "POST /chatt/proceed.asmx HTTP/1.1\r\nX-Large: " + QByteArray(40000, 'a') + "\r\n\r\n";
const QByteArray kDownload = servicetest::post(
    servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}));
const QByteArray kCount =
    servicetest::post(servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}),
                      "Connection: close\r\n");

constexpr int kFlood = 20;

// Opens a connection from loopback address `from` and sends `opening`.
int open(quint16 port, int from, const QByteArray& opening = {})
{
    const int fd = servicetest::connectRaw(port, servicetest::loopback(from));
    if (fd >= 0 && !opening.isEmpty())
        ::send(fd, opening.constData(), size_t(opening.size()), MSG_NOSIGNAL);
    return fd;
}

struct Sockets {
    std::vector<int> fds;
    ~Sockets()
    {
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
};

} // namespace

class TestServiceClosingFlood : public QObject {
    Q_OBJECT
private slots:
    void aFloodOfEachKindIsCountedNotWrittenLineByLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what"); // the start of its line
        QTest::newRow("gave way") << QStringLiteral("gave way")
                                  << QStringLiteral("connections closed before their request was whole");
        QTest::newRow("header past its time")
            << QStringLiteral("header") << QStringLiteral("connections closed whose request header was not whole");
        QTest::newRow("body past its pace")
            << QStringLiteral("body") << QStringLiteral("connections closed whose request body moved less");
        QTest::newRow("client gone before its answer was whole")
            << QStringLiteral("gone") << QStringLiteral("clients that hung up before their answer was complete");
        QTest::newRow("answer not taken")
            << QStringLiteral("not taken") << QStringLiteral("connections closed whose client took less");
        QTest::newRow("cut while closing")
            << QStringLiteral("cut") << QStringLiteral("connections closed at once, unread, each as its address had");
        QTest::newRow("refused at the hard bound")
            << QStringLiteral("refused") << QStringLiteral("connections closed at once, unanswered");
        QTest::newRow("cut for a newcomer at the hard bound")
            << QStringLiteral("room")
            << QStringLiteral("connections closed at once, closing or silent, each for a newcomer");
        QTest::newRow("the library's lines about clients")
            << QStringLiteral("library") << QStringLiteral("lines of libmicrohttpd about its clients");
        QTest::newRow("answers cut short past the most the service sends")
            << QStringLiteral("past bound") << QStringLiteral("answers cut short at the most this service sends");
        // The service's own error, while it lasts: its first at once.
        QTest::newRow("readings that fail once begun")
            << QStringLiteral("fails midway") << QStringLiteral("a reading failed after it began");
    }
    void aFloodOfEachKindIsCountedNotWrittenLineByLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        const CapturedLog log;
        service::HttpLimits limits;
        limits.connectionsPerAddress = 4;
        // A silent one gives way at once, and one closing goes within a second.
        limits.silentAfter = std::chrono::milliseconds(0);
        limits.closingTime = std::chrono::seconds(1);
        limits.closingPerAddress = kind == QLatin1String("cut") ? 4 : 64;
        limits.headerTime = std::chrono::seconds(60); // only the flood's own rule ends these
        if (kind == QLatin1String("header"))
            limits.headerTime = std::chrono::milliseconds(300);
        limits.bodyWindow = std::chrono::milliseconds(300);
        // Readings that wait for their clients are left to wait.
        limits.answerWindow = std::chrono::milliseconds(kind == QLatin1String("fails midway") ? 60'000 : 300);
        if (kind == QLatin1String("refused") || kind == QLatin1String("room")) {
            limits.connections = 8;
            limits.connectionsAtMost = 8;
        }
        // Those that fill the service are just connected, and none may go.
        if (kind == QLatin1String("refused"))
            limits.silentAfter = std::chrono::seconds(60);
        // Downloads are cut at a quarter of a MiB.
        std::optional<Loopback> loop(std::in_place, limits,
                                     kind == QLatin1String("past bound") ? 256 * 1024
                                                                         : service::GetDataService::kMaxAnswerBytes);
        QVERIFY(loop->ok());
        const quint16 port = loop->port();
        const bool reads = kind == QLatin1String("gone") || kind == QLatin1String("not taken")
                           || kind == QLatin1String("past bound") || kind == QLatin1String("fails midway");
        if (reads) {
            QVERIFY(servicetest::addAnimations(*loop->db, 2000, 1300)); // some 3 MB
            // All in the database's file, none in its write-ahead log.
            QVERIFY(loop->db->run(QStringLiteral("PRAGMA wal_checkpoint")).isActive());
        }

        Sockets held;
        if (kind == QLatin1String("gave way")) {
            // Each newcomer past the share makes one of the address's
            // silent ones give way.
            for (int i = 0; i < 4 + kFlood; ++i)
                held.fds.push_back(open(port, 2));
            QTRY_COMPARE_WITH_TIMEOUT(loop->server->connectionsGivenWay(), quint64(kFlood), 20000);
        } else if (kind == QLatin1String("cut")) {
            // Past the share and the closing ones beside it, the oldest
            // closing one is cut.
            for (int i = 0; i < 4 + 4 + kFlood; ++i)
                held.fds.push_back(open(port, 2));
            QTRY_COMPARE_WITH_TIMEOUT(loop->server->connectionsGivenWay(), quint64(4 + kFlood), 20000);
        } else if (kind == QLatin1String("refused")) {
            for (int i = 0; i < 8; ++i)
                held.fds.push_back(open(port, 2 + i / 4));
            QTRY_COMPARE_WITH_TIMEOUT(loop->server->openConnections(), 8u, 20000);
            for (int i = 0; i < kFlood; ++i) {
                const int fd = open(port, 5);
                QVERIFY(servicetest::closedByPeer(fd, 10000));
                ::close(fd);
            }
        } else if (kind == QLatin1String("room")) {
            // Each newcomer is taken, and a silent one of the address
            // holding the most goes: the others', then its own.
            for (int i = 0; i < 8; ++i)
                held.fds.push_back(open(port, 2 + i / 4));
            QTRY_COMPARE_WITH_TIMEOUT(loop->server->openConnections(), 8u, 20000);
            for (int i = 0; i < kFlood; ++i) {
                held.fds.push_back(open(port, 5));
                QTRY_COMPARE_WITH_TIMEOUT(loop->server->closings().total(service::ClosingLog::Kind::CutForNewcomer),
                                          quint64(i + 1), 20000);
            }
        } else {
            for (int i = 0; i < kFlood; ++i) {
                if (kind == QLatin1String("header")) {
                    held.fds.push_back(open(port, 2 + i % 5, kHalfHeader));
                } else if (kind == QLatin1String("body")) {
                    held.fds.push_back(open(port, 2 + i % 5, kTrickledBody));
                } else if (kind == QLatin1String("library")) {
                    // A header larger than the library takes: it answers 431
                    // and closes, and says so.
                    const int fd = open(port, 2, kHugeHeader);
                    QVERIFY(servicetest::closedByPeer(fd, 20000));
                    ::close(fd);
                } else if (kind == QLatin1String("past bound")) {
                    bool whole = true;
                    const int fd = open(port, 2 + i % 5, kDownload);
                    servicetest::bodyOf(servicetest::readToEnd(fd), &whole);
                    ::close(fd);
                    QVERIFY(!whole);
                } else if (kind == QLatin1String("fails midway")) {
                    held.fds.push_back(servicetest::slowClient(port, servicetest::loopback(2 + i % 5), kDownload));
                } else if (kind == QLatin1String("gone")) {
                    const int fd = open(port, 2, kDownload);
                    char buffer[16384];
                    QVERIFY(::recv(fd, buffer, sizeof buffer, 0) > 0);
                    ::close(fd);
                    QTRY_COMPARE_WITH_TIMEOUT(loop->server->requestsDropped(), quint64(i + 1), 20000);
                } else {
                    held.fds.push_back(servicetest::slowClient(port, servicetest::loopback(2 + i % 5), kDownload));
                }
            }
            if (kind == QLatin1String("fails midway")) {
                // Each answer waits for its client, its first pieces sent;
                // then the rest of the database's file turns to junk, and
                // each reading fails as it goes on.
                QTRY_VERIFY_WITH_TIMEOUT(std::all_of(held.fds.begin(), held.fds.end(),
                                                     [](int fd) {
                                                         pollfd p{fd, POLLIN, 0};
                                                         return ::poll(&p, 1, 0) == 1;
                                                     }),
                                         20000);
                QTRY_COMPARE_WITH_TIMEOUT(loop->server->answersBeingMade(), std::size_t(0), 20000);
                QFile database(loop->dir.filePath(QStringLiteral("central.db")));
                QVERIFY(database.open(QIODevice::ReadWrite));
                const qint64 from = 64 * 1024;
                QVERIFY(database.seek(from));
                QCOMPARE(database.write(QByteArray(database.size() - from, '\x5a')), database.size() - from);
                database.close();
                for (int& fd : held.fds) {
                    bool whole = true;
                    servicetest::bodyOf(servicetest::readToEnd(fd), &whole);
                    QVERIFY(!whole);
                    ::close(std::exchange(fd, -1));
                }
            }
            for (const int fd : held.fds)
                QVERIFY(fd < 0 || servicetest::closedByPeer(fd, 20000));
        }
        // The first is written at once, those after it only counted: a
        // line of its kind, and one of the library's own about them.
        // (Cutting also writes the first of the connections given way.)
        QTRY_VERIFY(!log.lines().isEmpty());
        QVERIFY2(log.lines().size() <= (kind == QLatin1String("cut") ? 3 : 2),
                 qPrintable(log.lines().mid(0, 5).join(QLatin1Char('\n'))));
        QTRY_COMPARE(log.lines().filter(what).size(), 1);
        for (int& fd : held.fds)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));

        // The service's own error is written at once all the same. (The
        // floods that read have the rows cached, and are left out.)
        if (!reads) {
            QTRY_COMPARE_WITH_TIMEOUT(loop->server->openConnections(), 0u, 20000);
            QFile database(loop->dir.filePath(QStringLiteral("central.db")));
            QVERIFY(database.open(QIODevice::ReadWrite));
            QVERIFY(database.write(QByteArray(4096, '\x5a')) == 4096);
            database.close();
            const QByteArray answer = servicetest::exchange(port, kCount, 10, servicetest::loopback(9));
            QVERIFY2(answer.startsWith("HTTP/1.1 500 "), answer.left(60).constData());
            QTRY_VERIFY2(log.contains(QStringLiteral("a reading could not start: The database could not")),
                         qPrintable(log.lines().join(QLatin1Char('\n'))));
            // While it lasts every request meets it: the rest of the minute's
            // are counted, not written.
            for (int i = 0; i < 5; ++i)
                QVERIFY(servicetest::exchange(port, kCount, 10, servicetest::loopback(9)).startsWith("HTTP/1.1 500 "));
            QCOMPARE(log.lines().filter(QStringLiteral("a reading could not start")).size(), 1);
        }

        // Whatever was counted and not written yet is written as the
        // service stops: the count, and the address that caused most.
        loop.reset();
        const QStringList lines = log.lines().filter(what);
        QVERIFY2(lines.size() == 2, qPrintable(log.lines().join(QLatin1Char('\n'))));
        // A client's doing names the address that caused most; the
        // service's own error, its last text.
        const QRegularExpressionMatch counted =
            QRegularExpression(QStringLiteral("(?:: (\\d+) in the last \\d+ s, most from 127\\.0\\.0\\.\\d|: The "
                                              "database could not read the rows: .*\\((\\d+) such lines in the last "
                                              "\\d+ s\\))"))
                .match(lines[1]);
        QVERIFY2(counted.hasMatch(), qPrintable(lines[1]));
        QCOMPARE(counted.captured(1).toInt() + counted.captured(2).toInt(), kFlood - 1);
        for (const QString& line : log.lines())
            QVERIFY(!line.trimmed().isEmpty());
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceClosingFlood>(argc, argv);
}
#include "closing_flood_test.moc"
