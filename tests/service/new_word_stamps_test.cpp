#include "../webservice/FakeHttpServer.h"
#include "LearnerFolder.h"
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"
#include "support/SettingsRecord.h"

#include "CentralDatabase.h"
#include "GetDataService.h"
#include "StatementRunner.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
#include "exchange/AnimationDownload.h"
#include "exchange/ExchangeTimes.h"
#include "exchange/NewWordsDownload.h"
#include "strokes/AnimationPage.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RemoteQuery.h"
#include "webservice/ServiceBounds.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <latch>
#include <limits>
#include <thread>

using namespace webservice;

namespace {

using servicetest::localText;
using servicetest::TestClock;

// The largest word the new-word window makes, its pinyin of the character
// the answer escapes most.
const QString kLargestCodes = QStringLiteral("&H4E00").repeated(newword::kMaxTextLength / 6);
const QString kLargestPinyin(newword::kMaxTextLength, QLatin1Char('"'));
// As long a stroke list as a page may hold.
const QString kLargestStrokes = QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(10000);

const QString kStampForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// `stamp` moved on by `seconds`, as plain wall-clock text.
QString plainSecondsAfter(const QString& stamp, int seconds)
{
    QDateTime t = QDateTime::fromString(stamp, kStampForm);
    t.setTimeSpec(Qt::UTC);
    return t.addSecs(seconds).toString(kStampForm);
}

QString text(const platform::Database& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db.run(sql, values);
    return q.next() ? q.value(0).toString() : QString();
}

// A page as the stroke editor sends it.
QString page(const QString& strokes)
{
    return strokes::AnimationPage::wrap(strokes);
}

// The bytes the rows stamped `second` take in the service's answer to
// `shape` (the new words, or the animation download): its answer from the
// second before, less its answer from that second.
qint64 bytesOfSecond(const service::GetDataService& service, const QString& second, Shape shape = Shape::NewWords)
{
    const auto answer = [&service, shape](const QString& from) {
        return service.handle(servicetest::envelope({serviceStatement(shape, {from})->text()}), protocol::kSoapAction)
            .body.size();
    };
    return answer(plainSecondsAfter(second, -1)) - answer(second);
}

// Characters the service and the learner both know, from the number 20000
// on, with no animation yet.
constexpr int kCharacters = 200;
constexpr qint64 kFirstCharacter = 20000;

// One thing the service's admin, its contributors or its clock do, or a
// learner's download.
struct Step {
    enum Kind {
        Clock,        // the clock shows the start + `seconds`
        Add,          // contributors add `count`, each stamped the start + `seconds` (unless kAnyStamp)
        Vandal,       // a vandal adds `count` of the largest the window or the stroke editor makes
        AdminStamp,   // the admin stores a row stamped the start + `seconds` with the sqlite3 shell
        AdminDelete,  // ... then deletes it
        AdminRestamp, // ... or stamps it with the clock's time
        Download,     // the learner lists and downloads `count` (in up to `seconds` downloads), and then has
                      // every one the service holds, once
        Backup,       // the admin copies the service's file (VACUUM INTO)
        Restore,      // ... and starts the service again with that copy in place of its file
        NewService,   // the school starts a new service, on an empty file that knows the characters
        FromPeer,     // the learner downloads from a peer that serves beside what the service serves an admin's
                      // row stamped "9999-12-31 23:59:59" ("no end"), and that row comes
        AtTheEnd,     // the learner's "lastpost" or "lastpost2" stands at "9999-12-31 23:59:59", where a
                      // program that followed such a row left it
        // Animations alone:
        Upload, // the bulk upload stores a page of its own for `characters`, again too
        Listed, // the learner's list shows `count` she lacks, or `characters` when given
    };
    Kind kind = Clock;
    qint64 seconds = 0;
    int count = 0;
    int animations = -1; // the count of animations, where it is not `count`
    QString characters{};
};
constexpr qint64 kAnyStamp = std::numeric_limits<qint64>::min();
constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;

Step clockAt(qint64 seconds)
{
    return {Step::Clock, seconds};
}
Step add(int count, qint64 stampedAt = kAnyStamp)
{
    return {Step::Add, stampedAt, count};
}
Step vandal(int count)
{
    return {Step::Vandal, 0, count};
}
Step adminStamp(qint64 seconds)
{
    return {Step::AdminStamp, seconds};
}
Step adminDelete()
{
    return {Step::AdminDelete};
}
Step adminRestamp()
{
    return {Step::AdminRestamp};
}
Step download(int count, int downloads = 1)
{
    return {Step::Download, downloads, count};
}
Step download(int words, int animations, int downloads)
{
    return {Step::Download, downloads, words, animations};
}
Step backup()
{
    return {Step::Backup};
}
Step restore()
{
    return {Step::Restore};
}
Step newService()
{
    return {Step::NewService};
}
Step fromPeer()
{
    return {Step::FromPeer};
}
Step atTheEnd()
{
    return {Step::AtTheEnd};
}
const QString kLastSecond = QStringLiteral("9999-12-31 23:59:59");
Step upload(const QString& characters)
{
    return {Step::Upload, 0, 0, -1, characters};
}
Step listed(int count)
{
    return {Step::Listed, 0, count};
}
Step listed(const QString& characters)
{
    return {Step::Listed, 0, int(characters.size()), -1, characters};
}

// The characters the steps name, beside the numbered ones.
const QString kNamed = QStringLiteral("丁七");

// A service with its clock under the test's hand, and a learner's program
// folder. `bounds`: the learner's, with the service's second of words held
// at a third of her answer, as the real ones are.
class Exchange {
public:
    Exchange(bool animations, const QDateTime& start, const exchange::NewWordsBounds& bounds = {})
        : m_animations(animations)
        , m_start(start)
        , m_bounds(bounds)
    {
        m_clock.set(start);
        // A small second for the animations, so that a vandal's largest
        // pages fill some.
        m_stamping = m_clock.stamping(1024 * 1024);
        if (bounds.answerBytes < exchange::NewWordsBounds{}.answerBytes)
            m_stamping.wordBytesInASecond = bounds.answerBytes / 3;
        m_service = std::make_unique<servicetest::Loopback>(
            service::HttpLimits{}, service::GetDataService::kMaxAnswerBytes, QHostAddress::LocalHost, m_stamping);
        m_ok = m_service->ok() && m_learner.ok() && m_learner.know(*m_service->db, characterNumbers());
    }
    bool ok() const { return m_ok; }
    const servicetest::Loopback& service() const { return *m_service; }
    // The learner's download asked from "lastpost2" as it stands.
    exchange::AnimationsReceived downloadNow()
    {
        SOAPSender sender;
        return exchange::AnimationDownload::download(sender, m_service->host(), m_learner.path(),
                                                     testsupport::readSetting(m_learner.path(), "lastpost2"),
                                                     *m_learner.characters);
    }
    QString at(qint64 seconds) const { return localText(m_start.addSecs(seconds)); }

    // Runs `step`; an error, empty when it went as it should.
    QString run(const Step& step)
    {
        switch (step.kind) {
        case Step::Clock: m_clock.set(m_start.addSecs(step.seconds)); return {};
        case Step::Add:
        case Step::Vandal:
            for (int i = 0; i < step.count; ++i) {
                QString stamp;
                if (QString why = contribute(step.kind == Step::Vandal, &stamp); !why.isEmpty())
                    return why;
                if (step.kind == Step::Add && step.seconds != kAnyStamp && stamp != at(step.seconds))
                    return QStringLiteral("stamped %1, not %2").arg(stamp, at(step.seconds));
            }
            return {};
        case Step::AdminStamp: {
            const QString stamp = at(step.seconds);
            if (m_animations) {
                m_adminRow = nextCharacter();
                return admin("UPDATE chinese SET madeby = 'admin', uploaded = ?, strokes = ? WHERE nummer = ?",
                             {stamp, page(QStringLiteral("#2PR:7,7;")), m_adminRow});
            }
            QSqlQuery made = m_service->db->run(
                "INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', 'admin', ?) RETURNING id", {stamp});
            if (!made.next())
                return QStringLiteral("the admin's row was not stored");
            m_adminRow = made.value(0).toLongLong();
            return {};
        }
        case Step::AdminDelete:
            return m_animations ? admin("DELETE FROM chinese WHERE nummer = ?", {m_adminRow})
                                : admin("DELETE FROM newchinese WHERE id = ?", {m_adminRow});
        case Step::AdminRestamp: {
            const QString now = localText(m_clock.now());
            return m_animations ? admin("UPDATE chinese SET uploaded = ? WHERE nummer = ?", {now, m_adminRow})
                                : admin("UPDATE newchinese SET datum = ? WHERE id = ?", {now, m_adminRow});
        }
        case Step::Download:
            return m_animations ? downloadAnimations(step.animations >= 0 ? step.animations : step.count)
                                : downloadWords(step.count, int(step.seconds));
        case Step::Backup:
            m_backup = m_learner.folder.filePath(QStringLiteral("backup%1.db").arg(++m_services));
            return admin("VACUUM INTO ?", {m_backup});
        case Step::Restore: {
            const QString file = m_learner.folder.filePath(QStringLiteral("central%1.db").arg(++m_services));
            if (!QFile::copy(m_backup, file))
                return QStringLiteral("the backup was not copied");
            return startService(file);
        }
        case Step::NewService: {
            if (QString why = startService(m_learner.folder.filePath(QStringLiteral("central%1.db").arg(++m_services)));
                !why.isEmpty())
                return why;
            return servicetest::LearnerFolder::serviceKnows(*m_service->db, characterNumbers())
                       ? QString()
                       : QStringLiteral("the new service does not know the characters");
        }
        case Step::FromPeer: return m_animations ? animationsFromPeer() : wordsFromPeer();
        case Step::AtTheEnd:
            return testsupport::writeSetting(m_learner.path(), m_animations ? "lastpost2" : "lastpost", kLastSecond)
                       ? QString()
                       : QStringLiteral("the place was not written");
        case Step::Upload:
            for (const QChar c : step.characters) {
                SOAPSender sender;
                const QueryAnswer up =
                    RemoteQuery(sender, m_service->host(), Shape::BulkAnimationUpdate,
                                {QStringLiteral("5/1/2024"), page(QStringLiteral("#1PR:%1,3;").arg(++m_added)),
                                 qint64(c.unicode())},
                                QueryRead::PostOnly);
                if (!up.ok)
                    return up.error;
            }
            return {};
        case Step::Listed: return listAnimations(step.count, step.characters);
        }
        return {};
    }

private:
    // The numbered characters and the named ones.
    static QList<qint64> characterNumbers()
    {
        QList<qint64> numbers;
        for (int i = 0; i < kCharacters; ++i)
            numbers << kFirstCharacter + i;
        for (const QChar c : kNamed)
            numbers << c.unicode();
        return numbers;
    }

    QString admin(const char* sql, const QVariantList& values)
    {
        QString error;
        return m_service->db->run(QString::fromLatin1(sql), values, &error).isActive() ? QString() : error;
    }
    // The service stopped, and started again on `file`.
    QString startService(const QString& file)
    {
        m_service.reset();
        m_service = std::make_unique<servicetest::Loopback>(file, m_stamping);
        return m_service->ok() ? QString() : QStringLiteral("the service did not start on ") + file;
    }
    qint64 nextCharacter() { return kFirstCharacter + m_used++; }

    // A new word through the new-word window's statement, or an animation
    // through the stroke editor's.
    QString contribute(bool largest, QString* stamp)
    {
        SOAPSender sender;
        ++m_added;
        if (!m_animations) {
            const QueryAnswer made = RemoteQuery(sender, m_service->host(), Shape::NewWordInsert,
                                                 {largest ? kLargestCodes : QStringLiteral("&H4E8C"),
                                                  largest ? kLargestPinyin : QStringLiteral("er%1").arg(m_added)},
                                                 QueryRead::FirstRow);
            if (!made.ok)
                return made.error;
            *stamp = text(*m_service->db, "SELECT datum FROM newchinese WHERE id = ?", {made.rows.value(0, 0)});
            return {};
        }
        const qint64 nummer = nextCharacter();
        const QString strokes = largest ? kLargestStrokes : QStringLiteral("#1PR:%1,2;").arg(m_added);
        const QueryAnswer up = RemoteQuery(sender, m_service->host(), Shape::AnimationUpload,
                                           {QStringLiteral("2024-05-01"), QStringLiteral("Ann"),
                                            QStringLiteral("1999-01-01 00:00:00"), page(strokes), nummer},
                                           QueryRead::PostOnly);
        if (!up.ok)
            return up.error;
        *stamp = text(*m_service->db, "SELECT uploaded FROM chinese WHERE nummer = ?", {nummer});
        return {};
    }

    // "Connect to server", then "Download", again while more are waiting.
    QString downloadWords(int expected, int downloads)
    {
        int added = 0;
        for (int turn = 1;; ++turn) {
            SOAPSender sender;
            const exchange::NewWordList listed = exchange::NewWordsDownload::list(
                sender, m_service->host(), m_learner.path(), *m_learner.words, {}, m_bounds);
            if (!listed.ok)
                return QStringLiteral("the list: ") + listed.error;
            const exchange::NewWordsReceived got = exchange::NewWordsDownload::download(
                sender, m_service->host(), m_learner.path(), *m_learner.words, {}, {}, m_bounds);
            if (!got.ok || !got.passedOver.lines.isEmpty())
                return QStringLiteral("the download: %1 %2").arg(got.error, got.passedOver.text());
            if (!listed.more && !got.more && listed.words.size() != got.added)
                return QStringLiteral("the list showed %1, the download added %2")
                    .arg(listed.words.size())
                    .arg(got.added);
            if (got.lastpost >= QLatin1String(served::kHorizonStamp))
                return QStringLiteral("\"lastpost\" moved to %1 (the download added %2)")
                    .arg(got.lastpost)
                    .arg(got.added);
            added += got.added;
            if (!got.more)
                break;
            if (turn >= downloads)
                return QStringLiteral("more are waiting after %1 downloads, which added %2").arg(turn).arg(added);
        }
        if (added != expected)
            return QStringLiteral("the download added %1, not %2").arg(added).arg(expected);
        // Every word the service holds is in the dictionary, and nothing is
        // there twice.
        const dictionary::WordDictionary dictionary(*m_learner.words);
        QSqlQuery words = m_service->db->run("SELECT id, datum, chinese, pinyin FROM newchinese");
        while (words.next()) {
            if (!dictionary
                     .wasDownloaded({words.value(0).toLongLong(), words.value(1).toString(), words.value(2).toString(),
                                     words.value(3).toString()})
                     .value_or(false))
                return QStringLiteral("the learner lacks word %1").arg(words.value(0).toLongLong());
        }
        if (text(*m_learner.words, "SELECT count(*) FROM chinese")
            != text(*m_learner.words, "SELECT count(*) FROM downloadedstamps"))
            return QStringLiteral("a word came twice");
        return {};
    }

    // A download from a peer that serves, after the words the service
    // serves from her place, an admin's row stamped at the last second there
    // is (as a service did before it stopped serving such rows).
    QString wordsFromPeer()
    {
        const std::optional<ServiceStatement> asked = serviceStatement(
            Shape::NewWords,
            {exchange::ExchangeTimes::askedFrom(testsupport::readSetting(m_learner.path(), "lastpost"))});
        QString words = QString::fromUtf8(
            m_service->service->handle(servicetest::envelope({asked->text()}), protocol::kSoapAction).body);
        const qsizetype last = words.lastIndexOf(QLatin1String("&lt;z:row "));
        if (last < 0)
            return QStringLiteral("the service's answer has no row to copy");
        QString row = words.mid(last, words.indexOf(QLatin1String("/&gt;"), last) + 5 - last);
        row.replace(QRegularExpression(QStringLiteral(" id=&quot;\\d+&quot;")),
                    QStringLiteral(" id=&quot;999999&quot;"))
            .replace(QRegularExpression(QStringLiteral("datum=&quot;[^&]*&quot;")),
                     QStringLiteral("datum=&quot;9999-12-31T23:59:59&quot;"))
            .replace(QRegularExpression(QStringLiteral("pinyin=&quot;[^&]*&quot;")),
                     QStringLiteral("pinyin=&quot;admin&quot;"));
        words.insert(words.indexOf(QLatin1String("/&gt;"), last) + 5, row);
        const std::optional<ServiceStatement> translations =
            serviceStatement(Shape::NewWordTranslations, {qint64(999999)});
        FakeHttpServer peer;
        peer.setFirstAnswers({FakeHttpServer::http(200, words.toUtf8())});
        peer.setAnswer(FakeHttpServer::http(
            200,
            m_service->service->handle(servicetest::envelope({translations->text()}), protocol::kSoapAction).body));
        SOAPSender sender;
        const exchange::NewWordsReceived got = exchange::NewWordsDownload::download(
            sender, peer.host(), m_learner.path(), *m_learner.words, {}, {}, m_bounds);
        if (!got.ok || got.added != 1)
            return QStringLiteral("the download from the peer: %1, added %2").arg(got.error).arg(got.added);
        return {};
    }

    QString downloadAnimations(int expected)
    {
        SOAPSender sender;
        const exchange::AnimationList listed =
            exchange::AnimationDownload::list(sender, m_service->host(), m_learner.path(), *m_learner.characters);
        if (!listed.ok)
            return listed.error;
        // "Download" does nothing after a list of none.
        if (listed.numbers.isEmpty() && !lacking().isEmpty())
            return QStringLiteral("the list shows none, and the learner lacks %1").arg(lacking());
        const exchange::AnimationsReceived got = exchange::AnimationDownload::download(
            sender, m_service->host(), m_learner.path(), listed.lastpost2, *m_learner.characters);
        return afterDownload(got, expected);
    }

    // The download went whole, stored `expected`, and left the learner
    // every animation the service holds, with "lastpost2" below the
    // horizon.
    QString afterDownload(const exchange::AnimationsReceived& got, int expected)
    {
        if (!got.ok)
            return QStringLiteral("the download: ") + got.error;
        if (got.stored != expected)
            return QStringLiteral("the download stored %1, not %2").arg(got.stored).arg(expected);
        if (const QString missing = lacking(); !missing.isEmpty())
            return QStringLiteral("the learner lacks the animation of %1").arg(missing);
        const QString lastpost2 = testsupport::readSetting(m_learner.path(), "lastpost2");
        if (exchange::ExchangeTimes::inHorizon(lastpost2) || lastpost2 != got.lastpost2)
            return QStringLiteral("\"lastpost2\" is %1, the download said %2").arg(lastpost2, got.lastpost2);
        return {};
    }

    // The characters whose animation on the service the learner lacks.
    QString lacking() const
    {
        QString missing;
        QSqlQuery uploads = m_service->db->run("SELECT nummer, strokes FROM chinese WHERE uploaded IS NOT NULL");
        while (uploads.next()) {
            if (text(*m_learner.characters, "SELECT strokeanimation FROM chinese WHERE nummer = ?", {uploads.value(0)})
                != uploads.value(1).toString())
                missing += exchange::AnimationDownload::character(uploads.value(0).toLongLong());
        }
        return missing;
    }

    // The learner's list shows `count` characters, each one she lacks, or
    // exactly `characters`.
    QString listAnimations(int count, const QString& characters)
    {
        SOAPSender sender;
        const exchange::AnimationList listed =
            exchange::AnimationDownload::list(sender, m_service->host(), m_learner.path(), *m_learner.characters);
        if (!listed.ok)
            return listed.error;
        QString shown;
        for (const qint64 nummer : listed.numbers)
            shown += exchange::AnimationDownload::character(nummer);
        const QString missing = lacking();
        const bool right =
            characters.isEmpty()
                ? shown.size() == count
                      && std::all_of(shown.cbegin(), shown.cend(), [&missing](QChar c) { return missing.contains(c); })
                : shown == characters;
        return right ? QString()
                     : QStringLiteral("the list shows %1 (%2), not %3; the learner lacks %4")
                           .arg(shown)
                           .arg(shown.size())
                           .arg(characters.isEmpty() ? QString::number(count) : characters, missing);
    }

    // The same of the animations: the admin stores a row at the end of
    // time, and the peer serves the service's own answer with that row
    // (given a stamp below it on a copy of the file, and then its own in the
    // answer).
    QString animationsFromPeer()
    {
        m_adminRow = nextCharacter();
        if (QString why = admin("UPDATE chinese SET madeby = 'admin', uploaded = ?, strokes = ? WHERE nummer = ?",
                                {kLastSecond, page(QStringLiteral("#2PR:9,9;")), m_adminRow});
            !why.isEmpty())
            return why;
        const QString copy = m_learner.folder.filePath(QStringLiteral("peer.db"));
        QFile::remove(copy);
        if (QString why = admin("VACUUM INTO ?", {copy}); !why.isEmpty())
            return why;
        const QString standIn = QStringLiteral("9998-12-31 23:59:59");
        const auto peer = platform::Database::open(copy, nullptr);
        if (!peer
            || !peer->run("UPDATE chinese SET uploaded = ? WHERE uploaded = ?", {standIn, kLastSecond}).isActive())
            return QStringLiteral("the peer's file");
        const service::GetDataService peerService(*peer, service::GetDataService::kMaxAnswerBytes);
        const QString lastpost2 = testsupport::readSetting(m_learner.path(), "lastpost2");
        QByteArray body =
            peerService
                .handle(servicetest::envelope(
                            {serviceStatement(Shape::NewAnimations, {exchange::ExchangeTimes::askedFrom(lastpost2)})
                                 ->text()}),
                        protocol::kSoapAction)
                .body;
        if (!body.contains("9998-12-31T23:59:59"))
            return QStringLiteral("the peer does not serve the row");
        body.replace("9998-12-31T23:59:59", "9999-12-31T23:59:59");
        FakeHttpServer served(FakeHttpServer::Mode::Answer, FakeHttpServer::http(200, body));
        SOAPSender sender;
        return afterDownload(exchange::AnimationDownload::download(sender, served.host(), m_learner.path(), lastpost2,
                                                                   *m_learner.characters),
                             1);
    }

    const bool m_animations;
    const QDateTime m_start;
    const exchange::NewWordsBounds m_bounds;
    TestClock m_clock;
    service::Stamping m_stamping;
    QString m_backup;
    int m_services = 0;
    std::unique_ptr<servicetest::Loopback> m_service;
    servicetest::LearnerFolder m_learner;
    bool m_ok = false;
    int m_added = 0;
    int m_used = 0;
    qint64 m_adminRow = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestServiceStamps : public QObject {
    Q_OBJECT

private slots:
    // The autumn hour is that of a zone that has one.
    void initTestCase()
    {
        QVERIFY(qputenv("TZ", "Europe/Berlin"));
        const QDateTime autumn(QDate(2030, 10, 27), QTime(0, 40), Qt::UTC);
        QCOMPARE(localText(autumn), QStringLiteral("2030-10-27 02:40:00"));
        QCOMPARE(localText(autumn.addSecs(30 * kMinute)), QStringLiteral("2030-10-27 02:10:00"));
    }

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

    // The same of the animations uploaded in a second, in the animation
    // download's answer (every column of each row), whoever changes them.
    void theUploadTallyCountsWhatTheAnswerCarries_data()
    {
        QTest::addColumn<QVariantList>("row"); // teckenkod, forenklaform, taken, madeby, strokes
        const QString plain = page(QStringLiteral("#1PR:1,2;3,4;"));
        QTest::newRow("plain") << QVariantList{"&H4E00", "一", "2024-05-01", "Ann", plain};
        QTest::newRow("markup and blanks")
            << QVariantList{R"(<a href="x">)", "&amp;'", QStringLiteral("a\tb\nc\rd"), R"("Ann" & <Bo>)", plain};
        QTest::newRow("empty columns") << QVariantList{QVariant(), QVariant(), QVariant(), "", plain};
        QTest::newRow("beyond the BMP") << QVariantList{"&H4E00", QStringLiteral("\U00020000"), "t", "Ann", plain};
        QTest::newRow("the largest page") << QVariantList{"&H4E00", "一", "2024-05-01", "Ann", page(kLargestStrokes)};
    }
    void theUploadTallyCountsWhatTheAnswerCarries()
    {
        QFETCH(QVariantList, row);
        servicetest::Loopback service;
        QVERIFY(service.ok());
        const QString second = QStringLiteral("2030-05-05 10:00:00");
        for (int i = 0; i < 3; ++i)
            QVERIFY(service.db
                        ->run("INSERT INTO chinese (chineseid, nummer, teckenkod, forenklaform, taken, madeby, "
                              "strokes, summa) VALUES (?, ?, ?, ?, ?, ?, ?, 7)",
                              QVariantList{i + 1, 20000 + i} + row)
                        .isActive());
        // Uploaded now, as an upload or the admin stamps them.
        QVERIFY(service.db->run("UPDATE chinese SET uploaded = ?", {second}).isActive());
        const auto counted = [&service, &second] {
            return text(*service.db, "SELECT bytes FROM chinese_uploaded_seconds WHERE uploaded = ?", {second})
                .toLongLong();
        };
        const qint64 carried = bytesOfSecond(*service.service, second, Shape::NewAnimations);
        // Each row counted with its numbers at their longest and every
        // column there.
        QVERIFY2(counted() >= carried && counted() <= carried + qint64{3} * 346,
                 qPrintable(QStringLiteral("counted %1, carried %2").arg(counted()).arg(carried)));
        // A row changed, then moved to another second, then deleted.
        QVERIFY(service.db->run("UPDATE chinese SET madeby = 'Bo' WHERE chineseid = 1").isActive());
        QVERIFY(counted() >= bytesOfSecond(*service.service, second, Shape::NewAnimations));
        QVERIFY(service.db->run("UPDATE chinese SET uploaded = '2030-05-05 10:00:01' WHERE chineseid = 2").isActive());
        QVERIFY(service.db->run("DELETE FROM chinese WHERE chineseid = 3").isActive());
        const qint64 left = bytesOfSecond(*service.service, second, Shape::NewAnimations);
        QVERIFY2(counted() >= left && counted() <= left + 346, qPrintable(QString::number(counted())));
        QVERIFY(service.db->run("DELETE FROM chinese").isActive());
        QCOMPARE(counted(), 0);
        // The second stays counted: it was stamped.
        QCOMPARE(text(*service.db, "SELECT max(uploaded) FROM chinese_uploaded_seconds"),
                 QStringLiteral("2030-05-05 10:00:01"));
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
        const QString ahead = localText(QDateTime::currentDateTimeUtc().addSecs(10 * kMinute));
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

    // Whatever the service's clock did and whatever its admin stamped, every
    // word and every animation stored reaches a learner who downloads
    // afterwards, once, through the program's own download, and nothing a
    // contributor sends is refused for where the stamps stand.
    void everythingStoredReachesTheLearnerOnce_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::addColumn<QDateTime>("start"); // invalid: now
        QTest::addColumn<QList<Step>>("steps");
        struct Row {
            const char* name;
            QDateTime start;
            QList<Step> steps;
        };
        // 2030-10-27 02:40 in Berlin, summer time; at 03:00 the clocks go
        // back to 02:00.
        const QDateTime autumn(QDate(2030, 10, 27), QTime(0, 40), Qt::UTC);
        const std::vector<Row> rows{
            {"the clock set back a day after a download",
             {},
             {add(2, 0), download(2), clockAt(-kDay), add(2, 0), download(2), clockAt(kMinute), add(1, kMinute),
              download(1)}},
            {"the clock set back ten years after a download",
             {},
             {add(2, 0), download(2), clockAt(-10 * 365 * kDay), add(2, 0), download(2)}},
            {"the clock 14 hours ahead, then set 26 hours back, then right",
             {},
             {clockAt(14 * kHour), add(2), download(2), clockAt(-12 * kHour), add(2, 14 * kHour), clockAt(0),
              add(1, 14 * kHour), download(3)}},
            {"an admin's row a day ahead", {}, {add(1, 0), adminStamp(kDay), download(2), add(3, kDay), download(3)}},
            {"an admin's row a day ahead, downloaded, then deleted",
             {},
             {adminStamp(kDay), download(1), adminDelete(), add(3, kDay), download(3)}},
            {"an admin's row an hour ahead, downloaded, then deleted",
             {},
             {adminStamp(kHour), download(1), adminDelete(), add(3, kHour), download(3)}},
            // The row restamped behind her place is read again: a word of
            // its new stamp, and so another word.
            {"an admin's row a day ahead, downloaded, then stamped with the clock's time",
             {},
             {adminStamp(kDay), download(1), adminRestamp(), add(3, kDay), download(4, 3, 1)}},
            {"an admin's row 31 minutes ahead, then a vandal's largest, then honest ones",
             {},
             {adminStamp(31 * kMinute), download(1), vandal(50), add(5), download(55)}},
            {"many small ones after a row ahead stay in its second",
             {},
             {adminStamp(kHour), add(100, kHour), download(101)}},
            {"the autumn hour",
             autumn,
             {add(2, 0), download(2), clockAt(30 * kMinute), add(2, 0), download(2), clockAt(80 * kMinute),
              add(1, 80 * kMinute), download(1)}},
        };
        for (const bool animations : {false, true}) {
            for (const Row& row : rows)
                QTest::addRow("%s: %s", animations ? "animations" : "words", row.name)
                    << animations << row.start << row.steps;
        }
    }
    void everythingStoredReachesTheLearnerOnce()
    {
        QFETCH(bool, animations);
        QFETCH(QDateTime, start);
        QFETCH(QList<Step>, steps);
        Exchange exchange(animations, start.isValid() ? start : QDateTime::currentDateTimeUtc());
        QVERIFY(exchange.ok());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString why = exchange.run(steps[i]);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i + 1).arg(why)));
        }
    }

    // A learner whose "lastpost" stands ahead of what a service holds (a new
    // service, one restored from a backup, a place at the end of time) gets,
    // through the program's own list and download, every word that service
    // holds that she lacks, once; a catch-up longer than one answer goes on
    // at the next download. Her answers are bounds scaled down: 64 KiB, and
    // the service's second a third of it.
    void aServiceBehindHerPlaceGivesHerWhatSheLacks_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::newRow("an admin's row a day ahead, then a new service with two words")
            << QList<Step>{add(1, 0), adminStamp(kDay), download(2), newService(), add(2, 0), download(2)};
        QTest::newRow("a restored service whose words before the new ones pass one answer")
            << QList<Step>{add(600),    download(600, 4), backup(),         clockAt(14 * kHour), add(2),
                           download(2), restore(),        clockAt(kMinute), add(2, kMinute),     download(2)};
        QTest::newRow("a restore while the stamps were held in one second, then two words")
            << QList<Step>{clockAt(14 * kHour), add(2),      clockAt(0), add(2, 14 * kHour), backup(),
                           add(2, 14 * kHour),  download(6), restore(),  add(2, 14 * kHour), download(2)};
        QTest::newRow("a new service behind her place with more words than one answer")
            << QList<Step>{add(1, 0), adminStamp(kDay), download(2), newService(), add(700), download(700, 4)};
        QTest::newRow("an admin's row at the last second downloaded from a peer, then three words")
            << QList<Step>{add(1, 0), download(1), fromPeer(), add(3, 0), download(3)};
        QTest::newRow("her place already at the last second")
            << QList<Step>{add(2, 0), download(2), atTheEnd(), add(3, 0), download(3), add(1, 0), download(1)};
        QTest::newRow("her place already at the last second, no word held")
            << QList<Step>{atTheEnd(), add(2, 0), download(2)};
    }
    void aServiceBehindHerPlaceGivesHerWhatSheLacks()
    {
        QFETCH(QList<Step>, steps);
        exchange::NewWordsBounds bounds;
        bounds.answerBytes = 64 * 1024;
        Exchange exchange(false, QDateTime::currentDateTimeUtc(), bounds);
        QVERIFY(exchange.ok());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString why = exchange.run(steps[i]);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i + 1).arg(why)));
        }
    }

    // The animation list shows only what the learner has not taken, whatever
    // the service's clock did; a service behind her "lastpost2" (a new one,
    // one restored from a backup) and an admin's row at the end of time keep
    // nothing from her, each animation stored once: through her program's
    // own list and download.
    void theAnimationListShowsWhatSheLacksAndEveryAnimationComes_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::newRow("the clock 14 hours ahead, three downloaded, the clock right, one more")
            << QList<Step>{clockAt(14 * kHour), add(3),    download(3), clockAt(0),
                           add(1, 14 * kHour),  listed(1), download(1), listed(0)};
        QTest::newRow("丁 uploaded again within the held second, then a new 七")
            << QList<Step>{clockAt(14 * kHour), upload("丁"), add(2),       download(3), clockAt(0),
                           upload("丁"),        upload("七"), listed("七"), download(2), listed(0)};
        QTest::newRow("a new service behind lastpost2")
            << QList<Step>{adminStamp(kDay), add(2, kDay), download(3), newService(), add(2, 0), download(2),
                           listed(0),        add(1, 0),    listed(1),   download(1),  listed(0)};
        QTest::newRow("a service restored from a backup behind lastpost2")
            << QList<Step>{add(2, 0),   download(2),     backup(),         clockAt(14 * kHour), add(3, 14 * kHour),
                           download(3), restore(),       clockAt(kMinute), add(2, kMinute),     download(2),
                           listed(0),   add(1, kMinute), listed(1),        download(1),         listed(0)};
        QTest::newRow("an admin's row at the end of time, from a peer that serves it, then uploads")
            << QList<Step>{add(2, 0), download(2), fromPeer(), add(3, 0), download(3), listed(0)};
        QTest::newRow("lastpost2 already at the end of time")
            << QList<Step>{add(2, 0), download(2), atTheEnd(), add(1, 0), download(1), listed(0)};
    }
    void theAnimationListShowsWhatSheLacksAndEveryAnimationComes()
    {
        QFETCH(QList<Step>, steps);
        Exchange exchange(true, QDateTime::currentDateTimeUtc());
        QVERIFY(exchange.ok());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString why = exchange.run(steps[i]);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i + 1).arg(why)));
        }
    }

    // A learner ahead of a service whose animations pass one answer (its
    // bound scaled down) is caught up in as many downloads, each going on
    // where the one before got rather than from the beginning, and each
    // animation stored once.
    void aCatchUpLongerThanOneAnswerGoesOnAtTheNextDownload()
    {
        // Some 3.5 KB a row: an answer holds some 45.
        constexpr int kAnimations = 120;
        servicetest::Loopback service(service::HttpLimits{}, 160 * 1024);
        QVERIFY(service.ok());
        QTemporaryDir folder;
        const platform::Schema schema = dictionary::characterDatabaseSchema();
        const auto characters = platform::Database::open(folder.filePath("zozazad.era"), &schema);
        QVERIFY(characters);
        const QDateTime first(QDate(2030, 5, 1), QTime(10, 0), Qt::UTC);
        const QString strokes = QStringLiteral("19,40;").repeated(500);
        for (int i = 0; i < kAnimations; ++i) {
            QVERIFY(service.db
                        ->run("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES (?, ?, ?, ?)",
                              {i + 1, kFirstCharacter + i, first.addSecs(i / 2).toString(kStampForm),
                               page(QStringLiteral("#1PR:%1,1;").arg(i) + strokes)})
                        .isActive());
            QVERIFY(
                characters->run("INSERT INTO chinese (ChineseID, nummer) VALUES (?, ?)", {i + 1, kFirstCharacter + i})
                    .isActive());
        }
        QVERIFY(testsupport::writeSetting(folder.path(), "lastpost2", "2031-01-01 00:00:00"));
        int stored = 0;
        QStringList places;
        for (int download = 0; download < 30 && stored < kAnimations; ++download) {
            SOAPSender sender;
            const exchange::AnimationsReceived got = exchange::AnimationDownload::download(
                sender, service.host(), folder.path(), testsupport::readSetting(folder.path(), "lastpost2"),
                *characters);
            QVERIFY2(got.ok || got.partial, qPrintable(got.error));
            QVERIFY2(got.received < kAnimations, qPrintable(QString::number(got.received)));
            QCOMPARE(got.caughtUp, download == 0);
            stored += got.stored;
            places << got.lastpost2;
        }
        QCOMPARE(stored, kAnimations);
        QVERIFY2(places.size() > 2, qPrintable(places.join(", ")));
        QStringList sorted = places;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(places, sorted);
        QCOMPARE(places.last(), first.addSecs((kAnimations - 1) / 2).toString(kStampForm));
    }

    // A false sign (her animations of the second of "lastpost2" stamped back
    // by an admin, nothing new) costs one reading from the beginning, once.
    void aFalseSignCostsOneReadingOnce()
    {
        Exchange exchange(true, QDateTime::currentDateTimeUtc());
        QVERIFY(exchange.ok());
        QCOMPARE(exchange.run(add(2, 0)), QString());
        QCOMPARE(exchange.run(download(2)), QString());
        QVERIFY(exchange.service()
                    .db->run("UPDATE chinese SET uploaded = ? WHERE uploaded IS NOT NULL", {exchange.at(-kDay)})
                    .isActive());
        const exchange::AnimationsReceived caughtUp = exchange.downloadNow();
        QVERIFY2(caughtUp.ok && caughtUp.caughtUp && caughtUp.stored == 0, qPrintable(caughtUp.error));
        QCOMPARE(caughtUp.lastpost2, exchange.at(-kDay));
        const exchange::AnimationsReceived next = exchange.downloadNow();
        QVERIFY2(next.ok && !next.caughtUp && next.stored == 0 && next.received == 2, qPrintable(next.error));
        QCOMPARE(exchange.run(add(1, 0)), QString());
        QCOMPARE(exchange.run(listed(1)), QString());
        QCOMPARE(exchange.run(download(1)), QString());
    }

    // An admin's typo in a stamp ("2026-13-45", "abc") is no time: stamps
    // stay times, and every insert and upload is stored.
    void aStampThatIsNoTimeStopsNothing_data()
    {
        QTest::addColumn<QString>("typo");
        QTest::newRow("month 13") << "2099-13-45 10:00:00";
        QTest::newRow("30 February") << "2099-02-30 10:00:00";
        QTest::newRow("letters") << "abc";
        QTest::newRow("the last second there is") << "9999-12-31 23:59:59";
    }
    void aStampThatIsNoTimeStopsNothing()
    {
        QFETCH(QString, typo);
        const QDateTime start = QDateTime::currentDateTimeUtc();
        Exchange exchange(false, start);
        QVERIFY(exchange.ok());
        const platform::Database& db = *exchange.service().db;
        QVERIFY(
            db.run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', 'typo', ?)", {typo}).isActive());
        QVERIFY(db.run("UPDATE chinese SET uploaded = ?, strokes = ? WHERE nummer = ?",
                       {typo, page(QStringLiteral("#1PR:1,1;")), kFirstCharacter})
                    .isActive());
        // The largest fill a second, and move on to the next from a time:
        // 45 words of 41 a second, 20 pages of 15 a second.
        for (int i = 0; i < 45; ++i) {
            SOAPSender sender;
            const QueryAnswer word = RemoteQuery(sender, exchange.service().host(), Shape::NewWordInsert,
                                                 {kLargestCodes, kLargestPinyin}, QueryRead::FirstRow);
            QVERIFY2(word.ok, qPrintable(word.error));
            if (i >= 20)
                continue;
            const QueryAnswer animation = RemoteQuery(sender, exchange.service().host(), Shape::AnimationUpload,
                                                      {QStringLiteral("2024-05-01"), QStringLiteral("Ann"), QString(),
                                                       page(kLargestStrokes), kFirstCharacter + 1 + i},
                                                      QueryRead::PostOnly);
            QVERIFY2(animation.ok, qPrintable(animation.error));
        }
        const QStringList seconds{exchange.at(0), plainSecondsAfter(exchange.at(0), 1)};
        const auto stamps = [&db](const char* sql) {
            QStringList out;
            for (QSqlQuery q = db.run(QString::fromLatin1(sql)); q.next();)
                out << q.value(0).toString();
            return out;
        };
        QCOMPARE(stamps("SELECT DISTINCT datum FROM newchinese WHERE pinyin <> 'typo' ORDER BY datum"), seconds);
        QCOMPARE(stamps("SELECT DISTINCT uploaded FROM chinese WHERE nummer > 20000 AND uploaded IS NOT NULL "
                        "ORDER BY uploaded"),
                 seconds);
    }

    // The bulk upload stores a page for every row of a character's number:
    // each row is stamped after the one before, within its second's bound.
    void anUploadOfManyRowsKeepsEachSecondWithinItsBound()
    {
        constexpr qint64 kBytes = qint64{1024} * 1024;
        constexpr int kRows = 40;
        TestClock clock;
        servicetest::Loopback service(service::HttpLimits{}, service::GetDataService::kMaxAnswerBytes,
                                      QHostAddress::LocalHost, clock.stamping(kBytes));
        QVERIFY(service.ok());
        for (int i = 0; i < kRows; ++i)
            QVERIFY(service.db->run("INSERT INTO chinese (chineseid, nummer) VALUES (?, 30000)", {i + 1}).isActive());
        SOAPSender sender;
        const QueryAnswer up =
            RemoteQuery(sender, service.host(), Shape::BulkAnimationUpdate,
                        {QStringLiteral("5/1/2024"), page(kLargestStrokes), qint64(30000)}, QueryRead::PostOnly);
        QVERIFY2(up.ok, qPrintable(up.error));
        QStringList seconds;
        for (QSqlQuery q = service.db->run("SELECT DISTINCT uploaded FROM chinese ORDER BY uploaded"); q.next();)
            seconds << q.value(0).toString();
        QVERIFY2(seconds.size() >= 3, qPrintable(seconds.join(", ")));
        for (const QString& s : seconds)
            QVERIFY2(bytesOfSecond(*service.service, s, Shape::NewAnimations) <= kBytes, qPrintable(s));
    }

    // A stamp costs the same however many rows and seconds there are: the
    // statements that stamp read no table whole and sort nothing; the newest
    // second is the first its tally's key gives from its newest end.
    void aStampIsFoundByTheIndexes()
    {
        servicetest::Loopback service;
        QVERIFY(service.ok());
        const service::StatementRunner runner(*service.db);
        const std::vector<std::pair<Shape, QList<ServiceSql::Value>>> stamping{
            {Shape::NewWordInsert, {QStringLiteral("&H4E00"), QStringLiteral("yi1")}},
            {Shape::AnimationUpload,
             {QStringLiteral("t"), QStringLiteral("Ann"), QString(), page(QStringLiteral("#1PR:1,2;")), qint64(1)}},
            {Shape::BulkAnimationUpdate, {QStringLiteral("t"), page(QStringLiteral("#1PR:1,2;")), qint64(1)}},
        };
        for (const auto& [shape, values] : stamping) {
            const service::PreparedStatement statement = runner.prepare(serviceStatement(shape, values)->text());
            QVERIFY2(statement.ok && statement.secondBytes, qPrintable(statement.error));
            QSqlQuery plan = service.db->run(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(statement.sql),
                                             statement.binds + statement.bounds
                                                 + QVariantList{*statement.secondBytes, "2030-01-01 00:00:00"});
            QStringList steps;
            while (plan.next())
                steps << plan.value(3).toString();
            const QString all = steps.join('\n');
            QVERIFY2(!steps.isEmpty() && !all.contains("TEMP B-TREE")
                         && !all.contains(QRegularExpression("SCAN (new)?chinese\\b")),
                     qPrintable(all));
            QVERIFY2(all.contains("USING PRIMARY KEY"), qPrintable(all));
        }
    }

    // Two services on one file (as two processes would be) flooded with the
    // largest words and pages at once, far ahead of the clock: nothing is
    // refused, no second holds more than its bound, and no stamp goes back.
    // Small bounds, so that a flood of some 30 MB fills many seconds.
    void aFloodOfTheLargestIsStoredWithinTheSeconds_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::newRow("words") << false;
        QTest::newRow("animations") << true;
    }
    void aFloodOfTheLargestIsStoredWithinTheSeconds()
    {
        QFETCH(bool, animations);
        constexpr qint64 kBytes = qint64{1024} * 1024;
        constexpr int kEach = 40;
        QTemporaryDir dir;
        const auto db = service::CentralDatabase::open(dir.filePath("central.db"));
        QVERIFY(db);
        for (int i = 0; i < 2 * kEach; ++i)
            QVERIFY(db->run("INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)", {i + 1, kFirstCharacter + i})
                        .isActive());
        const QString ahead = localText(QDateTime::currentDateTimeUtc().addSecs(kHour));
        QVERIFY(
            db->run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', 'yi1', ?)", {ahead}).isActive());
        QVERIFY(db->run("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES (1000, 1, ?, 'x')", {ahead})
                    .isActive());

        TestClock clock;
        service::Stamping stamping = clock.stamping(kBytes);
        stamping.wordBytesInASecond = kBytes;
        const service::StatementRunner first(*db, stamping);
        const service::StatementRunner second(*db, stamping);
        std::latch start(2);
        std::atomic<int> stored{0};
        std::atomic<int> failed{0};
        const auto flood = [&](const service::StatementRunner* runner, int from) {
            start.arrive_and_wait();
            for (int i = from; i < from + kEach; ++i) {
                const QString statement =
                    animations ? serviceStatement(Shape::AnimationUpload,
                                                  {QStringLiteral("t"), QStringLiteral("Ann"), QString(),
                                                   page(kLargestStrokes), kFirstCharacter + i})
                                     ->text()
                               : serviceStatement(Shape::NewWordInsert, {kLargestCodes, kLargestPinyin})->text();
                if (runner->run(runner->prepare(statement)).ok)
                    ++stored;
                else
                    ++failed;
            }
        };
        std::thread one(flood, &first, 0);
        std::thread other(flood, &second, kEach);
        one.join();
        other.join();
        QCOMPARE(failed.load(), 0);
        QCOMPARE(stored.load(), 2 * kEach);

        // No second holds more than its bound: the tallies count at least
        // what the answers carry.
        const QString tally = animations ? QStringLiteral("chinese_uploaded_seconds WHERE uploaded")
                                         : QStringLiteral("newchinese_seconds WHERE datum");
        QSqlQuery stamps =
            db->run(animations ? QStringLiteral("SELECT uploaded FROM chinese WHERE nummer >= 20000 ORDER BY uploaded")
                               : QStringLiteral("SELECT datum FROM newchinese WHERE pinyin <> 'yi1' ORDER BY id"));
        QString previous = ahead;
        QStringList seconds;
        while (stamps.next()) {
            const QString stamp = stamps.value(0).toString();
            QVERIFY2(stamp >= previous, qPrintable(stamp + " after " + previous));
            if (seconds.isEmpty() || seconds.last() != stamp)
                seconds << stamp;
            previous = stamp;
        }
        QVERIFY2(seconds.size() > 2, qPrintable(seconds.join(", ")));
        for (const QString& s : seconds)
            QVERIFY2(text(*db, QStringLiteral("SELECT bytes FROM %1 = ?").arg(tally), {s}).toLongLong() <= kBytes,
                     qPrintable(s));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestServiceStamps>(argc, argv);
}
#include "new_word_stamps_test.moc"
