// What a reading of velmora-service holds of its database while its answer
// waits for a slow client or is made for a long time, and what it sends once
// it goes on: the rows and the write-ahead log ("central.db-wal") as writes
// go on meanwhile; and what it keeps of a file that was replaced. The answers are made in-process into a sink that has
// room for one piece at a time, as a slow client's connection has.
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "CentralDatabase.h"
#include "GetDataService.h"
#include "RowReading.h"
#include "ThreadDatabase.h"
#include "WriteAheadLog.h"
#include "webservice/ReadGetDataResult.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"
#include "webservice/XmlTranslations.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace webservice;

namespace {

const QByteArray kAction = protocol::kSoapAction;
const QDateTime kFirstUpload(QDate(2025, 5, 1), QTime(10, 0));

QString stamp(int seconds)
{
    return kFirstUpload.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QByteArray request(Shape shape, const QList<ServiceSql::Value>& values = {})
{
    return servicetest::envelope({serviceStatement(shape, values)->text()});
}

// A stroke page's length, its character and its version in it.
QString page(int id, int version)
{
    return QStringLiteral("'v%1'c%2'").arg(version).arg(id).leftJustified(1300, QLatin1Char('7'));
}

// The service over a fresh central database.
struct Central {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    std::unique_ptr<service::GetDataService> service;

    Central()
    {
        db = service::CentralDatabase::open(dir.filePath(QStringLiteral("central.db")));
        if (db)
            service = std::make_unique<service::GetDataService>(*db);
    }
    bool ok() const { return service != nullptr; }
    qint64 logBytes() const { return QFileInfo(db->path() + QStringLiteral("-wal")).size(); }
    // A new word as the program sends it, some 20 bytes of it.
    bool addWord() const
    {
        return service
                   ->handle(request(Shape::NewWordInsert, {QStringLiteral("&H4E00&H4E8C"), QStringLiteral("yi er")}),
                            kAction)
                   .status
               == 200;
    }
    // `count` animations, one a second.
    bool addAnimations(int count) const
    {
        return fill(count, [&](int i) {
            return db
                ->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES (?, ?, ?, ?)"),
                      {i + 1, 20000 + i, stamp(i), page(i + 1, 1)})
                .isActive();
        });
    }
    // Runs `each` for 0 to `count` - 1 in one transaction.
    template <class Each>
    bool fill(int count, Each each) const
    {
        if (!db->handle().transaction())
            return false;
        for (int i = 0; i < count; ++i) {
            if (!each(i))
                return false;
        }
        return db->handle().commit();
    }
};

// A connection that takes one piece at a time, as a slow client's does; the
// test says when it has taken it.
class SlowSink final : public service::AnswerSink {
public:
    QByteArray body;
    int status = 0;
    bool ended = false;
    bool complete = false;
    int pieces = 0;
    bool room = true;
    // Runs on each piece, on the thread that makes the answer.
    std::function<void()> onPiece;
    // Room for one piece at a time; else for all.
    bool pauses = true;

    void whole(int s, QByteArray b) override
    {
        status = s;
        body = std::move(b);
        ended = complete = true;
    }
    bool part(QByteArray piece) override
    {
        status = 200;
        body += piece;
        ++pieces;
        room = !pauses;
        if (onPiece)
            onPiece();
        return true;
    }
    bool hasRoom() const override { return room; }
    void end(bool c) override
    {
        ended = true;
        complete = c;
    }
    bool abandoned() const override { return false; }
};

// Makes the answer to `envelope`, running `meanwhile` each time it waits for
// its client to take a piece: how many times it waited.
int answerSlowly(const Central& central, const QByteArray& envelope, SlowSink& sink,
                 const std::function<void()>& meanwhile)
{
    std::unique_ptr<service::PendingAnswer> pending = central.service->answer(envelope, kAction, sink);
    int waits = 0;
    while (pending) {
        ++waits;
        meanwhile();
        sink.room = true;
        if (pending->proceed(sink))
            pending.reset();
    }
    return waits;
}

std::optional<Recordset> rowsOf(const QByteArray& body, QString* why)
{
    const std::optional<QString> rowset = ReadGetDataResult(QString::fromUtf8(body), why);
    return rowset ? XML2Vnt(*rowset, why) : std::nullopt;
}

} // namespace

class TestServiceReading : public QObject {
    Q_OBJECT
private slots:
    // The rows every reading of the table below reads: enough of each kind
    // for an answer of three pieces or more.
    void initTestCase()
    {
        m_shapes = std::make_unique<Central>();
        const Central& c = *m_shapes;
        QVERIFY(c.ok());
        // 4,000 new words, seven to a second, their stamps out of the order
        // of their ids (as after the clock went back).
        QVERIFY(c.fill(4000, [&](int i) {
            return c.db->run(QStringLiteral("INSERT INTO newchinese (chinese, pinyin, datum) VALUES (?, ?, ?)"),
                             {QStringLiteral("&H4E00").repeated(5), QStringLiteral("pinyin %1").arg(i),
                              stamp(i * 37 % 4000 / 7)})
                       .isActive()
                   && c.db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES (?)"),
                                {QStringLiteral("a word that was missing, number %1").arg(i)})
                          .isActive()
                   && c.db->run(QStringLiteral("INSERT INTO newtransl (transls, chinaid) VALUES (?, 1)"),
                                {QStringLiteral("one translation of the first word, number %1").arg(i)})
                          .isActive();
        }));
        // 6,000 characters: 150 of them share one code, 2,500 contributors
        // made two or three each (ties everywhere in the ranking), some
        // uploads share a second.
        QVERIFY(c.fill(6000, [&](int i) {
            const bool shared = i % 40 == 0;
            return c.db
                ->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {i + 1, shared ? 777 : 1000 + i,
                       i % 13 == 0 ? QStringLiteral("")
                                   : QStringLiteral("a contributor with a long name, %1").arg(i % 2500),
                       stamp(i * 7 % 6000 / 4), shared ? page(i + 1, 1) : page(i + 1, 1).left(200)})
                .isActive();
        }));
    }
    void cleanupTestCase() { m_shapes.reset(); }

    // A full download read by a slow client while contributors upload and a
    // script adds words as fast as it is answered: the rows come in order,
    // each row that nobody touched exactly once and no row twice; an upload
    // made meanwhile comes at most once, and never so that the place the
    // program keeps (the newest upload time it received, asked again from
    // that second) passes a row it did not get. The log stays as small as
    // it is with no reading at all.
    void aDownloadReadSlowlyAcrossWrites()
    {
        Central central;
        QVERIFY(central.ok());
        // 1,200 animations (some 1.7 MB, 27 pieces), three to a second, the
        // last 300 in the newest second, 300 s after the first; the order by
        // time is not the order by character.
        constexpr int kAnimations = 1200;
        constexpr int kNewest = 300;
        struct Row {
            int second;
            int version = 1;
        };
        std::map<int, Row> rows;
        std::vector<int> inNewest;
        for (int id = 1; id <= kAnimations; ++id) {
            const int k = id * 37 % kAnimations;
            rows[id] = {k < 900 ? k / 3 : kNewest};
            if (rows[id].second == kNewest)
                inNewest.push_back(id);
        }
        QVERIFY(central.fill(kAnimations, [&](int i) {
            return central.db
                ->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) "
                                     "VALUES (?, ?, 'pen', ?, ?)"),
                      {i + 1, 20000 + i, stamp(rows[i + 1].second), page(i + 1, 1)})
                .isActive();
        }));
        const auto upload = [&](int id, int second) {
            rows[id] = {second, rows[id].version + 1};
            return central.db
                ->run(QStringLiteral("UPDATE chinese SET uploaded = ?, strokes = ? WHERE chineseid = ?"),
                      {stamp(second), page(id, rows[id].version), id})
                .isActive();
        };

        // While the answer waits: 150 new words, an upload stamped in the
        // newest second (the service's clock has not moved on yet) and one
        // stamped a second later.
        SlowSink sink;
        qint64 largestLog = 0;
        int wait = 0;
        const int waits = answerSlowly(central, request(Shape::NewAnimations, {QString()}), sink, [&] {
            for (int i = 0; i < 150; ++i)
                QVERIFY(central.addWord());
            QVERIFY(upload(inNewest[size_t(wait)], kNewest));
            QVERIFY(upload(++wait, kNewest + 1));
            largestLog = std::max(largestLog, central.logBytes());
        });
        QVERIFY2(waits >= 20, qPrintable(QString::number(waits)));
        QVERIFY(sink.ended && sink.complete);
        QString why;
        const std::optional<Recordset> got = rowsOf(sink.body, &why);
        QVERIFY2(got, qPrintable(why));

        std::set<std::pair<int, QString>> received; // character, page
        std::map<int, int> unchangedSeen;
        std::pair<QString, int> last;
        for (qsizetype r = 0; r < got->rowCount(); ++r) {
            const int id = got->text(r, u"chineseid").toInt();
            const std::pair<QString, int> key{got->text(r, u"uploaded"), id};
            QVERIFY2(key > last, qPrintable(QStringLiteral("row %1 out of order").arg(r)));
            last = key;
            const QString strokes = got->text(r, u"strokes");
            QVERIFY2(received.insert({id, strokes}).second, qPrintable(QStringLiteral("%1 sent twice").arg(id)));
            if (rows[id].version == 1)
                ++unchangedSeen[id];
        }
        for (const auto& [id, row] : rows) {
            if (row.version == 1)
                QVERIFY2(unchangedSeen[id] == 1,
                         qPrintable(QStringLiteral("%1 sent %2 times").arg(id).arg(unchangedSeen[id])));
            else if (!received.count({id, page(id, row.version)}))
                // Not received as it stands: the next download asks again
                // from the newest second received, so it must not be older.
                QVERIFY2(stamp(row.second) >= last.first,
                         qPrintable(QStringLiteral("%1 of %2 passed by").arg(id).arg(stamp(row.second))));
        }
        const qint64 bound = service::WriteAheadLog::kLimitBytes;
        QVERIFY2(largestLog <= bound, qPrintable(QStringLiteral("the log reached %1 bytes").arg(largestLog)));
        QVERIFY2(central.logBytes() <= bound, qPrintable(QStringLiteral("%1 bytes after").arg(central.logBytes())));
    }

    // Every reading that may wait goes on where it stood: made with a wait
    // after every piece, and a write meanwhile, its answer is the same, byte
    // for byte, as the answer made in one go.
    void aReadingThatWaitsGoesOnWhereItStood_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::newRow("new word list") << request(Shape::NewWordList, {QStringLiteral("2000-01-01 00:00:00")});
        QTest::newRow("new words") << request(Shape::NewWords, {QString()});
        QTest::newRow("translations") << request(Shape::NewWordTranslations, {qint64(1)});
        QTest::newRow("animation list") << request(Shape::NewAnimationList, {QString()});
        QTest::newRow("animations") << request(Shape::NewAnimations, {QString()});
        QTest::newRow("ranking, with ties") << request(Shape::AnimationRanking);
        QTest::newRow("missing words") << request(Shape::MissingWords);
        QTest::newRow("missing words after") << request(Shape::MissingWordsAfter, {qint64(10)});
        QTest::newRow("one character's rows") << request(Shape::CharacterByNumber, {qint64(777)});
    }
    void aReadingThatWaitsGoesOnWhereItStood()
    {
        QFETCH(QByteArray, envelope);
        const Central& central = *m_shapes;
        const service::SoapAnswer whole = central.service->handle(envelope, kAction);
        QCOMPARE(whole.status, 200);
        SlowSink sink;
        const int waits = answerSlowly(central, envelope, sink, [&] {
            QVERIFY(central.service
                        ->handle(request(Shape::NewTranslationInsert, {QStringLiteral("other"), qint64(4000)}), kAction)
                        .status
                    == 200);
        });
        QVERIFY2(waits >= 2, qPrintable(QString::number(waits)));
        QVERIFY(sink.ended && sink.complete);
        QCOMPARE(sink.body.size(), whole.body.size());
        QVERIFY(sink.body == whole.body);
    }

    // A reading made for a long time without a wait (a fast client on a busy
    // machine) still lets go of what it holds within its hold time: the log
    // can be copied back whole while it is made.
    void aLongReadingLetsGoWhileItIsMade()
    {
        Central central;
        QVERIFY(central.ok());
        QVERIFY(central.addAnimations(1200));
        const std::unique_ptr<platform::Database> other = platform::Database::open(central.db->path(), nullptr);
        QVERIFY(other && other->run(QStringLiteral("PRAGMA busy_timeout = 0")).isActive());
        int copied = 0;
        QElapsedTimer clock;
        clock.start();
        SlowSink sink;
        sink.pauses = false;
        // Each piece: the log copied back if no reading holds an older
        // database than it has, then a word added, then time for the machine's
        // other work.
        sink.onPiece = [&] {
            QSqlQuery checkpoint = other->run(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
            QVERIFY(checkpoint.next());
            // The first piece's database is the newest, and the last piece
            // comes once the rows are read: only those between tell.
            if (checkpoint.value(0).toInt() == 0 && sink.pieces > 1 && !sink.body.endsWith("</soap:Envelope>\n"))
                ++copied;
            checkpoint.finish();
            QVERIFY(central.addWord());
            QTest::qSleep(40);
        };
        QCOMPARE(answerSlowly(central, request(Shape::NewAnimations, {QString()}), sink, [] {}), 0);
        QVERIFY(sink.ended && sink.complete);
        QVERIFY(clock.elapsed() >= 4 * service::RowReading::kHoldTime.count());
        QVERIFY2(copied >= 2, qPrintable(QStringLiteral("copied back %1 times in %2 pieces, %3 ms")
                                             .arg(copied)
                                             .arg(sink.pieces)
                                             .arg(clock.elapsed())));
    }

    // Readings made one after another on several threads, so that one is
    // always under way, while words are added as fast as they are answered:
    // the log is still begun afresh, and never holds much more than its
    // forced checkpoint's pages.
    void readingsWithoutAGapNeverKeepTheLogGrowing()
    {
        Central central;
        QVERIFY(central.ok());
        QVERIFY(central.addAnimations(600));
        QSqlQuery pageSize = central.db->run(QStringLiteral("PRAGMA page_size"));
        QVERIFY(pageSize.next());
        const qint64 frame = pageSize.value(0).toLongLong() + 24;
        pageSize.finish();

        std::atomic<bool> stop{false};
        std::atomic<int> downloads{0};
        std::vector<std::thread> readers;
        const QByteArray download = request(Shape::NewAnimations, {QString()});
        for (int i = 0; i < 3; ++i) {
            readers.emplace_back([&] {
                while (!stop) {
                    if (central.service->handle(download, kAction).status == 200)
                        ++downloads;
                }
            });
        }
        qint64 largest = 0;
        bool added = true;
        for (int i = 0; i < 5000 && added; ++i) {
            added = central.addWord();
            largest = std::max(largest, central.logBytes());
        }
        stop = true;
        for (std::thread& t : readers)
            t.join();
        QVERIFY(added);
        QVERIFY(downloads > 3);
        // The forced checkpoint's pages, and a few commits that came while it
        // was due.
        const qint64 bound = (service::WriteAheadLog::kEmptyingPages + 16) * frame + 32;
        QVERIFY2(largest <= bound, qPrintable(QStringLiteral("the log reached %1 bytes").arg(largest)));
    }

    // The database's file moved away while the service runs, junk put in
    // its place for a while, then the file put back: while the junk stands
    // a reading or change that needs a new connection fails, none being
    // opened on the junk, and once the file is back every request is
    // served. A change on a connection from before goes into the file moved
    // away, and is there once it is back.
    void aFileReplacedAndPutBackIsServedAgain()
    {
        Central central;
        QVERIFY(central.ok());
        QVERIFY(central.addWord()); // this thread's connection, from before
        const QString path = central.db->path();
        const QString aside = path + QStringLiteral(".aside");
        const auto lastWord = [&] { return central.service->handle(request(Shape::NewWordLastId), kAction); };
        // A worker that starts meanwhile opens a connection of its own.
        const auto addWordOnANewWorker = [&] {
            bool added = false;
            std::thread worker([&] {
                added = central.addWord();
                service::ThreadDatabase::closeThisThread();
            });
            worker.join();
            return added;
        };

        // Nothing read yet: each reading would open its connection on the
        // junk, and no worker's change may either.
        QVERIFY(central.db->run(QStringLiteral("PRAGMA wal_checkpoint")).isActive());
        QVERIFY(QFile::rename(path, aside));
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        QCOMPARE(junk.write(QByteArray(8192, '\x5a')), qint64(8192));
        junk.close();
        for (int i = 0; i < 3; ++i) {
            const service::SoapAnswer answer = lastWord();
            QCOMPARE(answer.status, 500);
            QVERIFY2(answer.body.contains("is not the database file the service opened"), answer.body.constData());
        }
        QVERIFY(!addWordOnANewWorker());
        QVERIFY(central.addWord());

        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(aside, path));
        for (int i = 0; i < 5; ++i) {
            const service::SoapAnswer answer = lastWord();
            QCOMPARE(answer.status, 200);
            QString why;
            const std::optional<Recordset> rows = rowsOf(answer.body, &why);
            QVERIFY2(rows, qPrintable(why));
            QCOMPARE(rows->text(0, 0), QString::number(2 + 2 * i));
            QVERIFY(addWordOnANewWorker());
            QVERIFY(central.addWord());
        }
        QSqlQuery words = central.db->run(QStringLiteral("SELECT count(*) FROM newchinese"));
        QVERIFY(words.next());
        QCOMPARE(words.value(0).toInt(), 12);
    }

private:
    std::unique_ptr<Central> m_shapes;
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceReading>(argc, argv);
}
#include "reading_test.moc"
