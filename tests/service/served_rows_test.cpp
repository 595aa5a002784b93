// Every row the exchange service serves is one the program reads whole: a
// change whose row the program could not read is refused, a row stored so
// before (or by an admin) is passed over and counted in the log, and a row
// stamped at the end of time is neither served nor followed. Through the
// program's own statements, lists and downloads, over real HTTP.
#include "LearnerFolder.h"
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "NewWordTallies.h"
#include "exchange/AnimationDownload.h"
#include "exchange/CharacterReservation.h"
#include "exchange/ContributionStats.h"
#include "exchange/MissingWordQueue.h"
#include "exchange/NewWordsDownload.h"
#include "strokes/AnimationPage.h"
#include "webservice/AnimationBounds.h"
#include "webservice/RemoteQuery.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceBounds.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace webservice;
using servicetest::localText;

namespace {

// Characters both ends know, from this number on, without an animation.
constexpr qint64 kFirst = 20000;
constexpr int kCharacters = 40;

const QString kPage = strokes::AnimationPage::wrap(QStringLiteral("#1PR:19,40;170,38;"));
// The largest page the stroke editor makes.
const QString kLargestPage = strokes::AnimationPage::wrap(
    QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated((strokes::StrokeData::kMaxTextLength - 5) / 6));

QString quotes(qsizetype n)
{
    return QString(n, QLatin1Char('"'));
}

QString text(const platform::Database& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db.run(sql, values);
    return q.next() ? q.value(0).toString() : QString();
}

// A service whose clock and seconds the test sets, a learner's program
// folder, and characters both know.
class Exchange {
public:
    explicit Exchange(service::Stamping stamping = servicetest::TestClock().stamping())
    {
        m_service = std::make_unique<servicetest::Loopback>(
            service::HttpLimits{}, service::GetDataService::kMaxAnswerBytes, QHostAddress::LocalHost, stamping);
        m_ok = m_service->ok() && m_learner.ok() && m_learner.know(*m_service->db, kFirst, kCharacters);
    }
    bool ok() const { return m_ok; }
    const platform::Database& db() const { return *m_service->db; }
    const platform::Database& words() const { return *m_learner.words; }

    // A change an admin makes with the sqlite3 shell.
    bool admin(const char* sql, const QVariantList& values = {}) const
    {
        return m_service->db->run(QString::fromLatin1(sql), values).isActive();
    }

    // A statement of the program's, its answer read as the windows read a
    // change's: a fault is an error that says why.
    QueryAnswer change(Shape shape, const QList<ServiceSql::Value>& values) const
    {
        SOAPSender sender;
        return RemoteQuery(sender, m_service->host(), shape, values, QueryRead::FirstRow);
    }

    // The stroke editor's upload, as a contributor makes it.
    QString upload(qint64 nummer, const QString& name = QStringLiteral("Ann")) const
    {
        SOAPSender sender;
        const exchange::AnimationDelivery sent = exchange::CharacterReservation::deliver(
            sender, m_service->host(), nummer, name, QStringLiteral("#1PR:%1,2;").arg(nummer),
            QDateTime::currentDateTime());
        return sent.ok ? QString() : sent.error;
    }

    // The new-word window's insert of an honest word.
    QString addWord(int i) const
    {
        const QueryAnswer made =
            change(Shape::NewWordInsert, {QStringLiteral("&H4E8C"), QStringLiteral("er%1").arg(i)});
        return made.ok ? QString() : made.error;
    }

    // What the learner's "Connect to server" lists, and "Download" then
    // receives and stores.
    struct Learned {
        QString error;
        QList<qint64> listed;
        int received = 0;
        int stored = 0;
    };
    Learned learnAnimations() const
    {
        Learned learned;
        SOAPSender sender;
        const exchange::AnimationList list =
            exchange::AnimationDownload::list(sender, m_service->host(), m_learner.path(), *m_learner.characters);
        if (!list.ok) {
            learned.error = QStringLiteral("the list: ") + list.error;
            return learned;
        }
        learned.listed = list.numbers;
        std::sort(learned.listed.begin(), learned.listed.end());
        const exchange::AnimationsReceived got = exchange::AnimationDownload::download(
            sender, m_service->host(), m_learner.path(), list.lastpost2, *m_learner.characters);
        if (!got.ok)
            learned.error = QStringLiteral("the download: ") + got.error;
        learned.received = got.received;
        learned.stored = got.stored;
        return learned;
    }
    exchange::NewWordsReceived learnWords() const
    {
        SOAPSender sender;
        return exchange::NewWordsDownload::download(sender, m_service->host(), m_learner.path(), *m_learner.words);
    }
    exchange::ContributionFigures statistics() const
    {
        SOAPSender sender;
        return exchange::ContributionStats::fetch(sender, m_service->host());
    }
    // The missing words as the new-word window's "Next" walks them.
    QStringList missingWords() const
    {
        QStringList walked;
        SOAPSender sender;
        qint64 after = 0;
        for (;;) {
            const exchange::MissingWordFetched f = exchange::MissingWordQueue::next(sender, m_service->host(), after);
            if (!f.ok)
                return walked << QStringLiteral("failed: ") + f.error;
            if (!f.word)
                return walked;
            walked << f.word->word.left(20);
            after = f.word->id;
        }
    }

    // Whether the learner holds the animation the service holds for `nummer`.
    bool holds(qint64 nummer) const
    {
        const QString served = text(*m_service->db, "SELECT strokes FROM chinese WHERE nummer = ?", {nummer});
        return !served.isEmpty()
               && text(*m_learner.characters, "SELECT strokeanimation FROM chinese WHERE nummer = ?", {nummer})
                      == served;
    }

private:
    std::unique_ptr<servicetest::Loopback> m_service;
    servicetest::LearnerFolder m_learner;
    bool m_ok = false;
};

// What a change left of the texts it could have stored.
QString stored(const Exchange& exchange)
{
    return text(exchange.db(), "SELECT count(*) || ' ' || total(length(taken)) || ' ' || total(length(madeby)) || ' ' "
                               "|| total(length(strokes)) || ' ' || (SELECT count(*) FROM missingwords) FROM chinese");
}

// A change of the program's statements, as a vandal or the program sends it.
struct Change {
    const char* name;
    Shape shape;
    QList<ServiceSql::Value> values;
    bool stored; // else refused, saying why, and nothing stored
};

std::vector<Change> changes()
{
    using webservice::animation::kMaxNameLength;
    using webservice::animation::kMostStoredTextChars;
    const QString date = QStringLiteral("2030-01-01");
    // A name of letters that brings an upload's texts to their bound.
    const QString atBound(kMostStoredTextChars - date.size() - RowsetWriter::readChars(kPage), QLatin1Char('a'));
    return {
        {"a reservation whose date is 44,000 quotes", Shape::CharacterReserve, {quotes(44000), qint64(1)}, false},
        {"an upload whose date is 44,000 quotes",
         Shape::AnimationUpload,
         {quotes(44000), QStringLiteral("Ann"), QString(), kPage, kFirst},
         false},
        {"an upload whose name is 44,000 quotes",
         Shape::AnimationUpload,
         {date, quotes(44000), QString(), kPage, kFirst},
         false},
        {"a bulk upload whose date is 44,000 quotes",
         Shape::BulkAnimationUpdate,
         {quotes(44000), kPage, kFirst},
         false},
        {"an upload one character past its bound",
         Shape::AnimationUpload,
         {date, atBound + QLatin1Char('a'), QString(), kPage, kFirst},
         false},
        {"an upload at its bound", Shape::AnimationUpload, {date, atBound, QString(), kPage, kFirst}, true},
        {"the stroke editor's longest name, of quotes, with its largest page",
         Shape::AnimationUpload,
         {date, quotes(kMaxNameLength), QString(), kLargestPage, kFirst},
         true},
        {"a bulk upload whose date is 250,000 letters",
         Shape::BulkAnimationUpdate,
         {QString(250000, QLatin1Char('x')), kPage, kFirst},
         true},
        {"a missing word of 100,000 quotes", Shape::MissingWordInsert, {quotes(100000)}, false},
        {"a missing word at its bound", Shape::MissingWordInsert, {quotes(262102 / 6)}, true},
    };
}

// A row an admin stores with the sqlite3 shell, on the first character or
// in the missing words.
struct AdminRow {
    const char* name;
    const char* sql; // its values, in this order: a text, the clock's time
    QString value;
    bool served;       // the animation is listed and downloaded
    bool counted;      // its contributor is in the statistics
    bool firstMissing; // the missing word comes first, before an honest one
    QString log;       // what the service's log says at once of the first reading that passes it over
};

const char kAnimation[] = "UPDATE chinese SET taken = '2030-01-01', madeby = 'Bo', strokes = ?, uploaded = ? "
                          "WHERE nummer = 20000";
const char kNamed[] = "UPDATE chinese SET taken = '2030-01-01', madeby = ?, uploaded = ?, strokes = 'x' "
                      "WHERE nummer = 20000";
const char kMissing[] = "INSERT INTO missingwords (id, word) SELECT 1, ? WHERE ? IS NOT NULL";

std::vector<AdminRow> adminRows()
{
    using webservice::animation::kMostTextChars;
    const QString unreadable = QStringLiteral("a reading of animations (chinese) passed over 1 longer than the "
                                              "program reads as one row");
    const QString missing = QStringLiteral("a reading of missing words (missingwords) passed over 1 longer");
    // A page of letters that brings every text of the row to its bound:
    // the code (6 characters, its "&" five), the date, the name.
    const QString pageAtBound(kMostTextChars - 10 - 10 - 2, QLatin1Char('p'));
    // The longest name of the ranking's row, and word of the missing words'.
    const QString nameAtBound(262097, QLatin1Char('n'));
    const QString wordAtBound(262102, QLatin1Char('w'));
    return {
        {"an animation whose name is 44,000 quotes", kNamed, quotes(44000), false, false, false, unreadable},
        {"an animation whose date is 44,000 quotes",
         "UPDATE chinese SET taken = ?, madeby = 'Bo', uploaded = ?, strokes = 'x' WHERE nummer = 20000", quotes(44000),
         false, true, false, unreadable},
        {"an animation whose page is 300,000 letters", kAnimation, QString(300000, QLatin1Char('p')), false, true,
         false, unreadable},
        {"an animation whose character's code is 44,000 quotes",
         "UPDATE chinese SET teckenkod = ?, madeby = 'Bo', uploaded = ?, strokes = 'x' WHERE nummer = 20000",
         quotes(44000), false, true, false, unreadable},
        // Its numbers at their longest (a character the learner does not
        // know) and every column there: the longest row the service sends,
        // 262,144 characters, which the program reads whole.
        {"an animation at the bound of a row",
         "UPDATE chinese SET chineseid = -9223372036854775807, nummer = -9223372036854775807, "
         "summa = -9223372036854775807, forenklaform = '', traditionellform = '', kinesisktradikal = '', "
         "taken = '2030-01-01', madeby = 'Bo', strokes = ?, uploaded = ? WHERE nummer = 20000",
         pageAtBound,
         true,
         true,
         false,
         {}},
        {"an animation one character past it", kAnimation, pageAtBound + QLatin1Char('p'), false, true, false,
         unreadable},
        // Too long for the download, not for the statistics, which carry the
        // name alone.
        {"a name at the bound of the ranking's row", kNamed, nameAtBound, false, true, false, unreadable},
        {"a name one character past it", kNamed, nameAtBound + QLatin1Char('n'), false, false, false, unreadable},
        {"a missing word of 100,000 quotes", kMissing, quotes(100000), false, false, false, missing},
        {"a missing word at the bound of its row", kMissing, wordAtBound, false, false, true, {}},
        {"a missing word one character past it", kMissing, wordAtBound + QLatin1Char('w'), false, false, false,
         missing},
    };
}

// The stamps an admin may give a row at the end of time.
constexpr char kLastSecond[] = "9999-12-31 23:59:59";
constexpr char kSecondBefore[] = "9999-12-31 23:59:58";

} // namespace

class TestServedRows : public QObject {
    Q_OBJECT

private slots:
    // The characters a text takes in a row are those the rowset carries, as
    // the service reckons them in C++ and in SQL; the cheap reckoning is
    // never below them; a stroke page's tag takes what the bound keeps it.
    void aTextTakesInARowWhatTheRowsetCarries_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("letters") << "Ann";
        QTest::newRow("markup") << R"(<a href="x">&amp;'</a>)";
        QTest::newRow("blanks") << QStringLiteral("a\tb\nc\rd e");
        QTest::newRow("Chinese and tone marks") << QStringLiteral("一 yī ǚ");
        QTest::newRow("beyond the BMP") << QStringLiteral("\U00020000\U0010FFFF");
        QTest::newRow("a control character") << QStringLiteral("a\x01z");
        QTest::newRow("the largest page") << kLargestPage;
    }
    void aTextTakesInARowWhatTheRowsetCarries()
    {
        QFETCH(QString, value);
        const RowsetWriter writer({{"c", "c", "string"}}, RowsetWriter::Form::Document);
        QByteArray empty;
        writer.beginRow(empty);
        writer.text(empty, 0, {});
        writer.endRow(empty);
        QByteArray row;
        writer.beginRow(row);
        writer.text(row, 0, value.toUtf8());
        writer.endRow(row);
        const qsizetype carried = QString::fromUtf8(row).size() - QString::fromUtf8(empty).size();
        QCOMPARE(RowsetWriter::readChars(value), carried);
        QCOMPARE(QString::fromUtf8(empty).size(), writer.frameChars());
        QCOMPARE(RowsetWriter::readChars(value.toUtf8()), carried);
        // What the service counts of a value as it writes it into its answer
        // is never below it.
        QByteArray escaped;
        const RowsetWriter answer({{"c", "c", "string"}}, RowsetWriter::Form::ElementText);
        QVERIFY(answer.text(escaped, 0, value.toUtf8()) >= carried);

        QTemporaryDir dir;
        const auto db = service::CentralDatabase::open(dir.filePath("x.db"));
        QVERIFY(db);
        QCOMPARE(text(*db, QStringLiteral("WITH v(x) AS (SELECT ?) SELECT " VELMORA_ROW_CHARS("x") " FROM v"), {value})
                     .toLongLong(),
                 carried);
        QVERIFY(text(*db, QStringLiteral("WITH v(x) AS (SELECT ?) SELECT " VELMORA_ROW_CHARS_AT_MOST("x") " FROM v"),
                     {value})
                    .toLongLong()
                >= carried);
        if (value == kLargestPage)
            QVERIFY(carried <= strokes::StrokeData::kMaxTextLength + 256);
    }

    // A change that would store a row the program could not read whole is
    // refused, saying why, and nothing of it is stored; the honest change
    // after it reaches the learner, and so does one at the bound.
    void aChangeWhoseRowTheProgramCouldNotReadIsRefused_data()
    {
        QTest::addColumn<int>("change");
        for (std::size_t i = 0; i < changes().size(); ++i)
            QTest::newRow(changes()[i].name) << int(i);
    }
    void aChangeWhoseRowTheProgramCouldNotReadIsRefused()
    {
        QFETCH(int, change);
        const Change c = changes()[std::size_t(change)];
        Exchange exchange;
        QVERIFY(exchange.ok());
        const QString before = stored(exchange);
        const QueryAnswer answer = exchange.change(c.shape, c.values);
        if (c.stored) {
            QVERIFY2(answer.ok, qPrintable(answer.error));
        } else {
            QVERIFY(!answer.ok);
            QVERIFY2(answer.error.contains("as the program reads a row") && answer.error.contains("nothing was stored"),
                     qPrintable(answer.error.left(300)));
            QCOMPARE(stored(exchange), before);
        }

        if (c.shape == Shape::MissingWordInsert) {
            QVERIFY(exchange.change(Shape::MissingWordInsert, {QStringLiteral("apple")}).ok);
            const QStringList expected =
                c.stored ? QStringList{quotes(20), QStringLiteral("apple")} : QStringList{QStringLiteral("apple")};
            QCOMPARE(exchange.missingWords(), expected);
            return;
        }
        const QString honest = exchange.upload(kFirst + 1);
        QVERIFY2(honest.isEmpty(), qPrintable(honest));
        const Exchange::Learned learned = exchange.learnAnimations();
        QVERIFY2(learned.error.isEmpty(), qPrintable(learned.error));
        const bool uploaded = c.stored && c.shape != Shape::CharacterReserve;
        const QList<qint64> listed = uploaded ? QList<qint64>{kFirst, kFirst + 1} : QList<qint64>{kFirst + 1};
        QCOMPARE(learned.listed, listed);
        QCOMPARE(learned.stored, uploaded ? 2 : 1);
        QVERIFY(exchange.holds(kFirst + 1));
        QVERIFY(!uploaded || exchange.holds(kFirst));
        const exchange::ContributionFigures figures = exchange.statistics();
        QVERIFY2(figures.ok, qPrintable(figures.error));
    }

    // A row stored before the changes were bounded, or by an admin, that the
    // program could not read whole is passed over and counted in the
    // service's log, and every honest row after it reaches the learner: the
    // list does not show it, the download does not stop at it, the
    // statistics read. The longest row the program reads is served.
    void aStoredRowTheProgramCouldNotReadIsPassedOver_data()
    {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < adminRows().size(); ++i)
            QTest::newRow(adminRows()[i].name) << int(i);
    }
    void aStoredRowTheProgramCouldNotReadIsPassedOver()
    {
        QFETCH(int, row);
        const AdminRow r = adminRows()[std::size_t(row)];
        const servicetest::CapturedLog log;
        Exchange exchange;
        QVERIFY(exchange.ok());
        QVERIFY(exchange.admin(r.sql, {r.value, localText(QDateTime::currentDateTimeUtc())}));
        const QString honest = exchange.upload(kFirst + 1);
        QVERIFY2(honest.isEmpty(), qPrintable(honest));
        QVERIFY(exchange.change(Shape::MissingWordInsert, {QStringLiteral("apple")}).ok);

        const QStringList queue = r.firstMissing ? QStringList{r.value.left(20), QStringLiteral("apple")}
                                                 : QStringList{QStringLiteral("apple")};
        QCOMPARE(exchange.missingWords(), queue);
        const Exchange::Learned learned = exchange.learnAnimations();
        QVERIFY2(learned.error.isEmpty(), qPrintable(learned.error));
        QList<qint64> uploads;
        for (QSqlQuery q = exchange.db().run("SELECT nummer FROM chinese WHERE uploaded IS NOT NULL ORDER BY nummer");
             q.next();)
            uploads << q.value(0).toLongLong();
        const bool served = uploads.size() > 1 && r.served;
        QCOMPARE(learned.listed, served ? uploads : QList<qint64>{kFirst + 1});
        QCOMPARE(learned.received, served ? 2 : 1);
        QVERIFY(exchange.holds(kFirst + 1));
        const exchange::ContributionFigures figures = exchange.statistics();
        QVERIFY2(figures.ok, qPrintable(figures.error));
        // The statistics carry the name alone: only a name the program could
        // not read is left out of them, of the total as of the ranking.
        const QString admin = text(exchange.db(), "SELECT madeby FROM chinese WHERE uploaded IS NOT NULL AND "
                                                  "madeby <> 'Ann'")
                                  .left(2);
        const QStringList contributors =
            r.counted ? QStringList{QStringLiteral("An"), admin} : QStringList{QStringLiteral("An")};
        QCOMPARE(figures.total, contributors.size());
        QStringList ranked;
        for (const exchange::Contributor& c : figures.ranking)
            ranked << c.madeby.left(2);
        ranked.sort();
        QCOMPARE(ranked, contributors);

        if (r.log.isEmpty())
            QVERIFY2(!log.contains(QStringLiteral("stored rows were not served")), qPrintable(log.lines().join('\n')));
        else
            QTRY_VERIFY2(log.contains(QStringLiteral("stored rows were not served: ") + r.log),
                         qPrintable(log.lines().join('\n')));
    }

    // An admin's row stamped at the end of time ("no end"), or the clock
    // there: the service stamps nothing there, so no second passes its
    // bound and later rows are stamped by the clock as always; the row is
    // not served, so no learner's place moves there, and every honest word
    // and animation after it reaches her. Small seconds, filled by a few.
    void aRowAtTheEndOfTimeIsNeitherServedNorFollowed_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::addColumn<QString>("stamp"); // the admin's, or the clock's when it has no row
        QTest::addColumn<bool>("adminRow");
        for (const bool animations : {false, true}) {
            const char* kind = animations ? "animations" : "words";
            QTest::addRow("%s: the last second", kind) << animations << QString(kLastSecond) << true;
            QTest::addRow("%s: the second before it, full", kind) << animations << QString(kSecondBefore) << true;
            QTest::addRow("%s: the clock in the year 9999", kind)
                << animations << QStringLiteral("9999-06-01 12:00:00") << false;
        }
    }
    void aRowAtTheEndOfTimeIsNeitherServedNorFollowed()
    {
        QFETCH(bool, animations);
        QFETCH(QString, stamp);
        QFETCH(bool, adminRow);
        constexpr qint64 kWordBytes = 2048;
        constexpr qint64 kAnimationBytes = 8192;
        constexpr int kHonest = 30; // some ten seconds' worth
        const servicetest::CapturedLog log;
        servicetest::TestClock clock;
        service::Stamping stamping = clock.stamping(kAnimationBytes);
        stamping.wordBytesInASecond = kWordBytes;
        Exchange exchange(stamping);
        QVERIFY(exchange.ok());
        if (!adminRow) {
            clock.set(QDateTime::fromString(stamp, "yyyy-MM-dd HH:mm:ss"));
        } else if (animations) {
            // A page past the second's bound: the second is full.
            QVERIFY(exchange.admin(kAnimation, {QStringLiteral("p").repeated(int(kAnimationBytes)), stamp}));
        } else {
            QVERIFY(exchange.admin("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', ?, ?)",
                                   {QStringLiteral("p").repeated(int(kWordBytes)), stamp}));
        }
        // The learner reads what there is, then the contributors come.
        if (animations)
            QVERIFY2(exchange.learnAnimations().error.isEmpty(), "the first download");
        else
            QVERIFY2(exchange.learnWords().ok, "the first download");
        for (int i = 0; i < kHonest; ++i) {
            const QString why = animations ? exchange.upload(kFirst + 1 + i) : exchange.addWord(i);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }

        const char* tally = animations ? "SELECT uploaded, bytes FROM chinese_uploaded_seconds"
                                       : "SELECT datum, bytes FROM newchinese_seconds";
        for (QSqlQuery q = exchange.db().run(QString::fromLatin1(tally)); q.next();) {
            if (adminRow && q.value(0).toString() == stamp)
                continue;
            QVERIFY2(q.value(0).toString() < served::kHorizonStamp, qPrintable(q.value(0).toString()));
            // The clock past the end stamps the last second before it, which
            // takes all that comes.
            QVERIFY2(!adminRow || q.value(1).toLongLong() <= (animations ? kAnimationBytes : kWordBytes),
                     qPrintable(q.value(0).toString()));
        }
        if (animations) {
            const Exchange::Learned learned = exchange.learnAnimations();
            QVERIFY2(learned.error.isEmpty(), qPrintable(learned.error));
            QCOMPARE(learned.stored, kHonest);
            QVERIFY(!exchange.holds(kFirst));
        } else {
            const exchange::NewWordsReceived got = exchange.learnWords();
            QVERIFY2(got.ok && !got.more, qPrintable(got.error));
            QCOMPARE(got.added, kHonest);
            QCOMPARE(text(exchange.words(), "SELECT count(*) FROM chinese"), QString::number(kHonest));
        }
        if (adminRow)
            QTRY_VERIFY2(log.contains(QStringLiteral("passed over 1 stamped in the year 9999 or past it")),
                         qPrintable(log.lines().join('\n')));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServedRows>(argc, argv);
}
#include "served_rows_test.moc"
