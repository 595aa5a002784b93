// Every row the exchange service serves is one the program reads whole: a
// change whose row the program could not read is refused, a row stored so
// before (or by an admin) is passed over and counted in the log, and the
// admin's query finds it; a row stamped at the end of time is neither served
// nor followed; and no second passes its bound, the last one before the end
// included, until the admin's restamp brings the stamps back. Through the
// program's own statements, lists and downloads, over real HTTP, and the
// admin's files run by the sqlite3 shell beside the running service.
#include "LearnerFolder.h"
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "NewWordTallies.h"
#include "dictionary/WordDictionary.h"
#include "exchange/AnimationDownload.h"
#include "exchange/CharacterReservation.h"
#include "exchange/ContributionStats.h"
#include "exchange/MissingWordQueue.h"
#include "exchange/NewWordsDownload.h"
#include "strokes/AnimationPage.h"
#include "webservice/AnimationBounds.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RemoteQuery.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceBounds.h"
#include "webservice/ServiceStatements.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace webservice;
using servicetest::localText;

namespace {

// Characters both ends know, from this number on, without an animation.
constexpr qint64 kFirst = 20000;
constexpr int kCharacters = 130;

// The last second before the end of time, where the service's stamps end.
const QString kEndOfStamps = QStringLiteral("9998-12-31 23:59:59");

const QString kPage = strokes::AnimationPage::wrap(QStringLiteral("#1PR:19,40;170,38;"));
// The largest page the stroke editor makes.
const QString kLargestPage = strokes::AnimationPage::wrap(
    QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated((strokes::StrokeData::kMaxTextLength - 5) / 6));
// The largest word the new-word window makes, its pinyin of the character
// the answer escapes most.
const QString kLargestCodes = QStringLiteral("&H4E00").repeated(newword::kMaxTextLength / 6);
const QString kLargestPinyin(newword::kMaxTextLength, QLatin1Char('"'));

// An admin's file of sqlite3 commands, where the program folder holds it.
QString adminFile(const char* name)
{
    return QStringLiteral(VELMORA_BUILD_TREE "/bin/admin/") + QLatin1String(name);
}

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
    QString file() const { return m_service->dir.filePath(QStringLiteral("central.db")); }
    QString learnerFolder() const { return m_learner.path(); }

    // The sqlite3 shell run on the service's file, reading the admin's
    // `file`, as her guide tells her to; what it printed.
    std::optional<QString> adminRuns(const char* name, QString* said) const
    {
        return servicetest::sqliteShell({file()}, adminFile(name), said);
    }

    // The first character's row given texts as an admin's copy leaves them:
    // its radical, and, when `animated`, an animation (by 'Bo', the page
    // `page`, uploaded now) but no date; with a reading and a translation, so
    // that "Download Character" may offer it, before all others.
    bool adminsCharacter(const QString& radical, bool animated, const QString& page = kPage) const
    {
        return admin("UPDATE chinese SET kinesisktradikal = ?, summa = 1 WHERE nummer = 20000", {radical})
               && (!animated
                   || admin("UPDATE chinese SET madeby = 'Bo', strokes = ?, uploaded = ? WHERE nummer = 20000",
                            {page, localText(QDateTime::currentDateTimeUtc())}))
               && admin("INSERT INTO transl (chineseid, transls) SELECT chineseid, 'one' FROM chinese WHERE nummer "
                        "IN (20000, 20001)")
               && admin("INSERT INTO pinyin (chineseid, pinyin) SELECT chineseid, 'yi1' FROM chinese WHERE nummer IN "
                        "(20000, 20001)");
    }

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
    // The same posted by hand: the whole HTTP answer.
    QByteArray post(Shape shape, const QList<ServiceSql::Value>& values) const
    {
        return servicetest::exchange(m_service->port(),
                                     servicetest::post(servicetest::envelope({serviceStatement(shape, values)->text()}),
                                                       "Connection: close\r\n"));
    }
    // "Download Character": the character it reserved, or an error.
    exchange::ReservedCharacter downloadCharacter() const
    {
        SOAPSender sender;
        return exchange::CharacterReservation::reserveNext(sender, m_service->host(), QDate::currentDate());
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
    // "Download" again while more are waiting: an error, empty when every
    // word the service holds is then in her dictionary.
    QString learnEveryWord() const
    {
        for (int turn = 0;; ++turn) {
            const exchange::NewWordsReceived got = learnWords();
            if (!got.ok)
                return QStringLiteral("the download: ") + got.error;
            if (!got.more)
                break;
            if (turn == 20)
                return QStringLiteral("more are waiting after 20 downloads");
        }
        const dictionary::WordDictionary dictionary(*m_learner.words);
        for (QSqlQuery q = m_service->db->run("SELECT id, datum, chinese, pinyin FROM newchinese"); q.next();) {
            if (!dictionary
                     .wasDownloaded(
                         {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()})
                     .value_or(false))
                return QStringLiteral("the learner lacks word %1, stamped %2")
                    .arg(q.value(0).toLongLong())
                    .arg(q.value(1).toString());
        }
        return {};
    }
    // The learner's list and download: an error, empty when she then holds
    // every animation the service holds.
    QString learnEveryAnimation() const
    {
        const Learned learned = learnAnimations();
        if (!learned.error.isEmpty())
            return learned.error;
        for (QSqlQuery q = m_service->db->run("SELECT nummer FROM chinese WHERE uploaded IS NOT NULL"); q.next();) {
            if (!holds(q.value(0).toLongLong()))
                return QStringLiteral("the learner lacks the animation of %1").arg(q.value(0).toLongLong());
        }
        return {};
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
        const auto counted = [&db, &value](const std::string& chars) {
            return text(*db, QString::fromStdString("WITH v(x) AS (SELECT ?) SELECT " + chars + " FROM v"), {value})
                .toLongLong();
        };
        QCOMPARE(counted(service::sql::rowChars("x")), carried);
        QVERIFY(counted(service::sql::rowCharsAtMost("x")) >= carried);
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

    // An admin's row stamped at the end of time ("no end"): the service
    // stamps nothing there, so no second passes its bound and later rows are
    // stamped by the clock as always; the row is not served, so no learner's
    // place moves there, and every honest word and animation after it
    // reaches her. Small seconds, filled by a few. (The clock there: see
    // theLastSecondKeepsItsBoundUntilTheAdminRestamps.)
    void aRowAtTheEndOfTimeIsNeitherServedNorFollowed_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::addColumn<QString>("stamp"); // the admin's
        for (const bool animations : {false, true}) {
            const char* kind = animations ? "animations" : "words";
            QTest::addRow("%s: the last second", kind) << animations << QString(kLastSecond);
            QTest::addRow("%s: the second before it, full", kind) << animations << QString(kSecondBefore);
        }
    }
    void aRowAtTheEndOfTimeIsNeitherServedNorFollowed()
    {
        QFETCH(bool, animations);
        QFETCH(QString, stamp);
        constexpr qint64 kWordBytes = 2048;
        constexpr qint64 kAnimationBytes = 8192;
        constexpr int kHonest = 30; // some ten seconds' worth
        const servicetest::CapturedLog log;
        servicetest::TestClock clock;
        service::Stamping stamping = clock.stamping(kAnimationBytes);
        stamping.wordBytesInASecond = kWordBytes;
        Exchange exchange(stamping);
        QVERIFY(exchange.ok());
        if (animations) {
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
            if (q.value(0).toString() == stamp)
                continue;
            QVERIFY2(q.value(0).toString() < served::kHorizonStamp, qPrintable(q.value(0).toString()));
            QVERIFY2(q.value(1).toLongLong() <= (animations ? kAnimationBytes : kWordBytes),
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
        QTRY_VERIFY2(log.contains(QStringLiteral("passed over 1 stamped in the year 9999 or past it")),
                     qPrintable(log.lines().join('\n')));
    }

    // A reservation, an upload and the bulk upload leave a row the program
    // reads whole, counted over every text of the row as it will be stored:
    // the name and page an animation an admin copied in without a date
    // keeps, and the character's own texts. A change that brings the row to
    // its bound is stored; one character more is refused, saying why, and
    // nothing of it is stored; the animation is still listed and downloaded.
    void aChangeOfAnAnimationsRowLeavesOneTheProgramReads_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("radical");   // letters of the character's own radical text
        QTest::addColumn<bool>("animated"); // it holds an admin's animation without a date
        QTest::addColumn<int>("past");      // characters the change leaves the row past its bound
        struct Row {
            const char* name;
            Shape shape;
            int radical;
            bool animated;
        };
        const Row rows[] = {
            {"a reservation of an admin's animation without a date", Shape::CharacterReserve, 0, true},
            {"a reservation of such an animation of a character whose texts are long", Shape::CharacterReserve, 2000,
             true},
            {"a reservation of a character whose texts are long", Shape::CharacterReserve, 2000, false},
            {"an upload for a character whose texts are long", Shape::AnimationUpload, 2000, false},
            {"a bulk upload for a character whose texts are long", Shape::BulkAnimationUpdate, 2000, false},
        };
        for (const Row& r : rows) {
            for (const int past : {0, 1})
                QTest::addRow("%s, %s", r.name, past == 0 ? "at the bound" : "one character past it")
                    << int(r.shape) << r.radical << r.animated << past;
        }
    }
    void aChangeOfAnAnimationsRowLeavesOneTheProgramReads()
    {
        QFETCH(int, shape);
        QFETCH(int, radical);
        QFETCH(bool, animated);
        QFETCH(int, past);
        using webservice::animation::kMostStoredTextChars;
        using webservice::animation::kMostTextChars;
        Exchange exchange;
        QVERIFY(exchange.ok());
        QVERIFY(exchange.adminsCharacter(QString(radical, QLatin1Char('r')), animated));
        // The characters of the texts the change stores that bring the row
        // to the first bound it meets: its stored texts with the name and
        // page it keeps, or every text of the row.
        const qsizetype page = RowsetWriter::readChars(kPage);
        const qsizetype kept = animated ? RowsetWriter::readChars(QStringLiteral("Bo")) + page : 0;
        const qsizetype own =
            RowsetWriter::readChars(text(exchange.db(), "SELECT teckenkod FROM chinese WHERE nummer = 20000"))
            + radical;
        const qsizetype texts = std::min(kMostStoredTextChars - kept, kMostTextChars - kept - own) + past;
        const QString date = QStringLiteral("2030-01-01");
        QList<ServiceSql::Value> values;
        switch (Shape(shape)) {
        case Shape::CharacterReserve:
            values = {QString(texts, QLatin1Char('d')),
                      text(exchange.db(), "SELECT chineseid FROM chinese WHERE nummer = 20000").toLongLong()};
            break;
        case Shape::AnimationUpload:
            values = {date, QString(texts - date.size() - page, QLatin1Char('n')), QString(), kPage, kFirst};
            break;
        default: // the bulk upload, which names its contributor Penwright
            values = {QString(texts - 9 - page, QLatin1Char('d')), kPage, kFirst};
            break;
        }
        const QString before = stored(exchange);
        const QueryAnswer answer = exchange.change(Shape(shape), values);
        if (past == 0) {
            QVERIFY2(answer.ok, qPrintable(answer.error.left(400)));
        } else {
            QVERIFY(!answer.ok);
            QVERIFY2(answer.error.contains("as the program reads a row") && answer.error.contains("nothing was stored"),
                     qPrintable(answer.error.left(400)));
            QCOMPARE(stored(exchange), before);
        }

        const bool served = animated || (past == 0 && Shape(shape) != Shape::CharacterReserve);
        const Exchange::Learned learned = exchange.learnAnimations();
        QVERIFY2(learned.error.isEmpty(), qPrintable(learned.error));
        QCOMPARE(learned.listed, served ? QList<qint64>{kFirst} : QList<qint64>{});
        QCOMPARE(learned.stored, served ? 1 : 0);
        QVERIFY(!served || exchange.holds(kFirst));
    }

    // "Download Character" offers the free characters as it did, an
    // admin's animation without a date among them; only one whose row has
    // no room left for the program's date (its texts at their bound, or the
    // second it was uploaded in full) is passed by for the next, rather than
    // offered again and again: reserving it is refused, saying why. Its
    // animation is still listed and downloaded.
    void downloadCharacterOffersTheFreeCharacters_data()
    {
        QTest::addColumn<int>("room");        // characters its texts leave below their bound
        QTest::addColumn<bool>("fullSecond"); // its second has room for less than the date
        QTest::addColumn<bool>("offered");
        QTest::newRow("an admin's animation without a date") << 100000 << false << true;
        QTest::newRow("one whose texts leave room for the date") << 10 << false << true;
        QTest::newRow("one whose texts leave room for less") << 9 << false << false;
        QTest::newRow("one uploaded in a second with room for less") << 100000 << true << false;
    }
    void downloadCharacterOffersTheFreeCharacters()
    {
        QFETCH(int, room);
        QFETCH(bool, fullSecond);
        QFETCH(bool, offered);
        constexpr qint64 kSecondBytes = 400 * 1024;
        constexpr qint64 kDate = 10; // "yyyy-mm-dd": its characters, and its bytes in the answer
        servicetest::TestClock clock;
        Exchange exchange(clock.stamping(kSecondBytes));
        QVERIFY(exchange.ok());
        // The name 'Bo' and a page of letters.
        const qsizetype page = webservice::animation::kMostStoredTextChars - room - 2;
        QVERIFY(exchange.adminsCharacter({}, true, QString(page, QLatin1Char('p'))));
        QList<qint64> listed{kFirst};
        if (fullSecond) {
            // Another animation uploaded in that second fills it.
            const auto tally = [&exchange] {
                return text(exchange.db(), "SELECT bytes FROM chinese_uploaded_seconds WHERE uploaded = (SELECT "
                                           "uploaded FROM chinese WHERE nummer = 20000)")
                    .toLongLong();
            };
            const char* filler = "UPDATE chinese SET taken = '2030-01-01', madeby = 'Bo', strokes = ?, uploaded = "
                                 "(SELECT uploaded FROM chinese WHERE nummer = 20000) WHERE nummer = 20002";
            QVERIFY(exchange.admin(filler, {QStringLiteral("p")}));
            QVERIFY(exchange.admin(filler, {QString(1 + kSecondBytes - kDate + 1 - tally(), QLatin1Char('p'))}));
            QCOMPARE(tally(), kSecondBytes - kDate + 1);
            listed << kFirst + 2;
        }

        const exchange::ReservedCharacter reserved = exchange.downloadCharacter();
        QVERIFY2(reserved.ok, qPrintable(reserved.error));
        QCOMPARE(reserved.nummer, offered ? kFirst : kFirst + 1);
        if (!offered) {
            const QueryAnswer reservation = exchange.change(
                Shape::CharacterReserve,
                {QStringLiteral("2030-01-01"),
                 text(exchange.db(), "SELECT chineseid FROM chinese WHERE nummer = 20000").toLongLong()});
            QVERIFY(!reservation.ok);
            QVERIFY2(reservation.error.contains(fullSecond ? "a download reads of one second" : "as the program reads")
                         && reservation.error.contains("nothing was stored"),
                     qPrintable(reservation.error.left(400)));
            QCOMPARE(text(exchange.db(), "SELECT coalesce(taken, 'none') FROM chinese WHERE nummer = 20000"),
                     QStringLiteral("none"));
        }
        const Exchange::Learned learned = exchange.learnAnimations();
        QVERIFY2(learned.error.isEmpty(), qPrintable(learned.error));
        QCOMPARE(learned.listed, listed);
        QCOMPARE(learned.received, listed.size());
    }

    // The end of the stamps' range: an admin's row at the last second before
    // the horizon, the service's clock in the year 9999, or a file an older
    // service left with that second past its bound. No second passes its
    // bound: once the last one is full, a change that needs a stamp there is
    // refused with a Server fault that says the admin must restamp, nothing
    // of it is stored, and the log counts it; the learner holds every row
    // stored. The admin's mend, the clock set right and then her restamp
    // file run by the sqlite3 shell beside the running service, brings the
    // stamps back: the next row is stamped below, and reaches the learner
    // whose place had followed the last second. The real seconds, filled by
    // some 40 of the largest.
    void theLastSecondKeepsItsBoundUntilTheAdminRestamps_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::addColumn<QString>("start");
        for (const bool animations : {false, true}) {
            const char* kind = animations ? "animations" : "words";
            QTest::addRow("%s: an admin's row at the last second", kind) << animations << QStringLiteral("admin");
            QTest::addRow("%s: the clock in the year 9999", kind) << animations << QStringLiteral("clock");
            QTest::addRow("%s: the last second already past its bound", kind) << animations << QStringLiteral("past");
        }
    }
    void theLastSecondKeepsItsBoundUntilTheAdminRestamps()
    {
        QFETCH(bool, animations);
        QFETCH(QString, start);
        const qint64 kSecondBytes =
            animations ? served::kMostAnimationBytesInASecond : served::kMostNewWordBytesInASecond;
        const servicetest::CapturedLog log;
        servicetest::TestClock clock;
        Exchange exchange(clock.stamping());
        QVERIFY(exchange.ok());
        const QString name = quotes(animation::kMaxNameLength);
        int used = 0; // the characters animated, from the first on
        // The largest a contributor sends.
        const auto largest = [&] {
            return animations ? exchange.change(Shape::AnimationUpload, {QStringLiteral("2030-01-01"), name, QString(),
                                                                         kLargestPage, kFirst + used++})
                              : exchange.change(Shape::NewWordInsert, {kLargestCodes, kLargestPinyin});
        };
        // A row an admin stores at the last second, the largest or not.
        const auto adminsRow = [&](bool large) {
            return animations ? exchange.admin("UPDATE chinese SET taken = '2030-01-01', madeby = ?, strokes = ?, "
                                               "uploaded = ? WHERE nummer = ?",
                                               {large ? name : QStringLiteral("admin"), large ? kLargestPage : kPage,
                                                kEndOfStamps, kFirst + used++})
                              : exchange.admin("INSERT INTO newchinese (chinese, pinyin, datum) VALUES (?, ?, ?)",
                                               {large ? kLargestCodes : QStringLiteral("&H4E00"),
                                                large ? kLargestPinyin : QStringLiteral("admin"), kEndOfStamps});
        };
        const char* rows =
            animations ? "SELECT count(*) FROM chinese WHERE uploaded IS NOT NULL" : "SELECT count(*) FROM newchinese";
        const char* seconds = animations ? "SELECT uploaded, bytes FROM chinese_uploaded_seconds"
                                         : "SELECT datum, bytes FROM newchinese_seconds";
        if (start == QLatin1String("admin")) {
            QVERIFY(adminsRow(false));
        } else if (start == QLatin1String("clock")) {
            clock.set(QDateTime::fromString(QStringLiteral("9999-06-01 12:00:00"), "yyyy-MM-dd HH:mm:ss"));
        } else {
            for (int i = 0; i < 60; ++i) // some 1.5 times the bound
                QVERIFY(adminsRow(true));
        }

        // The largest until one is refused: nothing of it is stored.
        int taken = 0;
        QString refusal;
        for (; taken < 60 && refusal.isEmpty(); ++taken) {
            const int before = text(exchange.db(), rows).toInt();
            const QueryAnswer sent = largest();
            if (!sent.ok) {
                refusal = sent.error;
                QCOMPARE(text(exchange.db(), rows).toInt(), before);
                --taken;
            }
        }
        QVERIFY2(refusal.contains("The service's stamps have reached the end of their range")
                     && refusal.contains("an admin must set the service's clock right and restamp", Qt::CaseInsensitive)
                     && refusal.contains("not stored"),
                 qPrintable(refusal));
        QVERIFY2(start == QLatin1String("past") ? taken == 0 : taken > 20, qPrintable(QString::number(taken)));
        // The service's fault, not the sender's, and counted in its log.
        const QByteArray fault =
            animations ? exchange.post(Shape::AnimationUpload,
                                       {QStringLiteral("2030-01-01"), name, QString(), kLargestPage, kFirst + used})
                       : exchange.post(Shape::NewWordInsert, {kLargestCodes, kLargestPinyin});
        QVERIFY2(fault.startsWith("HTTP/1.1 500 ") && fault.contains("<faultcode>soap:Server</faultcode>")
                     && fault.contains("reached the end of their range"),
                 fault.left(800).constData());
        QTRY_VERIFY2(log.contains(QStringLiteral("a change could not be made: The service's stamps have reached the "
                                                 "end of their range")),
                     qPrintable(log.lines().join('\n')));
        // Every row is stamped at the last second, which holds no more than
        // its bound (but where an older service left it past it).
        QCOMPARE(text(exchange.db(),
                      animations ? "SELECT count(*) FROM chinese WHERE uploaded <> ?"
                                 : "SELECT count(*) FROM newchinese WHERE datum <> ?",
                      {kEndOfStamps}),
                 QStringLiteral("0"));
        for (QSqlQuery q = exchange.db().run(QString::fromLatin1(seconds)); q.next();)
            QVERIFY2(start == QLatin1String("past") || q.value(1).toLongLong() <= kSecondBytes,
                     qPrintable(q.value(0).toString() + ": " + q.value(1).toString()));
        const char* place = animations ? "lastpost2" : "lastpost";
        QCOMPARE(animations ? exchange.learnEveryAnimation() : exchange.learnEveryWord(), QString());
        QCOMPARE(testsupport::readSetting(exchange.learnerFolder(), place), kEndOfStamps);

        // The mend: the clock set right, then the admin's restamp.
        const QString atLast = text(exchange.db(), rows);
        clock.set(QDateTime::currentDateTimeUtc());
        QString said;
        const std::optional<QString> restamped = exchange.adminRuns("restamp.sql", &said);
        QVERIFY2(restamped, qPrintable(said));
        QVERIFY2(restamped->contains(
                     QStringLiteral("%1 restamped|%2|").arg(animations ? "animations" : "new words", atLast)),
                 qPrintable(*restamped));
        for (QSqlQuery q = exchange.db().run(QString::fromLatin1(seconds)); q.next();)
            QVERIFY2(q.value(0).toString() < kEndOfStamps && q.value(1).toLongLong() <= kSecondBytes,
                     qPrintable(q.value(0).toString() + ": " + q.value(1).toString()));
        const QString next = animations ? exchange.upload(kFirst + used) : exchange.addWord(1);
        QVERIFY2(next.isEmpty(), qPrintable(next));
        QVERIFY(
            text(exchange.db(), animations ? "SELECT max(uploaded) FROM chinese" : "SELECT max(datum) FROM newchinese")
            < kEndOfStamps);
        QCOMPARE(animations ? exchange.learnEveryAnimation() : exchange.learnEveryWord(), QString());
        QVERIFY(animations ? exchange.holds(kFirst + used)
                           : text(exchange.words(), "SELECT count(*) FROM chinese WHERE pinyin = 'er1'") != "0");
        QVERIFY(testsupport::readSetting(exchange.learnerFolder(), place) < kEndOfStamps);
    }

    // The restamp of a last second full of the smallest words, which an
    // admin's rows put there, moves each row once by its key: every row
    // comes below the last second, in its order, no second past its bound.
    // Its time is printed at two sizes, to be read side by side.
    void theRestampMovesAFullLastSecondInItsOrder_data()
    {
        QTest::addColumn<int>("words");
        QTest::newRow("16,000 words") << 16000;
        QTest::newRow("115,000 words, the second full") << 115000;
    }
    void theRestampMovesAFullLastSecondInItsOrder()
    {
        QFETCH(int, words);
        Exchange exchange;
        QVERIFY(exchange.ok());
        QString said;
        const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                            "%1) INSERT INTO newchinese (chinese, pinyin, datum) SELECT '&H4E00', "
                                            "'a', '%2' FROM n")
                                 .arg(words)
                                 .arg(kEndOfStamps);
        QVERIFY2(servicetest::sqliteShell({exchange.file(), QStringLiteral(".timeout 5000"), rows}, {}, &said),
                 qPrintable(said));
        QCOMPARE(text(exchange.db(), "SELECT bytes > ? FROM newchinese_seconds WHERE datum = ?",
                      {served::kMostNewWordBytesInASecond * 9 / 10, kEndOfStamps}),
                 QString::fromLatin1(words > 100000 ? "1" : "0"));

        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> restamped = exchange.adminRuns("restamp.sql", &said);
        const qint64 took = timer.elapsed();
        QVERIFY2(restamped, qPrintable(said));
        qInfo("the restamp moved %d words in %lld ms", words, took);
        QVERIFY2(restamped->contains(QStringLiteral("new words restamped|%1|").arg(words)), qPrintable(*restamped));
        QCOMPARE(text(exchange.db(), "SELECT count(*) FROM newchinese WHERE datum < ?", {kEndOfStamps}),
                 QString::number(words));
        // In the order of their ids, as they were stored.
        QCOMPARE(text(exchange.db(), "SELECT count(*) FROM (SELECT datum, lag(datum) OVER (ORDER BY id) AS before "
                                     "FROM newchinese) WHERE datum < before"),
                 QStringLiteral("0"));
        QCOMPARE(text(exchange.db(), "SELECT count(*) FROM newchinese_seconds WHERE bytes > ? OR datum >= ?",
                      {served::kMostNewWordBytesInASecond, kEndOfStamps}),
                 QStringLiteral("0"));
        const QString next = exchange.addWord(1);
        QVERIFY2(next.isEmpty(), qPrintable(next));
        QVERIFY(text(exchange.db(), "SELECT max(datum) FROM newchinese") < kEndOfStamps);
    }

    // The admin's query of the rows not served finds every row a reading
    // passes over, of each kind the log names, and none other: new words,
    // animations, contributors and missing words past their bounds, or
    // stamped at the end of time; none at their bounds. Her restamp then
    // brings the rows at the end of time to the learner, and the query finds
    // only the rows too long.
    void theAdminsQueryFindsEveryRowNotServed()
    {
        Exchange exchange;
        QVERIFY(exchange.ok());
        const QString now = localText(QDateTime::currentDateTimeUtc());
        const QString horizon = QStringLiteral("9999-12-31 23:59:59");
        const auto chineseid = [&exchange](qint64 nummer) {
            return text(exchange.db(), "SELECT chineseid FROM chinese WHERE nummer = ?", {nummer});
        };
        // A new word's characters and pinyin: 18 each to 785,000 (a word
        // of code groups may have more).
        const char* wordSql = "INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (?, ?, ?, ?)";
        QVERIFY(exchange.admin(wordSql, {1, kLargestCodes, kLargestPinyin, now}));
        QVERIFY(exchange.admin(wordSql, {2, QStringLiteral("&H4E00"), quotes(70000), now}));
        QVERIFY(exchange.admin(wordSql, {3, QStringLiteral("&H4E00"), QStringLiteral("at the end"), horizon}));
        QVERIFY(exchange.admin(wordSql, {4, QStringLiteral("x"), QString(785000 / 18 - 1, QLatin1Char('p')), now}));
        QVERIFY(exchange.admin(wordSql, {5, QStringLiteral("x"), QString(785000 / 18, QLatin1Char('p')), now}));
        // An animation's texts to 261,914: its code (10), a date (10), a
        // name (2), a page.
        const char* animationSql = "UPDATE chinese SET taken = '2030-01-01', madeby = 'Bo', strokes = ?, uploaded = ? "
                                   "WHERE nummer = ?";
        const QString pageAtBound(animation::kMostTextChars - 22, QLatin1Char('p'));
        QVERIFY(exchange.admin(animationSql, {pageAtBound, now, kFirst}));
        QVERIFY(exchange.admin(animationSql, {pageAtBound + QLatin1Char('p'), now, kFirst + 1}));
        QVERIFY(exchange.admin(animationSql, {kPage, horizon, kFirst + 2}));
        // Contributors' names to 262,097, on characters not animated.
        const char* nameSql = "UPDATE chinese SET madeby = ? WHERE nummer = ?";
        QVERIFY(exchange.admin(nameSql, {QString(262097, QLatin1Char('n')), kFirst + 3}));
        QVERIFY(exchange.admin(nameSql, {QString(262097, QLatin1Char('m')) + QLatin1Char('m'), kFirst + 4}));
        // Missing words to 262,102.
        const char* missingSql = "INSERT INTO missingwords (id, word) VALUES (?, ?)";
        QVERIFY(exchange.admin(missingSql, {1, QString(262102, QLatin1Char('w'))}));
        QVERIFY(exchange.admin(missingSql, {2, quotes(262102 / 6 + 1)}));

        const auto notServed = [&exchange](QStringList* lines) {
            QString said;
            const std::optional<QString> found = exchange.adminRuns("rows-not-served.sql", &said);
            if (!found)
                return said;
            for (const QString& line : found->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                *lines << line.section(QLatin1Char('|'), 0, 1);
            lines->sort();
            return QString();
        };
        QStringList found;
        QCOMPARE(notServed(&found), QString());
        QStringList expected{QStringLiteral("new word|2"), QStringLiteral("new word|3"), QStringLiteral("new word|5"),
                             QStringLiteral("animation|") + chineseid(kFirst + 1),
                             QStringLiteral("animation|") + chineseid(kFirst + 2),
                             QStringLiteral("contributor|") + chineseid(kFirst + 4), QStringLiteral("missing word|2"),
                             // Served, its pinyin longer than the program reads.
                             QStringLiteral("new word passed over|4")};
        expected.sort();
        QCOMPARE(found, expected);

        // What the service's own readings pass over, kind by kind.
        const service::StatementRunner runner(exchange.db());
        const auto passedOver = [&runner](Shape shape, const QList<ServiceSql::Value>& values) {
            const std::unique_ptr<service::RowReading> reading =
                runner.read(runner.prepare(serviceStatement(shape, values)->text()), [] { return false; });
            const RowsetWriter writer(reading->columns(), RowsetWriter::Form::ElementText);
            for (QByteArray out; reading->next(writer, out);)
                out.clear();
            return int(reading->passedOver(service::PassedOver::Unreadable)
                       + reading->passedOver(service::PassedOver::AtHorizon));
        };
        const auto listed = [&found](const char* kind) {
            return int(std::count_if(found.cbegin(), found.cend(),
                                     [kind](const QString& line) { return line.startsWith(QLatin1String(kind)); }));
        };
        QCOMPARE(passedOver(Shape::NewWords, {QStringLiteral("2000-01-01 00:00:00")}), listed("new word|"));
        QCOMPARE(passedOver(Shape::NewAnimations, {QStringLiteral("2000-01-01 00:00:00")}), listed("animation|"));
        QCOMPARE(passedOver(Shape::AnimationRanking, {}), listed("contributor|"));
        QCOMPARE(passedOver(Shape::MissingWords, {}), listed("missing word|"));

        // The restamp delivers what stood at the end of time.
        QString said;
        const std::optional<QString> restamped = exchange.adminRuns("restamp.sql", &said);
        QVERIFY2(restamped, qPrintable(said));
        QVERIFY2(restamped->contains("new words restamped|1|") && restamped->contains("animations restamped|1|"),
                 qPrintable(*restamped));
        found.clear();
        QCOMPARE(notServed(&found), QString());
        expected.removeIf([](const QString& line) { return line == "new word|3" || line.startsWith("animation|"); });
        expected << QStringLiteral("animation|") + chineseid(kFirst + 1);
        expected.sort();
        QCOMPARE(found, expected);
        const exchange::NewWordsReceived words = exchange.learnWords();
        QVERIFY2(words.ok && !words.more, qPrintable(words.error));
        QCOMPARE(text(exchange.words(), "SELECT count(*) FROM chinese WHERE pinyin = 'at the end'"),
                 QStringLiteral("1"));
        const Exchange::Learned learned = exchange.learnAnimations();
        QVERIFY2(learned.error.isEmpty(), qPrintable(learned.error));
        QVERIFY(learned.listed.contains(kFirst + 2) && exchange.holds(kFirst + 2));
    }

    // The admin's query also finds every new word the service serves that
    // the learner's program passes over (its characters, pinyin or a
    // translation longer than the window's box, more translations than it
    // takes), and every translation the service leaves out, and none at
    // their bounds: held against the learner's own download.
    void theAdminsQueryFindsEveryWordTheProgramPassesOver()
    {
        using webservice::newword::kMaxTextLength;
        using webservice::newword::kMaxTranslations;
        Exchange exchange;
        QVERIFY(exchange.ok());
        const QString now = localText(QDateTime::currentDateTimeUtc());
        const QString one = QStringLiteral("&H4E00");
        const QString codesAtBound = one.repeated(kMaxTextLength / 6);
        struct Word {
            QString chinese;
            QString pinyin;
            QList<qsizetype> translations; // their lengths, in letters
            qint64 translationCount = 0;   // that many more of one letter
            bool passedOver;
        };
        const QList<Word> words{
            {codesAtBound, QStringLiteral("w1"), {}, 0, false},
            {codesAtBound + one, QStringLiteral("w2"), {}, 0, true},
            {one, QString(kMaxTextLength, QLatin1Char('p')), {}, 0, false},
            {one, QString(kMaxTextLength + 1, QLatin1Char('p')), {}, 0, true},
            // Past the Basic Multilingual Plane each counts two, as the
            // program counts.
            {one, QStringLiteral("\U00020000").repeated(kMaxTextLength / 2 + 1), {}, 0, true},
            {one, QStringLiteral("w6"), {kMaxTextLength}, 0, false},
            {one, QStringLiteral("w7"), {kMaxTextLength + 1}, 0, true},
            {one, QStringLiteral("w8"), {}, kMaxTranslations, false},
            {one, QStringLiteral("w9"), {}, kMaxTranslations + 1, true},
            // The longest translation the service serves.
            {one, QStringLiteral("w10"), {43611}, 0, true},
            // One longer is left out: the word comes with its other one.
            {one, QStringLiteral("w11"), {3, 43612}, 0, false},
        };
        QStringList expected;
        for (qsizetype i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            const qint64 id = i + 1;
            QVERIFY(exchange.admin("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (?, ?, ?, ?)",
                                   {id, w.chinese, w.pinyin, now}));
            for (const qsizetype length : w.translations)
                QVERIFY(exchange.admin("INSERT INTO newtransl (chinaid, transls) VALUES (?, ?)",
                                       {id, QString(length, QLatin1Char('t'))}));
            QVERIFY(exchange.admin("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO newtransl (chinaid, transls) SELECT ?, 't' FROM n WHERE ? > 0",
                                   {w.translationCount, id, w.translationCount}));
            if (w.passedOver)
                expected << QStringLiteral("new word passed over|%1").arg(id);
        }
        expected << QStringLiteral("translation left out|")
                        + text(exchange.db(), "SELECT rowid FROM newtransl WHERE length(transls) = 43612");
        expected.sort();

        QString said;
        const std::optional<QString> found = exchange.adminRuns("rows-not-served.sql", &said);
        QVERIFY2(found, qPrintable(said));
        QStringList listed;
        for (const QString& line : found->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            listed << line.section(QLatin1Char('|'), 0, 1);
        listed.sort();
        QCOMPARE(listed, expected);

        // The learner's download passes over the words listed, and no other.
        const exchange::NewWordsReceived got = exchange.learnWords();
        QVERIFY2(got.ok && !got.more, qPrintable(got.error));
        QStringList passed;
        static const QRegularExpression passedLine(QStringLiteral("^Passed over word (\\d+) "));
        for (const QString& line : got.passedOver.lines)
            passed << QStringLiteral("new word passed over|") + passedLine.match(line).captured(1);
        passed.sort();
        QCOMPARE(got.passedOver.count, qint64(passed.size()));
        QCOMPARE(passed, expected.filter(QStringLiteral("new word passed over|")));
        QCOMPARE(got.added, int(words.size() - passed.size()));
        // The word whose translation was left out came with its other one.
        QCOMPARE(text(exchange.words(), "SELECT group_concat(length(transls)) FROM transl WHERE chinaid IN (SELECT "
                                        "rowid FROM chinese WHERE pinyin = 'w11')"),
                 QStringLiteral("3"));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServedRows>(argc, argv);
}
#include "served_rows_test.moc"
