#include "ServiceLoopback.h"
#include "support/QtTestMain.h"
#include "support/SettingsRecord.h"

#include "CentralDatabase.h"
#include "GetDataService.h"
#include "StatementRunner.h"
#include "dictionary/Schemas.h"
#include "exchange/NewWordsDownload.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RemoteQuery.h"
#include "webservice/ServiceBounds.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <latch>
#include <thread>

using namespace webservice;

namespace {

// The largest word the new-word window makes, its pinyin of the character
// the answer escapes most.
const QString kLargestCodes = QStringLiteral("&H4E00").repeated(newword::kMaxTextLength / 6);
const QString kLargestPinyin(newword::kMaxTextLength, QLatin1Char('"'));

const QString kStampForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// `stamp` moved on by `seconds`, as plain wall-clock text.
QString plainSecondsAfter(const QString& stamp, int seconds)
{
    QDateTime t = QDateTime::fromString(stamp, kStampForm);
    t.setTimeSpec(Qt::UTC);
    return t.addSecs(seconds).toString(kStampForm);
}

// The service's clock, moved by an SQLite modifier ("+10 minutes").
QString serviceClock(const platform::Database& db, const QString& shift = QStringLiteral("+0 seconds"))
{
    QSqlQuery q = db.run(QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', ?)"), {shift});
    return q.next() ? q.value(0).toString() : QString();
}

QString text(const platform::Database& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db.run(sql, values);
    return q.next() ? q.value(0).toString() : QString();
}

// The bytes the new words stamped `second` take in the service's answer:
// its answer from the second before, less its answer from that second.
qint64 bytesOfSecond(const service::GetDataService& service, const QString& second)
{
    const auto answer = [&service](const QString& from) {
        return service
            .handle(servicetest::envelope({serviceStatement(Shape::NewWords, {from})->text()}), protocol::kSoapAction)
            .body.size();
    };
    return answer(plainSecondsAfter(second, -1)) - answer(second);
}

} // namespace

class TestNewWordStamps : public QObject {
    Q_OBJECT

private slots:
    // What the service counts of each second's words is what its answer
    // carries of them (an id's longest length more), whatever they hold.
    void theTallyCountsWhatTheAnswerCarries_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("pinyin");
        QTest::newRow("plain") << "&H4E00&H4E8C"
                               << "yi1 er4";
        QTest::newRow("markup") << "&H4E00"
                                << R"(<a href="x">&amp;'</a>)";
        QTest::newRow("blanks") << "&H4E00" << QStringLiteral("a\tb\nc\rd");
        QTest::newRow("Chinese and tone marks") << "&H4E00" << QStringLiteral("一 yī ǚ");
        QTest::newRow("beyond the BMP") << "&H4E00" << QStringLiteral("\U00020000\U0010FFFF");
        QTest::newRow("the largest the window makes") << kLargestCodes << kLargestPinyin;
    }
    void theTallyCountsWhatTheAnswerCarries()
    {
        QFETCH(QString, codes);
        QFETCH(QString, pinyin);
        servicetest::Loopback service;
        QVERIFY(service.ok());
        const QString second = QStringLiteral("2030-05-05 10:00:00");
        for (int i = 0; i < 3; ++i)
            QVERIFY(
                service.db
                    ->run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES (?, ?, ?)", {codes, pinyin, second})
                    .isActive());
        const qint64 carried = bytesOfSecond(*service.service, second);
        const qint64 counted =
            text(*service.db, "SELECT bytes FROM newchinese_seconds WHERE datum = ?", {second}).toLongLong();
        // Each row counted with the longest id (20 characters); these have one.
        QVERIFY2(counted >= carried && counted <= carried + qint64{3} * 20,
                 qPrintable(QStringLiteral("counted %1, carried %2").arg(counted).arg(carried)));
    }

    // A second filled to its bound by the largest words the window makes:
    // the word that would pass it is stamped a second later, and a learner's
    // download reads the words of both whole.
    void aFullSecondMovesTheNextWordOn()
    {
        servicetest::Loopback service;
        QVERIFY(service.ok());
        // The newest word, stamped ahead of the clock, is followed: every
        // word goes to its second however long the test takes.
        const QString ahead = serviceClock(*service.db, QStringLiteral("+10 minutes"));
        QVERIFY(service.db->run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', 'yi1', ?)", {ahead})
                    .isActive());
        QStringList stamps;
        for (int i = 0; i < 60 && (stamps.isEmpty() || stamps.last() == ahead); ++i) {
            SOAPSender sender;
            const QueryAnswer sent = RemoteQuery(sender, service.host(), Shape::NewWordInsert,
                                                 {kLargestCodes, kLargestPinyin}, QueryRead::FirstRow);
            QVERIFY2(sent.ok, qPrintable(sent.error));
            stamps << text(*service.db, "SELECT datum FROM newchinese WHERE id = ?", {sent.rows.value(0, 0)});
        }
        const QString next = plainSecondsAfter(ahead, 1);
        QCOMPARE(stamps.last(), next);
        const qint64 full = bytesOfSecond(*service.service, ahead);
        const qint64 moved = bytesOfSecond(*service.service, next);
        QVERIFY2(full <= served::kMostNewWordBytesInASecond && full + moved > served::kMostNewWordBytesInASecond,
                 qPrintable(QStringLiteral("%1 and %2 bytes").arg(full).arg(moved)));

        // An ordinary word goes on in the second that has room.
        SOAPSender sender;
        const QueryAnswer small = RemoteQuery(sender, service.host(), Shape::NewWordInsert,
                                              {QStringLiteral("&H4E8C"), QStringLiteral("er4")}, QueryRead::FirstRow);
        QVERIFY2(small.ok, qPrintable(small.error));
        QCOMPARE(text(*service.db, "SELECT datum FROM newchinese WHERE id = ?", {small.rows.value(0, 0)}), next);

        QTemporaryDir folder;
        const platform::Schema schema = dictionary::wordDictionarySchema();
        const auto words = platform::Database::open(folder.filePath("words.mdb"), &schema);
        QVERIFY(words);
        QVERIFY(testsupport::writeSetting(folder.path(), "lastpost", "2000-01-01 00:00:00"));
        const exchange::NewWordsReceived got =
            exchange::NewWordsDownload::download(sender, service.host(), folder.path(), *words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.passedOver.lines, QStringList{});
        QCOMPARE(got.added, stamps.size() + 2);
        QVERIFY(!got.more);
    }

    // Two services on one file (as two processes would be) flooded with the
    // largest words at once: no second holds more than its bound, no stamp
    // goes back, none runs further than the stated span past the latest time
    // the clock showed (an hour ahead of it after it went back), and each
    // word past that is refused with a fault that says so. Small bounds, so
    // that a flood of some 30 MB meets them.
    void aFloodOfTheLargestWordsNeverRunsPastItsSpan_data()
    {
        QTest::addColumn<bool>("clockWentBack");
        QTest::newRow("the clock as it is") << false;
        QTest::newRow("in the hour after the clock went back") << true;
    }
    void aFloodOfTheLargestWordsNeverRunsPastItsSpan()
    {
        QFETCH(bool, clockWentBack);
        constexpr qint64 kBytes = qint64{1024} * 1024;
        constexpr int kAhead = 3;
        constexpr int kEach = 40;
        QTemporaryDir dir;
        const auto db = service::CentralDatabase::open(dir.filePath("central.db"));
        QVERIFY(db);
        QString latest = serviceClock(*db);
        if (clockWentBack) {
            // Words came until the clock went back an hour; its latest time
            // stays an hour ahead.
            latest = serviceClock(*db, QStringLiteral("+59 minutes"));
            QVERIFY(db->run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', 'yi1', ?)",
                            {plainSecondsAfter(latest, -2)})
                        .isActive());
            QVERIFY(db->run("UPDATE newchinese_clock SET latest = ?", {latest}).isActive());
        }
        const QString newestBefore = text(*db, "SELECT max(datum) FROM newchinese");

        const service::StatementRunner first(*db, {kBytes, kAhead});
        const service::StatementRunner second(*db, {kBytes, kAhead});
        const QString statement = serviceStatement(Shape::NewWordInsert, {kLargestCodes, kLargestPinyin})->text();
        std::latch start(2);
        std::atomic<int> stored{0};
        std::atomic<int> refused{0};
        std::atomic<int> failed{0};
        const auto flood = [&](const service::StatementRunner* runner) {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) {
                const service::RunResult result = runner->run(runner->prepare(statement));
                if (result.ok)
                    ++stored;
                else if (result.refused && result.error.contains("faster than the service stamps them"))
                    ++refused;
                else
                    ++failed;
            }
        };
        std::thread one(flood, &first);
        std::thread other(flood, &second);
        one.join();
        other.join();
        if (!clockWentBack)
            latest = serviceClock(*db);
        QCOMPARE(failed.load(), 0);
        QVERIFY2(refused.load() > 0 && stored.load() > 0,
                 qPrintable(QStringLiteral("%1 stored, %2 refused").arg(stored.load()).arg(refused.load())));

        const service::GetDataService reader(*db);
        QString previous = newestBefore;
        QSqlQuery stamps =
            db->run(QStringLiteral("SELECT datum FROM newchinese WHERE datum >= ? ORDER BY id"), {newestBefore});
        QStringList seconds;
        while (stamps.next()) {
            const QString stamp = stamps.value(0).toString();
            QVERIFY2(stamp >= previous, qPrintable(stamp + " after " + previous));
            QVERIFY2(stamp <= plainSecondsAfter(latest, kAhead), qPrintable(stamp + " past " + latest));
            if (seconds.isEmpty() || seconds.last() != stamp)
                seconds << stamp;
            previous = stamp;
        }
        for (const QString& s : seconds)
            QVERIFY2(bytesOfSecond(reader, s) <= kBytes, qPrintable(s));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestNewWordStamps>(argc, argv);
}
#include "new_word_stamps_test.moc"
