// velmora-service told to stop, as a service manager or Ctrl+C tells it:
// it takes no new connection, answers what it had begun, cuts an answer
// still being sent past its time as a hang-up would, answers every change
// it stored, writes what it counted and closes the database.
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>

#include <csignal>
#include <thread>
#include <vector>

using servicetest::CapturedLog;
using servicetest::Loopback;

namespace {

const QByteArray kDownload = servicetest::post(
    servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}),
    "Connection: close\r\n");
const QByteArray kCount =
    servicetest::post(servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}));

bool send(int fd, const QByteArray& bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// One answer on a connection kept open: its head and a body of its
// Content-Length.
QByteArray readOneAnswer(int fd)
{
    QByteArray all;
    char buffer[4096];
    for (;;) {
        bool whole = false;
        servicetest::bodyOf(all, &whole);
        pollfd p{fd, POLLIN, 0};
        if (whole || ::poll(&p, 1, 10000) != 1)
            return all;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return all;
        all.append(buffer, n);
    }
}

// Whether a new connection from `from` is refused.
bool refused(quint16 port, quint32 from = servicetest::kLoopback)
{
    const int fd = servicetest::connectRaw(port, from);
    if (fd >= 0)
        ::close(fd);
    return fd < 0;
}

int missingWords(const platform::Database& db, const QString& word)
{
    QSqlQuery rows = db.run(QStringLiteral("SELECT count(*) FROM missingwords WHERE word = ?"), {word});
    return rows.next() ? rows.value(0).toInt() : -1;
}

} // namespace

class TestServiceStop : public QObject {
    Q_OBJECT
private slots:
    // The program itself, stopped by SIGTERM while a flood past its hard
    // bound is counted, with an insert whose body is still coming and a
    // download being read.
    void sigtermAnswersWhatWasBegunAndWritesWhatWasCounted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("central.db"));
        {
            const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(path);
            QVERIFY(db);
            QVERIFY(servicetest::addAnimations(*db, 2000, 1300)); // some 3 MB
        }
        QProcess program;
        QString said;
        const QString host =
            servicetest::startServiceProgram(program, servicetest::serviceProgram(), path, &said,
                                             {QStringLiteral("--connections"), QStringLiteral("16"),
                                              QStringLiteral("--connections-at-most"), QStringLiteral("16")});
        QVERIFY2(!host.isEmpty(), qPrintable(said));
        const quint16 port = quint16(host.section(QLatin1Char(':'), -1).toUInt());

        const int download = servicetest::slowClient(port, servicetest::loopback(2), kDownload);
        QVERIFY(download >= 0);
        char buffer[1024];
        const ssize_t got = ::recv(download, buffer, sizeof buffer, 0);
        QVERIFY(got > 0);
        QByteArray downloaded(buffer, got);
        const QByteArray insert = servicetest::missingWordPost(QStringLiteral("stopped"));
        const int inserting = servicetest::connectRaw(port, servicetest::loopback(3));
        QVERIFY(send(inserting, insert.left(insert.size() - 20)));

        // The flood: every place taken, then each newcomer closed at once.
        std::vector<int> held;
        for (int i = 0; i < 14; ++i)
            held.push_back(servicetest::connectRaw(port, servicetest::loopback(4)));
        constexpr int kRefused = 20;
        for (int i = 0; i < kRefused; ++i) {
            const int fd = servicetest::connectRaw(port, servicetest::loopback(5));
            QVERIFY(servicetest::closedByPeer(fd, 10000));
            ::close(fd);
        }
        QByteArray log;
        QTRY_VERIFY((log += program.readAllStandardError()).contains("connections closed at once, unanswered"));

        program.terminate();
        QTRY_VERIFY(refused(port));
        QVERIFY(send(inserting, insert.right(20)));
        const QByteArray answer = servicetest::readToEnd(inserting);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
        ::close(inserting);
        bool whole = false;
        servicetest::bodyOf(downloaded + servicetest::readToEnd(download), &whole);
        ::close(download);
        QVERIFY(program.waitForFinished(20000));
        for (const int fd : held)
            ::close(fd);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        log += program.readAllStandardError();
        QVERIFY2(whole, log.constData());

        // The flood's first line at once, the rest counted and written as
        // it stopped.
        const QStringList lines = QString::fromUtf8(log).split(QLatin1Char('\n'));
        const QStringList flood = lines.filter(QStringLiteral("connections closed at once, unanswered"));
        QVERIFY2(flood.size() == 2, log.constData());
        const QRegularExpressionMatch counted =
            QRegularExpression(QStringLiteral(": (\\d+) in the last \\d+ s, most from 127\\.0\\.0\\.5"))
                .match(flood[1]);
        QVERIFY2(counted.hasMatch(), qPrintable(flood[1]));
        // (and those that tried before the signal was taken)
        QVERIFY(counted.captured(1).toInt() >= kRefused - 1);
        QVERIFY2(!lines.filter(QStringLiteral("stopping on SIGTERM")).isEmpty(), log.constData());

        // The database closed: nothing left in a write-ahead log, the
        // insert stored once.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        const std::unique_ptr<platform::Database> db = service::CentralDatabase::open(path);
        QCOMPARE(missingWords(*db, QStringLiteral("stopped")), 1);
    }

    // Past its time, an answer still being sent is cut as a hang-up would
    // be, while a change that waited for another program's write is still
    // made and answered; a request on a connection kept open is told to
    // come back later.
    void pastItsTimeAnAnswerIsCutAndAChangeStillAnswered()
    {
        const CapturedLog log;
        Loopback loop;
        QVERIFY(loop.ok());
        QVERIFY(servicetest::addAnimations(*loop.db, 2000, 1300));
        const quint16 port = loop.port();
        QVERIFY(loop.db->run(QStringLiteral("SELECT 1")).isActive()); // the test's connection ready

        // A download whose client takes nothing more.
        const int download = servicetest::slowClient(port, servicetest::loopback(2), kDownload);
        QVERIFY(download >= 0);
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(1));
        QTRY_COMPARE(loop.server->answersBeingMade(), std::size_t(0));
        // A connection kept open after its answer.
        const int kept = servicetest::connectRaw(port, servicetest::loopback(3));
        QVERIFY(send(kept, kCount));
        QVERIFY(readOneAnswer(kept).startsWith("HTTP/1.1 200 "));
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(1));
        // A change that waits for another program's write, begun.
        QVERIFY(loop.db->run(QStringLiteral("BEGIN IMMEDIATE")).isActive());
        const int inserting = servicetest::connectRaw(port, servicetest::loopback(4));
        QVERIFY(send(inserting, servicetest::missingWordPost(QStringLiteral("held"))));
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(2));

        std::thread stopping([&loop] { loop.server->stop(std::chrono::milliseconds(1000)); });
        QTRY_VERIFY(refused(port, servicetest::loopback(5)));
        QVERIFY(send(kept, kCount));
        const QByteArray later = readOneAnswer(kept);
        QVERIFY2(later.startsWith("HTTP/1.1 503 "), later.constData());
        QVERIFY(later.contains("Retry-After: "));
        // The other program's write ends only once the time is up.
        QTRY_VERIFY(log.contains(QStringLiteral("still in progress 1000 ms after the service was told to stop")));
        QVERIFY(loop.db->run(QStringLiteral("COMMIT")).isActive());
        stopping.join();

        const QByteArray answer = servicetest::readToEnd(inserting);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
        QCOMPARE(missingWords(*loop.db, QStringLiteral("held")), 1);
        bool whole = true;
        servicetest::bodyOf(servicetest::readToEnd(download), &whole);
        QVERIFY(!whole);
        for (const int fd : {download, kept, inserting})
            ::close(fd);
        // Cut by the service, not by its client.
        loop.server.reset();
        QVERIFY(!log.contains(QStringLiteral("clients that hung up")));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceStop>(argc, argv);
}
#include "stop_test.moc"
