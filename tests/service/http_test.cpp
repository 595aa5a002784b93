// What a hostile or broken client can make velmora-service hold: connections,
// time and memory. Every case runs on loopback against a service with small
// limits, so a bound that did not hold would show at once.
#include "ServiceLoopback.h"

#include "AnswerTurns.h"

#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <thread>
#include <vector>

using namespace webservice;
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

// `count` characters with an animation of `pageBytes` each, in the shape of
// a stroke page: full of single quotes.
bool addAnimations(const platform::Database& db, int count, int pageBytes)
{
    const QString page = QStringLiteral("'x1'y1'").repeated(pageBytes / 7);
    if (!db.handle().transaction())
        return false;
    for (int i = 0; i < count; ++i) {
        if (!db.run(
                   QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) "
                                  "VALUES (?, ?, 'pen', ?, ?)"),
                   {i + 1, 20000 + i, QStringLiteral("2025-05-01 10:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')), page})
                 .isActive())
            return false;
    }
    return db.handle().commit();
}

} // namespace

class TestServiceHttp : public QObject {
    Q_OBJECT
private slots:
    // Clients that hold a connection without finishing a request: each is
    // closed when its phase's time is up, however it spaces its bytes, and
    // the others are served meanwhile.
    void slowClientsAreClosedAtTheDeadline_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("trickle"); // sent every 100 ms; empty: nothing more
        QTest::addColumn<bool>("answered");
        const QByteArray question =
            servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")});
        QTest::newRow("silent") << QByteArray() << QByteArray() << false;
        QTest::newRow("kept alive after an answer") << servicetest::post(question) << QByteArray() << true;
        QTest::newRow("header trickled") << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\nX-Slow: ")
                                         << QByteArray("a") << false;
        QTest::newRow("body trickled") << QByteArray(
            "POST /chatt/proceed.asmx HTTP/1.1\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\n"
            "Content-Length: 100000\r\n\r\n<soap:Envelope")
                                       << QByteArray(" ") << false;
    }
    void slowClientsAreClosedAtTheDeadline()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, trickle);
        QFETCH(bool, answered);
        service::HttpLimits limits;
        limits.connections = 3;
        limits.connectionsPerAddress = 3;
        limits.headerTime = std::chrono::milliseconds(2000);
        limits.bodyTime = std::chrono::milliseconds(2000);
        limits.idleTime = std::chrono::seconds(2);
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
    }

    // Connections over the total or the per-address limit are closed at
    // once without an answer; those within it are kept.
    // Past the total the service closes connections at once; it cannot
    // serve them all.
    void connectionsOverTheTotalAreClosed()
    {
        service::HttpLimits limits;
        limits.connections = 2;
        Loopback loop(limits);
        QVERIFY(loop.ok());

        const std::vector<std::unique_ptr<QTcpSocket>> held = connectMany(loop.port(), 2);
        QVERIFY(!held.empty());
        const std::unique_ptr<QTcpSocket> over = connectTo(loop.port());
        QVERIFY(over);
        over->write(servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")})));
        QSignalSpy closed(over.get(), &QTcpSocket::disconnected);
        QVERIFY(closed.wait(5000));
        QCOMPARE(over->readAll(), QByteArray());

        // The held ones are still served.
        held.front()->write(servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}),
                                              "Connection: close\r\n"));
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
        QTest::newRow("connections from one address") << true;
        QTest::newRow("requests past the queue") << false;
    }
    void requestsOverALimitAreToldToComeBack()
    {
        QFETCH(bool, perAddress);
        service::HttpLimits limits;
        limits.connectionsPerAddress = perAddress ? 2 : 64;
        limits.answersAtOnce = 1;
        limits.queuedRequests = 1;
        limits.retryAfter = std::chrono::seconds(7);
        Loopback loop(limits);
        QVERIFY(loop.ok());
        const QByteArray read = servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}),
                                                  "Connection: close\r\n");

        std::vector<int> held;
        if (perAddress) {
            for (int i = 0; i < 2; ++i)
                held.push_back(servicetest::connectRaw(loop.port()));
        } else {
            // Two inserts wait for the database, which this side holds: one
            // is being answered, one waits in the queue.
            QVERIFY(loop.db->handle().transaction());
            QVERIFY(loop.db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES ('held')")).isActive());
            for (int i = 0; i < 2; ++i) {
                const QByteArray insert = servicetest::post(
                    servicetest::envelope(
                        {QStringLiteral("insert into missingwords(word) values('queued %1')").arg(i)}),
                    "Connection: close\r\n");
                held.push_back(servicetest::connectRaw(loop.port()));
                QCOMPARE(::send(held.back(), insert.constData(), size_t(insert.size()), MSG_NOSIGNAL),
                         ssize_t(insert.size()));
            }
            QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(2));
        }
        for (const int fd : held)
            QVERIFY(fd >= 0);

        const QByteArray busy = servicetest::exchange(loop.port(), read);
        QVERIFY2(busy.startsWith("HTTP/1.1 503 Service Unavailable\r\n"), busy.left(60).constData());
        QVERIFY2(busy.toLower().contains("\r\nretry-after: 7\r\n"), busy.constData());

        if (perAddress) {
            ::close(held.back());
            held.pop_back();
        } else {
            QVERIFY(loop.db->handle().commit());
            QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(0));
        }
        // Asked again, as told, once the service has room: answered.
        QByteArray again;
        QTRY_VERIFY2((again = servicetest::exchange(loop.port(), read)).startsWith("HTTP/1.1 200 "),
                     again.left(60).constData());
        if (!perAddress)
            QCOMPARE(again.count("word=&quot;queued "), 2);
        for (const int fd : held)
            ::close(fd);
    }

    // A class that opens "Download stroke order animations" together: every
    // student gets the whole answer, made once for all of them.
    void identicalDownloadsAreMadeOnce()
    {
        Loopback loop;
        QVERIFY(loop.ok());
        QVERIFY(addAnimations(*loop.db, 400, 1000)); // some 500 KB: a large answer
        QVERIFY(
            loop.db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer) VALUES (9999, 400000)")).isActive());
        const QByteArray download = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}),
            "Connection: close\r\n");
        const quint64 madeBefore = loop.service->answersMade();

        constexpr int kStudents = 54;
        std::vector<QByteArray> answers(kStudents);
        std::vector<std::thread> students;
        for (QByteArray& answer : answers)
            students.emplace_back([&] { answer = servicetest::exchange(loop.port(), download); });
        for (std::thread& t : students)
            t.join();

        for (const QByteArray& answer : answers) {
            QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(60).constData());
            QCOMPARE(answer.count("<z:row "), 0); // escaped as the result's text
            QCOMPARE(answer.count("&lt;z:row "), 400);
            // The same body; the Date header may have moved on a second.
            const auto body = [](const QByteArray& a) { return a.mid(a.indexOf("\r\n\r\n")); };
            QCOMPARE(body(answer), body(answers.front()));
        }
        QCOMPARE(loop.service->answersMade() - madeBefore, quint64(1));

        // A change makes the next download anew, with the change in it.
        QVERIFY(ask(loop.host(), Shape::AnimationUpload,
                    {QStringLiteral("2026-01-01"), QStringLiteral("me"), QStringLiteral("2026-01-01 00:00:00"),
                     strokes::AnimationPage::wrap(QStringLiteral("#3PO:95,12;96,230;")), qlonglong(400000)},
                    QueryRead::PostOnly)
                    .ok);
        const QByteArray after = servicetest::exchange(loop.port(), download);
        QVERIFY(after.contains("#3PO:95,12;96,230;"));
        QCOMPARE(loop.service->answersMade() - madeBefore, quint64(2));
    }

    // A student who closes the window while the download is being made: the
    // work for it stops, its worker is free again, and the next student's
    // download is made whole.
    void aClientThatHangsUpFreesItsWorker()
    {
        Loopback loop;
        QVERIFY(loop.ok());
        QVERIFY(addAnimations(*loop.db, 3000, 4000)); // some 12 MB to make
        const QByteArray download = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT * from chinese where uploaded >'' order by uploaded")}),
            "Connection: close\r\n");

        const int leaving = servicetest::connectRaw(loop.port());
        QVERIFY(leaving >= 0);
        QCOMPARE(::send(leaving, download.constData(), size_t(download.size()), MSG_NOSIGNAL),
                 ssize_t(download.size()));
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(1));
        ::close(leaving);
        QTRY_COMPARE_WITH_TIMEOUT(loop.server->requestsDropped(), quint64(1), 20000);
        QTRY_COMPARE(loop.server->requestsInProgress(), std::size_t(0));

        const quint64 madeBefore = loop.service->answersMade();
        // Made whole, which takes a while on a busy machine.
        const QByteArray whole = servicetest::exchange(loop.port(), download, 120);
        QVERIFY2(whole.startsWith("HTTP/1.1 200 "), whole.left(60).constData());
        QCOMPARE(whole.count("&lt;z:row "), 3000);
        QCOMPARE(loop.service->answersMade() - madeBefore, quint64(1)); // the dropped one was not kept
    }

    // A client that pipelines requests for a large answer and never reads:
    // the service answers one request at a time and reads the next only once
    // the answer is out, so it holds one answer for it, not the pipeline's.
    void aClientThatNeverReadsHoldsOneAnswer()
    {
        service::HttpLimits limits;
        limits.headerTime = std::chrono::milliseconds(2000);
        limits.answerTime = std::chrono::milliseconds(2000);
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

    // Large answers are made a few at a time: more clients than that asking
    // at once are all answered, and answers refused as too large give their
    // turn back.
    void largeAnswersTakeTurns()
    {
        Loopback loop({}, 400 * 1024);
        QVERIFY(loop.ok());
        const QString word = QStringLiteral("w").repeated(150 * 1024);
        for (int i = 0; i < 3; ++i) // different words: one already waiting is not stored again
            QVERIFY(ask(loop.host(), Shape::MissingWordInsert, {word + QString::number(i)}, QueryRead::PostOnly).ok);

        const QByteArray all = servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}),
                                                 "Connection: close\r\n");
        for (int i = 0; i < 2 * service::AnswerTurns::kAtOnce; ++i) {
            const QByteArray answer = servicetest::exchange(loop.port(), all);
            QVERIFY2(answer.startsWith("HTTP/1.1 500 ") && answer.contains("larger than"), answer.left(60).constData());
        }

        // Two of the three words: some 300 KiB, under the limit.
        const QByteArray two = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT * from missingwords where id >1")}), "Connection: close\r\n");
        std::vector<QByteArray> answers(3 * service::AnswerTurns::kAtOnce);
        std::vector<std::thread> clients;
        for (QByteArray& answer : answers)
            clients.emplace_back([&] { answer = servicetest::exchange(loop.port(), two); });
        for (std::thread& t : clients)
            t.join();
        for (const QByteArray& answer : answers) {
            QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(60).constData());
            QCOMPARE(answer.count("word=&quot;"), 2);
        }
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
};

QTEST_GUILESS_MAIN(TestServiceHttp)
#include "http_test.moc"
