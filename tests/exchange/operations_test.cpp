#include "../webservice/ClosingProxy.h"
#include "../webservice/FakeHttpServer.h"
#include "ExchangeFixtures.h"
#include "service/ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "dictionary/DictionaryFiles.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
#include "dictionary/WordSearch.h"
#include "exchange/AnimationDownload.h"
#include "exchange/BulkAnimationUpload.h"
#include "exchange/ContributionStats.h"
#include "exchange/ExchangeTimes.h"
#include "exchange/MissingWordQueue.h"
#include "exchange/MissingWordsFile.h"
#include "exchange/MissingWordsUpload.h"
#include "exchange/NewWordUpload.h"
#include "exchange/NewWordsDownload.h"
#include "exchange/ReadingPlaces.h"
#include "exchange/UploadCursor.h"
#include "platform/Database.h"
#include "strokes/AnimationPage.h"
#include "support/SettingsRecord.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RemoteQuery.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <time.h>

using namespace exchangetest;
using namespace exchange;
using namespace webservice;

namespace {

// The service's own answer to the animation download asked from
// `lastpost2`, with a document type declared just before its row `row`.
QByteArray withDocumentTypeAt(const service::GetDataService& service, const QString& lastpost2, int row)
{
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewAnimations, {ExchangeTimes::askedFrom(lastpost2)});
    QByteArray body = service.handle(servicetest::envelope({statement->text()}), protocol::kSoapAction).body;
    qsizetype at = 0;
    for (int r = 0; r <= row; ++r)
        at = body.indexOf("&lt;z:row ", at + 1);
    if (at < 0)
        return {};
    body.insert(at, "&lt;!DOCTYPE x [&lt;!ENTITY e &quot;" + QByteArray(4000, 'A') + "&quot;&gt;]&gt;&amp;e;");
    return FakeHttpServer::http(200, body);
}

} // namespace

class TestExchange : public QObject {
    Q_OBJECT
private:
    // How the service's answer to a download ends.
    enum class Answer { Whole, CutBeforeAnyRow, CutHalfway, RefusedPartWay, Fault };

    std::unique_ptr<servicetest::Loopback> m_service;
    std::unique_ptr<QTemporaryDir> m_folder; // the program folder
    std::unique_ptr<platform::Database> m_words;
    std::unique_ptr<platform::Database> m_characters;

    QString folder() const { return m_folder->path(); }
    QString host() const { return m_service->host(); }
    void central(const QString& sql) { QVERIFY2(m_service->db->run(sql).isActive(), qPrintable(sql)); }
    QString setting(const QString& name) { return testsupport::readSetting(folder(), name); }
    // A contributor's new word 吃 chi1 on the service, with one translation.
    void offerChi(qint64 id, const QString& datum, const QString& translation)
    {
        central(
            QStringLiteral("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (%1, '&H5403', 'chi1', '%2')")
                .arg(id)
                .arg(datum));
        central(QStringLiteral("INSERT INTO newtransl (transls, chinaid) VALUES ('%1', %2)").arg(translation).arg(id));
    }
    // The service's own answer to a statement, as a fake server sends it.
    QByteArray answerTo(Shape shape, const QList<ServiceSql::Value>& values) const
    {
        const std::optional<ServiceStatement> statement = serviceStatement(shape, values);
        return FakeHttpServer::http(
            200, m_service->service->handle(servicetest::envelope({statement->text()}), protocol::kSoapAction).body);
    }
    // The settings record with "lastpost" made unwritable (until the
    // trigger "frozen" is dropped); none when it could not be done.
    std::unique_ptr<platform::Database> freezeLastpost() const
    {
        auto settings = platform::Database::open(m_folder->filePath("Ownsettings.mdb"), nullptr);
        if (!settings
            || !settings
                    ->run("CREATE TRIGGER frozen BEFORE UPDATE OF lastpost ON Settings "
                          "BEGIN SELECT RAISE(ABORT, 'frozen'); END")
                    .isActive())
            return nullptr;
        return settings;
    }
    // Whether a download took the service's word of `row` (id, datum, chinese, pinyin).
    bool took(const QSqlQuery& row) const
    {
        return dictionary::WordDictionary(*m_words)
            .wasDownloaded(
                {row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()})
            .value_or(false);
    }
    // "Connect to server" lists `listed`, then "Download" adds `added` words to `words`.
    void listThenDownload(const platform::Database& words, const QStringList& listed, int added)
    {
        SOAPSender sender;
        QCOMPARE(NewWordsDownload::list(sender, host(), folder(), words).words.toList(), listed);
        const NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, added);
    }

private slots:
    void init()
    {
        m_service = std::make_unique<servicetest::Loopback>();
        QVERIFY(m_service->ok());
        m_folder = std::make_unique<QTemporaryDir>();
        QString error;
        const platform::Schema words = dictionary::wordDictionarySchema();
        m_words = platform::Database::open(m_folder->filePath("words.mdb"), &words, &error);
        QVERIFY2(m_words, qPrintable(error));
        const platform::Schema characters = dictionary::characterDatabaseSchema();
        m_characters = platform::Database::open(m_folder->filePath("zozazad.era"), &characters, &error);
        QVERIFY2(m_characters, qPrintable(error));
        QVERIFY(m_characters
                    ->run("INSERT INTO chinese (ChineseID, nummer, teckenkod) VALUES (1, -27073, '&H963F'), "
                          "(2, 19968, '&H4E00')")
                    .isActive());
    }
    void cleanup()
    {
        m_words.reset();
        m_characters.reset();
        m_folder.reset();
        m_service.reset();
    }

    // The value sent for a cursor is one second before it, so that the
    // service's "later than" takes stamps in the cursor's own second too.
    void askedFromTheCursor_data()
    {
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("asked");
        QTest::newRow("plain") << "2024-05-06 07:08:09"
                               << "2024-05-06 07:08:08";
        QTest::newRow("first second of a minute") << "2024-05-06 07:09:00"
                                                  << "2024-05-06 07:08:59";
        QTest::newRow("first second of an hour") << "2024-05-06 08:00:00"
                                                 << "2024-05-06 07:59:59";
        QTest::newRow("first day of a month") << "2024-05-01 00:00:00"
                                              << "2024-04-30 23:59:59";
        QTest::newRow("after a leap day") << "2024-03-01 00:00:00"
                                          << "2024-02-29 23:59:59";
        QTest::newRow("first second of a year") << "2025-01-01 00:00:00"
                                                << "2024-12-31 23:59:59";
        QTest::newRow("no time: sent as it is") << "2024-13-01 00:00:00"
                                                << "2024-13-01 00:00:00";
        QTest::newRow("a date only") << "2026-01-01"
                                     << "2026-01-01";
    }
    void askedFromTheCursor()
    {
        QFETCH(QString, cursor);
        QFETCH(QString, asked);
        QCOMPARE(ExchangeTimes::askedFrom(cursor), asked);
    }

    void newestOfReceivedTimes()
    {
        QCOMPARE(
            ExchangeTimes::newest({"2024-01-02 03:04:05", "", "garbage", "2024-01-02 03:04:06", "2023-12-31 23:59:59"}),
            std::optional<QString>("2024-01-02 03:04:06"));
        QCOMPARE(ExchangeTimes::newest({"", "nonsense"}), std::nullopt);
    }

    // Where a download resumes after its rows stamped `seen`, oldest first:
    // whole, at the newest stamp; cut off, at the stamp before the last one
    // seen, whose rows may go on past the cut, and nowhere when the rows
    // did not come in order.
    void uploadCursor_data()
    {
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QString>("whole"); // empty: nothing
        QTest::addColumn<QString>("cut");
        QTest::newRow("nothing") << QStringList{} << QString() << QString();
        QTest::newRow("one second") << QStringList{"2030-01-01 00:00:00", "2030-01-01 00:00:00"}
                                    << "2030-01-01 00:00:00" << QString();
        QTest::newRow("three seconds") << QStringList{"2030-01-01 00:00:00", "2030-01-01 00:00:00",
                                                      "2030-01-01 00:00:05", "2030-01-01 00:01:00",
                                                      "2030-01-01 00:01:00"}
                                       << "2030-01-01 00:01:00"
                                       << "2030-01-01 00:00:05";
        QTest::newRow("out of order") << QStringList{"2030-01-01 00:00:00", "2030-01-01 00:00:05",
                                                     "2030-01-01 00:00:01", "2030-01-01 00:00:09"}
                                      << "2030-01-01 00:00:09" << QString();
        QTest::newRow("a stamp that is no time")
            << QStringList{"2030-01-01 00:00:00", "soon", "2030-01-01 00:00:05", "2030-01-01 00:00:09"}
            << "2030-01-01 00:00:09" << QString();
    }
    void uploadCursor()
    {
        QFETCH(QStringList, seen);
        QFETCH(QString, whole);
        QFETCH(QString, cut);
        UploadCursor cursor;
        for (const QString& stamp : seen)
            cursor.seen(stamp);
        QCOMPARE(cursor.whole().value_or(QString()), whole);
        QCOMPARE(cursor.cut().value_or(QString()), cut);
    }

    // What a reading asked from a place shows of the service, row by row in
    // its order: a row she holds of the place's second, or that the service
    // is behind the place. A word of hers is known by its stamp too, so the
    // first row past the place decides; an animation by its character alone,
    // which an upload again stamps later, so only the answer's end does.
    void aReadingShowsWhetherTheServiceIsBehindItsPlace_data()
    {
        QTest::addColumn<bool>("restamped");   // her rows are known whatever their stamp (the animations')
        QTest::addColumn<bool>("checked");     // she holds rows of the place's second, 10:00:00
        QTest::addColumn<QStringList>("rows"); // their times ("" for none), "+" where she holds the row
        QTest::addColumn<bool>("whole");       // the answer ended after them
        QTest::addColumn<int>("verdict");
        using V = PlaceCheck::Verdict;
        struct Row {
            const char* name;
            bool checked;
            QStringList rows;
            bool whole;
            V stamped;
            V restamped;
        };
        const std::vector<Row> table{
            {"hers first", true, {"10:00:00+", "10:00:01"}, true, V::Holds, V::Holds},
            {"others of the place, then hers", true, {"10:00:00", "10:00:00+"}, false, V::Holds, V::Holds},
            {"others of the place, then later", true, {"10:00:00", "10:00:01+"}, true, V::Behind, V::Holds},
            {"later rows, then hers stamped again", true, {"10:00:07", "10:00:09+"}, true, V::Behind, V::Holds},
            {"later rows only", true, {"10:00:07", "10:00:08"}, true, V::Behind, V::Behind},
            {"later rows only, cut", true, {"10:00:07", "10:00:08"}, false, V::Behind, V::Open},
            {"no row", true, {}, true, V::Behind, V::Behind},
            {"cut within the place's second", true, {"10:00:00"}, false, V::Open, V::Holds},
            {"no stamp and an earlier one show nothing",
             true,
             {"", "09:59:59+", "10:00:00+"},
             true,
             V::Holds,
             V::Holds},
            {"a place she holds nothing of", false, {}, true, V::Holds, V::Behind},
            {"a place she holds nothing of, a later row", false, {"10:00:08"}, true, V::Holds, V::Holds},
        };
        for (const Row& row : table) {
            QTest::addRow("words: %s", row.name) << false << row.checked << row.rows << row.whole << int(row.stamped);
            QTest::addRow("animations: %s", row.name)
                << true << row.checked << row.rows << row.whole << int(row.restamped);
        }
    }
    void aReadingShowsWhetherTheServiceIsBehindItsPlace()
    {
        QFETCH(bool, restamped);
        QFETCH(bool, checked);
        QFETCH(QStringList, rows);
        QFETCH(bool, whole);
        QFETCH(int, verdict);
        const auto second = [](QString time) {
            time.remove(QLatin1Char('+'));
            return time.isEmpty() ? time : QStringLiteral("2030-01-01 ") + time;
        };
        PlaceCheck check({second("10:00:00"), checked},
                         restamped ? PlaceCheck::Rows::Restamped : PlaceCheck::Rows::Stamped);
        for (const QString& row : rows)
            check.row(second(row), row.endsWith(QLatin1Char('+')));
        if (whole)
            check.ended();
        QCOMPARE(int(check.verdict()), verdict);
        // The beginning is never behind.
        PlaceCheck beginning(ReadingPlaces::Place{},
                             restamped ? PlaceCheck::Rows::Restamped : PlaceCheck::Rows::Stamped);
        QCOMPARE(beginning.ended(), PlaceCheck::Verdict::Holds);
    }

    // The places a reading is asked from, one after another while each
    // shows the service behind it: her place, then seconds she holds words
    // of, the newest below it and ever further back, then the beginning;
    // from the horizon, those below it. "*": a place she holds words of.
    void thePlacesOfAReadingGoBackFromHers_data()
    {
        const QStringList held{"2030-01-01 10:00:05", "2030-01-01 10:00:04", "2030-01-01 10:00:03",
                               "2030-01-01 10:00:02", "2030-01-01 10:00:01", "9999-12-31 23:59:59"};
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("at a second she holds words of")
            << "2030-01-01 10:00:05" << held
            << QStringList{"2030-01-01 10:00:05*", "2030-01-01 10:00:04*", "2030-01-01 10:00:03*",
                           "2030-01-01 10:00:01*", ""};
        QTest::newRow("at one she holds none of")
            << "2030-01-01 10:00:09" << held << QStringList{"2030-01-01 10:00:09"};
        QTest::newRow("in the horizon") << "9999-12-31 23:59:59" << held
                                        << QStringList{"2030-01-01 10:00:05*", "2030-01-01 10:00:04*",
                                                       "2030-01-01 10:00:02*", ""};
        QTest::newRow("in the horizon, nothing held below it")
            << "9999-06-01 00:00:00" << QStringList{"9999-12-31 23:59:59"} << QStringList{""};
        QTest::newRow("no time") << "2005-03-12 14:60:00" << held << QStringList{"2005-03-12 14:60:00"};
        QTest::newRow("the beginning") << "" << held << QStringList{""};
    }
    void thePlacesOfAReadingGoBackFromHers()
    {
        QFETCH(QString, cursor);
        QFETCH(QStringList, held);
        QFETCH(QStringList, places);
        ReadingPlaces reading(
            cursor, [&held](const QString& second, QString*) { return std::optional(held.contains(second)); },
            [&held](const QString& second, QString*) {
                QStringList before;
                qint64 nth = 0;
                for (const QString& h : held) {
                    if (h < second && ReadingPlaces::picked(++nth))
                        before << h;
                }
                return std::optional(before);
            });
        QStringList got;
        QString error;
        std::optional<ReadingPlaces::Place> place = reading.first(&error);
        QCOMPARE(reading.movesBack(), ExchangeTimes::inHorizon(cursor));
        // Until a place that shows nothing of the service.
        for (; place; place = place->checked ? reading.earlier(&error) : std::nullopt)
            got << place->from + (place->checked ? QStringLiteral("*") : QString());
        QCOMPARE(got, places);
        QCOMPARE(reading.movesBack(), places.size() > 1 || ExchangeTimes::inHorizon(cursor));
    }

    // The words of her place deleted on the service (an admin's row ahead
    // put right) look like a service behind her place: it costs one reading
    // more, once, "lastpost" moves back to where that reading got, and no
    // word is lost or comes twice.
    void aFalseSignCostsOneReadingMoreOnce()
    {
        offerChi(1, "2030-05-05 10:00:00", "one");
        offerChi(2, "2030-05-05 10:00:05", "ahead");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        listThenDownload(*m_words, {"吃", "吃"}, 2);
        QVERIFY(!QTest::currentTestFailed());
        central("DELETE FROM newchinese WHERE id = 2");
        ClosingProxy proxy(m_service->port(), [](int, int) { return ClosingProxy::Fate::Pass; });
        const QByteArray reading = "from newchinese where datum";
        const auto download = [&](int added, int readings, const QString& lastpost) {
            SOAPSender sender;
            const int before = proxy.received(reading);
            const NewWordsReceived got = NewWordsDownload::download(sender, proxy.host(), folder(), *m_words);
            QVERIFY2(got.ok, qPrintable(got.error));
            QCOMPARE(got.added, added);
            QCOMPARE(proxy.received(reading) - before, readings);
            QCOMPARE(setting("lastpost"), lastpost);
        };
        download(0, 2, "2030-05-05 10:00:00");
        download(0, 1, "2030-05-05 10:00:00");
        // The service stamps in its newest second: the word comes.
        offerChi(3, "2030-05-05 10:00:05", "three");
        download(1, 1, "2030-05-05 10:00:05");
        QCOMPARE(count(*m_words, "SELECT count(*) FROM transl WHERE transls IN ('one', 'ahead', 'three')"), 3);
    }

    void missingWordsLeaveTheFileOnlyOnceAccepted()
    {
        for (const QString& w : QStringList{"apple", "x'); delete from missingwords; --", "bad\x01word", "pear"})
            QVERIFY(exchange::MissingWordsFile::append(folder(), w));
        SOAPSender sender;
        const MissingWordsSent sent = MissingWordsUpload::send(sender, host(), folder());
        QVERIFY(!sent.ok); // one word could not be sent, and the caller is told so
        QCOMPARE(sent.sent, (QStringList{"apple", "x'); delete from missingwords; --", "pear"}));
        QCOMPARE(sent.kept, QStringList{"bad\x01word"});
        QSqlQuery q = m_service->db->run("SELECT word FROM missingwords ORDER BY id");
        QStringList onService;
        while (q.next())
            onService << q.value(0).toString();
        QCOMPARE(onService, sent.sent);
        QStringList inFile;
        QVERIFY(exchange::MissingWordsFile::read(folder(), &inFile));
        QCOMPARE(inFile, QStringList{"bad\x01word"});
    }

    void newWordsComeInWholeWithTheirOwnTranslations()
    {
        // One word uploaded by the entry window's path, one by another
        // contributor with an id beyond 32 bits.
        SOAPSender sender;
        const NewWordSent up = NewWordUpload().send(sender, host(), "&H4E00&H4E8C", "yi1 er4", "one two; twelve", 0);
        QVERIFY2(up.ok, qPrintable(up.error));
        QCOMPARE(up.translationsSent, 2);
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (5000000000, '&H963F', 'a1', '2031-12-31 "
                "23:59:59')");
        central("INSERT INTO newtransl VALUES ('prefix', 5000000000)");
        central("INSERT INTO newtransl VALUES ('not mine', 705032704)"); // the big id cut to 32 bits
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));

        const NewWordList listed = NewWordsDownload::list(sender, host(), folder(), *m_words);
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QCOMPARE(listed.words.toList(), (QStringList{QStringLiteral("一二"), QStringLiteral("阿")}));

        const NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 2);
        QCOMPARE(got.lastpost, QStringLiteral("2031-12-31 23:59:59"));
        QCOMPARE(setting("lastpost"), got.lastpost);
        const dictionary::WordDictionary dict(*m_words);
        const auto one = dict.findByTranslation(" twelve", dictionary::Match::Exact);
        QCOMPARE(one.size(), size_t(1));
        QCOMPARE(one[0].chinese, QStringLiteral("&H4E00&H4E8C"));
        QCOMPARE(dict.translationsOf(one[0].chinaid), (QStringList{"one two", " twelve"}));
        const auto a = dict.findByPinyin("a1", dictionary::Match::Exact);
        QCOMPARE(a.size(), size_t(1));
        QCOMPARE(dict.translationsOf(a[0].chinaid), QStringList{"prefix"});

        // Nothing newer: the word of the cursor's second comes again but is
        // neither listed nor added twice, and lastpost stays.
        QCOMPARE(NewWordsDownload::list(sender, host(), folder(), *m_words).words.toList(), QStringList{});
        const NewWordsReceived again = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY(again.ok);
        QCOMPARE(again.added, 0);
        QCOMPARE(setting("lastpost"), QStringLiteral("2031-12-31 23:59:59"));
        QCOMPARE(dict.findByPinyin("a1", dictionary::Match::Exact).size(), size_t(1));
    }

    // Words and animations stamped in the same second as the newest one of
    // a download, or in the next, after that download: none is skipped and
    // none comes twice.
    void stampsInTheCursorsSecondAreNeverSkipped()
    {
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (1, '&H4E00', 'yi1', '2030-05-05 "
                "10:00:00')");
        central("INSERT INTO newtransl VALUES ('one', 1)");
        const QString quoted = QString(kPage).replace("'", "''");
        central(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES "
                               "(1, 19968, '2030-05-05 10:00:00', '%1')")
                    .arg(quoted));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", "2000-01-01 00:00:00"));
        SOAPSender sender;
        NewWordsReceived words = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(words.ok, qPrintable(words.error));
        QCOMPARE(words.added, 1);
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:00"));
        AnimationsReceived animations =
            AnimationDownload::download(sender, host(), folder(), setting("lastpost2"), *m_characters);
        QVERIFY2(animations.ok, qPrintable(animations.error));
        QCOMPARE(animations.stored, 1);
        QCOMPARE(setting("lastpost2"), QStringLiteral("2030-05-05 10:00:00"));

        // Stamped later in the same second, and in the next one.
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (2, '&H4E8C', 'er4', '2030-05-05 "
                "10:00:00'), (3, '&H4E09', 'san1', '2030-05-05 10:00:01')");
        central("INSERT INTO newtransl VALUES ('two', 2), ('three', 3)");
        central("INSERT INTO chinese (chineseid, nummer) VALUES (2, -27073)");
        central(
            QStringLiteral("UPDATE chinese SET uploaded = '2030-05-05 10:00:00', strokes = '%1' WHERE chineseid = 2")
                .arg(quoted));
        QVERIFY(m_characters->run("UPDATE chinese SET strokeanimation = NULL WHERE nummer = -27073").isActive());

        const NewWordList listed = NewWordsDownload::list(sender, host(), folder(), *m_words);
        QVERIFY(listed.words.toList().contains(QStringLiteral("二"))
                && listed.words.toList().contains(QStringLiteral("三")));
        words = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(words.ok, qPrintable(words.error));
        QCOMPARE(words.added, 2);
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:01"));
        const dictionary::WordDictionary dict(*m_words);
        for (const char* pinyin : {"yi1", "er4", "san1"})
            QCOMPARE(dict.findByPinyin(pinyin, dictionary::Match::Exact).size(), size_t(1));

        animations = AnimationDownload::download(sender, host(), folder(), setting("lastpost2"), *m_characters);
        QVERIFY2(animations.ok, qPrintable(animations.error));
        QCOMPARE(animations.stored, 1); // -27073; 19968 is already there
        QSqlQuery q = m_characters->run("SELECT strokeanimation FROM chinese WHERE nummer = -27073");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kPage);
    }

    // A new word comes in as a word of its own also where the dictionary
    // holds the same characters and pinyin; a word a download took is not
    // stored again, whichever way its row comes back.
    void newWordsAreTakenOnceEach()
    {
        const dictionary::WordDictionary dict(*m_words);
        QVERIFY(dict.addWord("&H5403", "chi1", {"to eat"}));
        offerChi(10, "2030-05-05 10:00:00", "to munch");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        listThenDownload(*m_words, {QStringLiteral("吃")}, 1);
        QVERIFY(!QTest::currentTestFailed());
        const auto munch = dict.findByTranslation("to munch", dictionary::Match::Exact);
        QCOMPARE(munch.size(), size_t(1));
        QCOMPARE(munch[0].chinese, QStringLiteral("&H5403"));
        QCOMPARE(munch[0].pinyin, QStringLiteral("chi1"));
        QCOMPARE(dict.translationsOf(munch[0].chinaid), QStringList{"to munch"});
        QCOMPARE(dict.findByPinyin("chi1", dictionary::Match::Exact).size(), size_t(2));

        // The newest second asked again: not listed, not stored twice.
        listThenDownload(*m_words, {}, 0);
        QVERIFY(!QTest::currentTestFailed());

        // The words go in but "lastpost" cannot be written: a repeated
        // download asks for them again and adds none of them twice.
        offerChi(11, "2030-05-05 10:00:01", "to chew");
        const auto settings = freezeLastpost();
        QVERIFY(settings);
        SOAPSender sender;
        NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY(!got.ok);
        QCOMPARE(got.added, 1);
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:00"));
        got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QCOMPARE(got.added, 0);
        QVERIFY(settings->run("DROP TRIGGER frozen").isActive());
        got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 0);
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:01"));
        QCOMPARE(dict.findByTranslation("to chew", dictionary::Match::Exact).size(), size_t(1));
        QCOMPARE(dict.findByTranslation("to munch", dictionary::Match::Exact).size(), size_t(1));
        QCOMPARE(dict.findByPinyin("chi1", dictionary::Match::Exact).size(), size_t(3));
    }

    // A learner whose school starts a new service, or restores its database
    // from a backup, meets words whose ids she already had: every word newer
    // than "lastpost" that she does not hold arrives once, a word passed
    // over is remembered the same way, and asked again (after "lastpost"
    // could not be written, or her settings were restored), nothing comes
    // twice. The same with a dictionary an older version wrote, which knew
    // its words by their ids alone; that version's record stays as it read it.
    void wordsReusingIdsArriveOnce_data()
    {
        QTest::addColumn<bool>("restored"); // else a new service
        QTest::addColumn<bool>("older");    // the dictionary an older version wrote
        QTest::newRow("a new service") << false << false;
        QTest::newRow("a restored service") << true << false;
        QTest::newRow("a new service, an older dictionary") << false << true;
        QTest::newRow("a restored service, an older dictionary") << true << true;
    }
    void wordsReusingIdsArriveOnce()
    {
        QFETCH(bool, restored);
        QFETCH(bool, older);
        const QString pastTheWindow = QStringLiteral("replace(hex(zeroblob(16384)), '0', 'a')"); // 32,768 letters
        const auto offer = [](const platform::Database& on, qint64 id, const QString& codes, const QString& pinyin,
                              const QString& datum, const QString& translation) {
            QVERIFY(on.run(QStringLiteral("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (?, ?, %1, ?)")
                               .arg(pinyin),
                           {id, codes, datum})
                        .isActive());
            QVERIFY(on.run("INSERT INTO newtransl (transls, chinaid) VALUES (?, ?)", {translation, id}).isActive());
        };
        // Service A: three words, and a fourth passed over for its pinyin.
        offer(*m_service->db, 1, "&H4E00", "'yi1'", "2030-05-05 10:00:00", "one");
        offer(*m_service->db, 2, "&H4E8C", "'er4'", "2030-05-05 10:00:01", "two");
        offer(*m_service->db, 3, "&H4E09", "'san1'", "2030-05-05 10:00:02", "three");
        offer(*m_service->db, 4, "&H56DB", pastTheWindow, "2030-05-05 10:00:03", "four");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        SOAPSender sender;
        NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 3);
        QCOMPARE(got.passedOver.count, 1);
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:03"));
        if (older)
            QVERIFY(m_words->run("DROP TABLE IF EXISTS downloadedstamps").isActive());

        // Restored from a backup taken after words 1 and 2: the words stored
        // since get the ids 3 and 4 again; else a new service, whose first
        // words reuse ids 1, 2 and 4 (an honest word now).
        std::unique_ptr<servicetest::Loopback> fresh;
        const platform::Database* central = m_service->db.get();
        QString serviceHost = host();
        if (restored) {
            central->run("DELETE FROM newchinese WHERE id > 2");
            central->run("DELETE FROM newtransl WHERE chinaid > 2");
            offer(*central, 3, "&H4E2D", "'zhong1'", "2030-06-01 09:00:00", "middle");
            offer(*central, 4, "&H6587", "'wen2'", "2030-06-01 09:00:01", "writing");
        } else {
            fresh = std::make_unique<servicetest::Loopback>();
            QVERIFY(fresh->ok());
            central = fresh->db.get();
            serviceHost = fresh->host();
            offer(*central, 1, "&H4E2D", "'zhong1'", "2030-06-01 09:00:00", "middle");
            offer(*central, 2, "&H6587", "'wen2'", "2030-06-01 09:00:01", "writing");
            offer(*central, 4, "&H597D", "'hao3'", "2030-06-01 09:00:02", "good");
        }
        const QStringList arriving =
            restored ? QStringList{QStringLiteral("中"), QStringLiteral("文")}
                     : QStringList{QStringLiteral("中"), QStringLiteral("文"), QStringLiteral("好")};
        const NewWordList listed = NewWordsDownload::list(sender, serviceHost, folder(), *m_words);
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QCOMPARE(listed.words.toList(), arriving);
        QCOMPARE(listed.passedOver.count, 0);

        // The words go in, but "lastpost" cannot be written: asked again,
        // none comes twice.
        const auto settings = freezeLastpost();
        QVERIFY(settings);
        got = NewWordsDownload::download(sender, serviceHost, folder(), *m_words);
        QVERIFY(!got.ok);
        QCOMPARE(got.added, int(arriving.size()));
        got = NewWordsDownload::download(sender, serviceHost, folder(), *m_words);
        QCOMPARE(got.added, 0);
        QVERIFY(settings->run("DROP TRIGGER frozen").isActive());
        got = NewWordsDownload::download(sender, serviceHost, folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 0);
        QCOMPARE(got.passedOver.count, 0);
        QVERIFY(setting("lastpost") > QStringLiteral("2030-06-01"));

        // Her settings restored: every word is asked again, from both
        // services, and none is listed, added or passed over again.
        for (const QString& again : {host(), serviceHost}) {
            QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
            const NewWordList none = NewWordsDownload::list(sender, again, folder(), *m_words);
            QVERIFY2(none.ok && none.words.isEmpty() && none.passedOver.count == 0, qPrintable(none.error));
            got = NewWordsDownload::download(sender, again, folder(), *m_words);
            QVERIFY2(got.ok && got.added == 0 && got.passedOver.count == 0, qPrintable(got.error));
        }
        for (const char* pinyin : {"yi1", "er4", "san1", "zhong1", "wen2"})
            QCOMPARE(count(*m_words, QStringLiteral("SELECT count(*) FROM chinese WHERE pinyin = '%1'").arg(pinyin)),
                     1);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), restored ? 5 : 6);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM transl"), restored ? 5 : 6);
        // The record an older version reads: each id once, with the word
        // first downloaded under it.
        QCOMPARE(count(*m_words, "SELECT count(*) FROM downloadedwords"), 4);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM downloadedwords o JOIN chinese c ON c.chinaid = o.chinaid "
                                 "WHERE o.id = 1 AND c.pinyin = 'yi1'"),
                 1);
    }

    // Stamps in the hour the learner's clocks skip and in the hour they
    // repeat (a service kept on UTC, a learner in Central Europe): every
    // word and animation comes, and "lastpost" and "lastpost2" keep the
    // stamps' own text. A stamp that still cannot be read makes a row
    // without one: its word comes all the same.
    void stampsHerClockSkipsOrRepeatsAllCome()
    {
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Stockholm");
        tzset();
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", zone);
            else
                qunsetenv("TZ");
            tzset();
        });
        QVERIFY(!QDateTime(QDate(2026, 3, 29), QTime(2, 30)).isValid());
        offerChi(1, "2026-03-29 01:59:59", "before");
        offerChi(2, "2026-03-29 02:30:00", "skipped");
        offerChi(3, "2026-10-25 02:15:00", "repeated");
        offerChi(4, "2026-10-25 02:45:00", "repeated later");
        const QString quoted = QString(kPage).replace("'", "''");
        central(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES "
                               "(1, 19968, '2026-03-29 02:30:00', '%1'), (2, -27073, '2026-03-29 02:59:59', '%1')")
                    .arg(quoted));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2026-03-01 00:00:00"));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", "2026-03-01 00:00:00"));
        listThenDownload(*m_words, QStringList(4, QStringLiteral("吃")), 4);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(setting("lastpost"), QStringLiteral("2026-10-25 02:45:00"));
        SOAPSender sender;
        const AnimationList listed = AnimationDownload::list(sender, host(), folder(), *m_characters);
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QCOMPARE(listed.numbers.size(), 2);
        const AnimationsReceived animations =
            AnimationDownload::download(sender, host(), folder(), listed.lastpost2, *m_characters);
        QVERIFY2(animations.ok, qPrintable(animations.error));
        QCOMPARE(animations.stored, 2);
        QCOMPARE(setting("lastpost2"), QStringLiteral("2026-03-29 02:59:59"));

        // A service's row stamped on no day there is.
        offerChi(5, "2026-11-01 10:00:00", "undated");
        QByteArray words = answerTo(Shape::NewWords, {ExchangeTimes::askedFrom(setting("lastpost"))});
        QVERIFY(words.contains("2026-11-01T10:00:00"));
        words.replace("2026-11-01T10:00:00", "2026-11-31T10:00:00");
        FakeHttpServer fake;
        fake.setFirstAnswers({words, words, answerTo(Shape::NewWordTranslations, {qint64(5)})});
        const NewWordList undated = NewWordsDownload::list(sender, fake.host(), folder(), *m_words);
        QVERIFY2(undated.ok, qPrintable(undated.error));
        QCOMPARE(undated.words.size(), 1);
        const NewWordsReceived got = NewWordsDownload::download(sender, fake.host(), folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 1);
        QCOMPARE(setting("lastpost"), QStringLiteral("2026-10-25 02:45:00"));
        QCOMPARE(count(*m_words, "SELECT count(*) FROM transl WHERE transls = 'undated'"), 1);
    }

    // A download whose second word's translations cannot be read, or whose
    // second word the dictionary refuses, adds none of its words, and
    // "lastpost" stays.
    void aDownloadFailingAtItsSecondWordAddsNothing_data()
    {
        QTest::addColumn<bool>("translationsFail");
        QTest::addColumn<QString>("error");
        QTest::newRow("translations refused") << true << QStringLiteral("broken");
        QTest::newRow("word refused") << false
                                      << QStringLiteral("The new words could not be added to the word dictionary: ");
    }
    void aDownloadFailingAtItsSecondWordAddsNothing()
    {
        QFETCH(bool, translationsFail);
        QFETCH(QString, error);
        offerChi(10, "2030-05-05 10:00:00", "to munch");
        offerChi(11, "2030-05-05 10:00:01", "to chew");
        offerChi(12, "2030-05-05 10:00:02", "to bite");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        FakeHttpServer fake;
        fake.setFirstAnswers({answerTo(Shape::NewWords, {ExchangeTimes::askedFrom("2000-01-01 00:00:00")}),
                              answerTo(Shape::NewWordTranslations, {qint64(10)})});
        fake.setAnswer(FakeHttpServer::http(500, service::GetDataService::fault("Server", "broken").body));
        QString target = fake.host();
        if (!translationsFail) {
            target = host();
            QVERIFY(m_words
                        ->run("CREATE TRIGGER refused BEFORE INSERT ON transl WHEN NEW.transls = 'to chew' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .isActive());
        }
        SOAPSender sender;
        const NewWordsReceived got = NewWordsDownload::download(sender, target, folder(), *m_words);
        QVERIFY(!got.ok);
        QVERIFY2(got.error.contains(error), qPrintable(got.error));
        QCOMPARE(got.added, 0);
        if (translationsFail)
            QCOMPARE(fake.requests(), 3);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), 0);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM transl"), 0);
        QCOMPARE(setting("lastpost"), QStringLiteral("2000-01-01 00:00:00"));
    }

    // A download holds at most its bound of words and translations: a word
    // larger than that on its own is passed over (the words after it wait
    // for the room it took meanwhile); a word for which the words before it
    // leave no room waits, with those after it, for the next download, which
    // goes on from its second.
    void aDownloadHoldsNoMoreThanItsBound()
    {
        NewWordsBounds bounds;
        bounds.heldBytes = 64 * 1024;
        // Each of word 12's and 13's translations costs 84 bytes: 500 of
        // them some 42 KB, 1,000 of word 11's some 84 KB.
        const auto translations = [this](qint64 id, int count) {
            central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO newtransl (transls, chinaid) "
                                   "SELECT printf('meaning %04d of %d and some more text', i, %2), %2 FROM n")
                        .arg(count)
                        .arg(id));
        };
        offerChi(10, "2030-05-05 10:00:00", "to munch");
        offerChi(11, "2030-05-05 10:00:01", "to chew");
        translations(11, 1000);
        offerChi(12, "2030-05-05 10:00:02", "to bite");
        translations(12, 500);
        offerChi(13, "2030-05-05 10:00:03", "to nibble");
        translations(13, 500);
        offerChi(14, "2030-05-05 10:00:03", "to gnaw");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));

        SOAPSender sender;
        struct Turn {
            int added;
            bool more;
            QString lastpost;
        };
        const Turn turns[] = {{1, true, "2030-05-05 10:00:01"},   // 10; no room for all of 11 beside it
                              {0, true, "2030-05-05 10:00:02"},   // 11 passed over, 12 to 14 left
                              {1, true, "2030-05-05 10:00:03"},   // 12; no room for 13 beside it
                              {2, false, "2030-05-05 10:00:03"}}; // 13 and 14
        for (const Turn& turn : turns) {
            const NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), *m_words, {}, {}, bounds);
            QVERIFY2(got.ok, qPrintable(got.error));
            QCOMPARE(got.added, turn.added);
            QCOMPARE(got.more, turn.more);
            QCOMPARE(setting("lastpost"), turn.lastpost);
            // Word 11 is passed over once, and not read again.
            QCOMPARE(got.passedOver.lines, &turn == &turns[1] ? QStringList{QStringLiteral(
                                               "Passed over word 11 (吃): it is larger than one download holds.")}
                                                              : QStringList{});
        }
        const dictionary::WordDictionary dict(*m_words);
        for (const char* meaning : {"to munch", "to bite", "to nibble", "to gnaw"})
            QCOMPARE(dict.findByTranslation(meaning, dictionary::Match::Exact).size(), size_t(1));
        QCOMPARE(dict.findByTranslation("to chew", dictionary::Match::Exact).size(), size_t(0));
        QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), 4);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM transl"), 1004);
    }

    // The largest word the new-word window makes, of markup that is escaped
    // most, goes up through the window's own upload and comes whole into
    // another learner's dictionary.
    void theLargestWordTheWindowMakesComesIn()
    {
        using webservice::newword::kMaxTextLength;
        const QString codes = QStringLiteral("&H4E00").repeated(kMaxTextLength / 6);
        const QString pinyin(kMaxTextLength, QLatin1Char('"'));
        // The box of translations full: the longest and one more, after a ";".
        const QString translation(kMaxTextLength - 2, QLatin1Char('<'));
        SOAPSender sender;
        const NewWordSent up = NewWordUpload().send(sender, host(), codes, pinyin, translation + ";&", 0);
        QVERIFY2(up.ok, qPrintable(up.error));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        const NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 1);
        const dictionary::WordDictionary dict(*m_words);
        const auto found = dict.findByPinyin(pinyin, dictionary::Match::Exact);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].chinese, codes);
        QCOMPARE(dict.translationsOf(found[0].chinaid), (QStringList{translation, "&"}));
    }

    // Words past what the new-word window makes (more translations than one
    // word may have, codes, pinyin or one translation longer than a box)
    // among honest ones, one with empty translations by the thousand: each
    // is passed over with a short line that names it, the honest words after
    // them come in, the dictionary holds nothing past the bounds, and
    // "lastpost" moves past them all; a passed-over word is not read again.
    // A translation request that fails after a passed-over word fails the
    // whole download, which adds nothing and keeps "lastpost".
    void aDownloadPassesOverWordsPastTheWindow_data()
    {
        QTest::addColumn<bool>("failsAfterOne");
        QTest::newRow("whole") << false;
        QTest::newRow("a request fails after a word passed over") << true;
    }
    void aDownloadPassesOverWordsPastTheWindow()
    {
        QFETCH(bool, failsAfterOne);
        using webservice::newword::kMaxTranslations;
        const QString pastABox = QStringLiteral("replace(hex(zeroblob(16384)), '0', 'a')"); // 32,768 characters
        const auto word = [this](qint64 id, const QString& codes, const QString& pinyin, int second) {
            central(QStringLiteral("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (%1, %2, %3, "
                                   "'2030-05-05 10:00:%4')")
                        .arg(id)
                        .arg(codes, pinyin)
                        .arg(second, 2, 10, QChar(u'0')));
        };
        const auto translations = [this](qint64 id, qint64 count, const QString& text) {
            central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO newtransl (transls, chinaid) SELECT %2, %3 FROM n")
                        .arg(count)
                        .arg(text)
                        .arg(id));
        };
        offerChi(10, "2030-05-05 10:00:00", "to eat");
        word(11, "'&H4E00'", "'yi1'", 1);
        translations(11, kMaxTranslations + 1, "'x'");
        word(12, "'&H4E8C'", "'er4'", 2);
        translations(12, 3000, "''");
        word(13, "'&H4E09&H4E09&H4E09&H4E09' || " + pastABox, "'san1'", 3);
        word(14, "'&H56DB'", pastABox, 3);
        word(15, "'&H4E94'", "'wu3'", 4);
        translations(15, 1, pastABox);
        word(16, "'&H516D'", "'liu4'", 4);
        translations(16, 1, "'six'");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));

        FakeHttpServer fake;
        fake.setFirstAnswers({answerTo(Shape::NewWords, {ExchangeTimes::askedFrom("2000-01-01 00:00:00")}),
                              answerTo(Shape::NewWordTranslations, {qint64(10)}),
                              answerTo(Shape::NewWordTranslations, {qint64(11)})});
        fake.setAnswer(FakeHttpServer::http(500, service::GetDataService::fault("Server", "broken").body));
        SOAPSender sender;
        NewWordsReceived got =
            NewWordsDownload::download(sender, failsAfterOne ? fake.host() : host(), folder(), *m_words);
        if (failsAfterOne) {
            QVERIFY(!got.ok);
            QVERIFY2(got.error.contains("broken"), qPrintable(got.error));
            QCOMPARE(got.added, 0);
            QCOMPARE(fake.requests(), 4);
            QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), 0);
            QCOMPARE(count(*m_words, "SELECT count(*) FROM transl"), 0);
            QCOMPARE(setting("lastpost"), QStringLiteral("2000-01-01 00:00:00"));
            return;
        }
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 3);
        QVERIFY(!got.more);
        QCOMPARE(got.passedOver.lines,
                 (QStringList{QStringLiteral("Passed over word 13 (三三三三…): its characters are longer than 32767 "
                                             "characters."),
                              QStringLiteral("Passed over word 14 (四): its pinyin is longer than 32767 characters."),
                              QStringLiteral("Passed over word 11 (一): it has more than 32768 translations."),
                              QStringLiteral("Passed over word 15 (五): a translation is longer than 32767 "
                                             "characters.")}));
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:04"));
        const dictionary::WordDictionary dict(*m_words);
        QCOMPARE(dict.findByPinyin("er4", dictionary::Match::Exact).size(), size_t(1));
        QCOMPARE(dict.translationsOf(dict.findByPinyin("er4", dictionary::Match::Exact)[0].chinaid).size(), 3000);
        QCOMPARE(dict.translationsOf(dict.findByPinyin("liu4", dictionary::Match::Exact)[0].chinaid),
                 QStringList{"six"});
        QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), 3);
        QCOMPARE(count(*m_words, "SELECT max(max(length(chinese)), max(length(pinyin))) FROM chinese"), 6);
        QCOMPARE(count(*m_words, "SELECT count(*) FROM transl"), 3002);
        QCOMPARE(count(*m_words, "SELECT max(length(transls)) FROM transl"), 6);

        // Nothing is left to list or to download, and nothing is passed over
        // again, though every word is asked again.
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        const NewWordList listed = NewWordsDownload::list(sender, host(), folder(), *m_words);
        QVERIFY(listed.ok && listed.words.isEmpty() && listed.passedOver.count == 0);
        got = NewWordsDownload::download(sender, host(), folder(), *m_words);
        QVERIFY2(got.ok && got.added == 0 && got.passedOver.count == 0, qPrintable(got.error));
    }

    // Words for the tests of downloads in turns, on `central`: for each of
    // `seconds` in order, `perSecond` words stamped in it, each with a
    // translation of its own and a pinyin of some 400 characters, their ids
    // out of the order of their stamps (id 1000 + 37 k mod count for the
    // k-th word).
    static void offerInTurns(const platform::Database& central, const QList<std::pair<QString, int>>& seconds)
    {
        int all = 0;
        for (const auto& second : seconds)
            all += second.second;
        QVERIFY(all % 37 != 0);
        QVERIFY(central.handle().transaction());
        int k = 0;
        for (const auto& [stamp, perSecond] : seconds) {
            for (int i = 0; i < perSecond; ++i, ++k) {
                const qint64 id = 1000 + (qint64(k) * 37) % all;
                QVERIFY(central
                            .run("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (?, ?, ?, ?)",
                                 {id, QStringLiteral("&H%1").arg(0x4E00 + k, 4, 16).toUpper(),
                                  QStringLiteral("pin%1 ").arg(id) + QString(400, QLatin1Char('p')), stamp})
                            .isActive());
                QVERIFY(central
                            .run("INSERT INTO newtransl (transls, chinaid) VALUES (?, ?)",
                                 {QStringLiteral("meaning of %1").arg(id), id})
                            .isActive());
            }
        }
        QVERIFY(central.handle().commit());
    }

    // Downloads until one says no more are waiting (at most `most`), each
    // checked as it ends: "lastpost" never passes a word that was not added
    // (but those of `passedSecond`), and no word comes twice. Gives how many
    // downloads it took.
    int downloadInTurns(const QString& serviceHost, const platform::Database& central, const NewWordsBounds& bounds,
                        int most, QStringList* passedOver, const QString& passedSecond = {})
    {
        for (int turn = 1; turn <= most; ++turn) {
            SOAPSender sender;
            const NewWordsReceived got =
                NewWordsDownload::download(sender, serviceHost, folder(), *m_words, {}, {}, bounds);
            if (!got.ok) {
                qWarning("download %d: %s", turn, qPrintable(got.error));
                return -1;
            }
            *passedOver << got.passedOver.lines;
            if (count(*m_words, "SELECT count(*) FROM chinese")
                != count(*m_words, "SELECT count(*) FROM "
                                   "downloadedwords WHERE chinaid IS "
                                   "NOT NULL")) {
                qWarning("download %d added a word twice", turn);
                return -1;
            }
            // Every word stamped before "lastpost" is here.
            QSqlQuery older =
                central.run("SELECT id, datum, chinese, pinyin FROM newchinese WHERE datum < ? AND datum <> ?",
                            {setting("lastpost"), passedSecond});
            while (older.next()) {
                if (!took(older)) {
                    qWarning("download %d moved lastpost to %s past word %lld", turn, qPrintable(setting("lastpost")),
                             older.value(0).toLongLong());
                    return -1;
                }
            }
            if (!got.more)
                return turn;
        }
        return most + 1;
    }

    // A service holding more new words than one download carries: each
    // download adds what it read within its bound and says more are
    // waiting, and the next goes on from there, until every word has come
    // once, its translation with it; words of one second span downloads,
    // and their stamps are out of the order of their ids. Bound by the
    // answer's bytes the program reads (the service's own bound, above it,
    // would cut the answer and fail every download), or by what one
    // download holds.
    void moreWordsThanOneDownloadCarriesComeInTurns_data()
    {
        QTest::addColumn<qint64>("answerBytes");
        QTest::addColumn<qint64>("heldBytes");
        QTest::newRow("the answer's bytes") << qint64(96 * 1024) << NewWordsBounds().heldBytes;
        QTest::newRow("what a download holds") << NewWordsBounds().answerBytes << qint64(48 * 1024);
    }
    void moreWordsThanOneDownloadCarriesComeInTurns()
    {
        QFETCH(qint64, answerBytes);
        QFETCH(qint64, heldBytes);
        servicetest::Loopback service({}, 256 * 1024);
        QVERIFY(service.ok());
        QList<std::pair<QString, int>> seconds;
        for (int s = 0; s < 120; ++s)
            seconds << std::pair{
                QStringLiteral("2030-05-05 10:%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0')),
                5};
        offerInTurns(*service.db, seconds);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        NewWordsBounds bounds;
        bounds.answerBytes = answerBytes;
        bounds.heldBytes = heldBytes;
        QStringList passedOver;
        const int turns = downloadInTurns(service.host(), *service.db, bounds, 20, &passedOver);
        QVERIFY2(turns >= 3 && turns <= 20, qPrintable(QString::number(turns)));
        QCOMPARE(passedOver, QStringList{});
        QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), 600);
        const dictionary::WordDictionary dict(*m_words);
        for (const int id : {1000, 1037, 1599}) {
            const auto found =
                dict.findByTranslation(QStringLiteral("meaning of %1").arg(id), dictionary::Match::Exact);
            QCOMPARE(found.size(), size_t(1));
            QVERIFY(found[0].pinyin.startsWith(QStringLiteral("pin%1 ").arg(id)));
        }
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:01:59"));
    }

    // One second holding more words than one answer carries (a script that
    // adds thousands a second): no download could ever read past it, so the
    // first that finds itself within it passes the rest of that second over,
    // with a line that says so, and the words after it still come, each once.
    void aSecondHoldingMoreThanAnAnswerIsPassedOver()
    {
        offerInTurns(*m_service->db,
                     {{"2030-05-05 10:00:00", 20}, {"2030-05-05 10:00:01", 600}, {"2030-05-05 10:00:02", 20}});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        NewWordsBounds bounds;
        bounds.answerBytes = 96 * 1024;
        QStringList passedOver;
        const int turns = downloadInTurns(host(), *m_service->db, bounds, 10, &passedOver, "2030-05-05 10:00:01");
        QVERIFY2(turns >= 2 && turns <= 10, qPrintable(QString::number(turns)));
        QCOMPARE(passedOver, QStringList{"More words were added at 2030-05-05 10:00:01 than one download holds; "
                                         "those it did not read were passed over."});
        const auto inSecond = [this](const QString& stamp) {
            qint64 here = 0;
            QSqlQuery words =
                m_service->db->run("SELECT id, datum, chinese, pinyin FROM newchinese WHERE datum = ?", {stamp});
            while (words.next())
                here += took(words);
            return here;
        };
        QCOMPARE(inSecond("2030-05-05 10:00:00"), 20);
        QCOMPARE(inSecond("2030-05-05 10:00:02"), 20);
        const qint64 ofTheSecond = inSecond("2030-05-05 10:00:01");
        QVERIFY2(ofTheSecond > 50 && ofTheSecond < 600, qPrintable(QString::number(ofTheSecond)));
        QCOMPARE(setting("lastpost"), QStringLiteral("2030-05-05 10:00:02"));
    }

    // A listing's message against the downloads after it, with the real
    // bounds: `largest` of the largest words the new-word window makes (of
    // pinyin letters, so that a download, counting two bytes a letter, holds
    // fewer than a listing reads), and, when `pastTheWindow`, a word past
    // what the window makes after them, which the listing passes over. A
    // count of words the message names is what the next download adds; what
    // it promises of "a download" without "in one download or more", the
    // next download does alone; and the downloads add the listed words in
    // their order and pass over the words it named, and no listing names
    // those again.
    void aListingsMessageIsTrueOfTheDownloadsAfterIt_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<bool>("pastTheWindow");
        QTest::newRow("a listing at its bound") << 450 << false;
        QTest::newRow("a whole listing that passed a word over") << 420 << true;
    }
    void aListingsMessageIsTrueOfTheDownloadsAfterIt()
    {
        QFETCH(int, largest);
        QFETCH(bool, pastTheWindow);
        using webservice::newword::kMaxTextLength;
        // Each word's first character its own, then "&H4E00" to fill a box.
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, printf('&H%04X', 19968 + "
                               "i) || replace(hex(zeroblob(%2)), '00', '&H4E00'), replace(hex(zeroblob(%3)), '0', "
                               "'a') || 'a', printf('2030-01-01 %02d:%02d:%02d', i / 3600, i / 60 % 60, i % 60) FROM n")
                    .arg(largest)
                    .arg(kMaxTextLength / 6 - 1)
                    .arg(kMaxTextLength / 2));
        if (pastTheWindow)
            central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (5000, '&H4E8C', "
                    "replace(hex(zeroblob(20000)), '0', 'a'), '2030-01-02 00:00:00')");
        central("INSERT INTO newtransl (transls, chinaid) SELECT 'meaning ' || id, id FROM newchinese");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));

        SOAPSender sender;
        const NewWordList list = NewWordsDownload::list(sender, host(), folder(), *m_words);
        QVERIFY2(list.ok, qPrintable(list.error));
        QCOMPARE(list.more, !pastTheWindow);
        QCOMPARE(list.passedOver.count, pastTheWindow ? 1 : 0);
        const QStringList listed = list.words.toList();
        const QString message = NewWordsListed().listed(list);
        const bool inTurns = message.contains(QLatin1String("in one download or more"));

        QStringList passed;
        QStringList added;
        for (int turn = 1; turn <= 4 && (added.size() < listed.size() || passed.size() < list.passedOver.count);
             ++turn) {
            const NewWordsReceived got = NewWordsDownload::download(sender, host(), folder(), *m_words);
            QVERIFY2(got.ok, qPrintable(got.error));
            QVERIFY2(turn > 1 || got.added < listed.size(), "the fixture shows nothing: one download adds them all");
            passed << got.passedOver.lines;
            QSqlQuery words = m_words->run("SELECT chinese FROM chinese ORDER BY chinaid");
            added.clear();
            while (words.next())
                added << NewWordsDownload::codesToText(words.value(0).toString());
            if (turn > 1)
                continue;
            const QRegularExpressionMatchIterator counts =
                QRegularExpression(QStringLiteral("(\\d+) (?:new )?words")).globalMatch(message);
            for (QRegularExpressionMatchIterator c = counts; c.hasNext();)
                QVERIFY2(c.next().captured(1).toInt() == got.added,
                         qPrintable(QStringLiteral("the download added %1 words, the listing said: %2")
                                        .arg(got.added)
                                        .arg(message)));
            if (!inTurns) {
                QVERIFY2(added.size() >= listed.size() && passed.size() >= list.passedOver.count,
                         qPrintable(QStringLiteral("the download added %1 of %2 words and passed over %3 of %4, the "
                                                   "listing said: %5")
                                        .arg(added.size())
                                        .arg(listed.size())
                                        .arg(passed.size())
                                        .arg(list.passedOver.count)
                                        .arg(message)));
            }
        }
        QCOMPARE(added.mid(0, listed.size()), listed);
        for (const QString& line : list.passedOver.lines)
            QVERIFY2(passed.contains(line), qPrintable(line));
        const NewWordList after = NewWordsDownload::list(sender, host(), folder(), *m_words);
        QVERIFY2(after.ok, qPrintable(after.error));
        for (const QString& line : after.passedOver.lines)
            QVERIFY2(!list.passedOver.lines.contains(line), qPrintable(line));
    }

    // The same on a copy of the shipped word dictionary, whose 吃 chi1 is one
    // of its 125,000 words: the English search shows the new word.
    void newWordComesIntoTheShippedDictionary()
    {
        const QString shipped = QStringLiteral(VELMORA_BUILD_TREE "/bin/") + dictionary::wordDictionaryFile();
        if (!QFile::exists(shipped))
            QSKIP("no shipped word dictionary: run the set-up first");
        const QString copy = m_folder->filePath(dictionary::wordDictionaryFile());
        QVERIFY(QFile::copy(shipped, copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
        const auto words = platform::Database::open(copy, nullptr);
        QVERIFY(words);
        const dictionary::WordDictionary dict(*words);
        const QString chi = QStringLiteral("SELECT count(*) FROM chinese WHERE chinese = '&H5403' AND pinyin = 'chi1'");
        QCOMPARE(count(*words, chi), 1);
        const qint64 before = count(*words, "SELECT count(*) FROM chinese");
        QVERIFY(before > 100000);

        offerChi(3, "2030-05-05 10:00:00", "to munch");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2030-01-01 00:00:00"));
        listThenDownload(*words, {QStringLiteral("吃")}, 1);
        QVERIFY(!QTest::currentTestFailed());

        // What the "Dictionary" tab's English search shows first.
        dictionary::WordSearch english(dictionary::WordSearch::Kind::English);
        const dictionary::SearchDisplay shown =
            english.search("to munch", dictionary::SearchOptions{}, dictionary::SearchSources{words.get(), nullptr});
        QCOMPARE(shown.result.value_or("<none>"), QStringLiteral("吃"));
        QCOMPARE(shown.translations.value_or("<none>"), QStringLiteral("to munch ,"));

        // A second download asks the newest second again and stores nothing.
        listThenDownload(*words, {}, 0);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(count(*words, "SELECT count(*) FROM chinese"), before + 1);
        QCOMPARE(count(*words, chi), 2);
        QCOMPARE(dict.findByTranslation("to munch", dictionary::Match::Exact).size(), size_t(1));
    }

    void newWordInsertAnswersWithItsIdAndTheServiceStampsTheTime()
    {
        central("INSERT INTO newchinese (id, chinese, pinyin) VALUES (41, 'x', 'y')");
        SOAPSender sender;
        const QueryAnswer a =
            RemoteQuery(sender, host(), Shape::NewWordInsert, {QStringLiteral("&H4E00"), QStringLiteral("yi1")});
        QVERIFY2(a.ok, qPrintable(a.error));
        QCOMPARE(a.rows.rowCount(), 1);
        QCOMPARE(a.rows.value(0, 0).toLongLong(), 42);

        // A contributor's clock far behind: the service keeps its own time.
        central("INSERT INTO chinese (chineseid, nummer) VALUES (7, 19968)");
        const QueryAnswer up = RemoteQuery(
            sender, host(), Shape::AnimationUpload,
            {QStringLiteral("t"), QStringLiteral("me"), QStringLiteral("1999-01-01 00:00:00"), kPage, qint64(19968)});
        QVERIFY2(up.ok, qPrintable(up.error));
        QSqlQuery q = m_service->db->run("SELECT uploaded FROM chinese WHERE nummer = 19968");
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString() > QStringLiteral("2020"));
    }

    void newWordUploadOfEmptyBoxesSendsNothing_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("pinyin");
        QTest::addColumn<QString>("translations");
        QTest::newRow("no characters") << ""
                                       << "yi1"
                                       << "one";
        QTest::newRow("blank pinyin") << "&H4E00"
                                      << "  "
                                      << "one";
        QTest::newRow("no translation") << "&H4E00"
                                        << "yi1"
                                        << " ";
    }
    void newWordUploadOfEmptyBoxesSendsNothing()
    {
        QFETCH(QString, codes);
        QFETCH(QString, pinyin);
        QFETCH(QString, translations);
        SOAPSender sender;
        const NewWordSent r = NewWordUpload().send(sender, host(), codes, pinyin, translations, 0);
        QVERIFY(r.nothingToSend);
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM newchinese"), 0);
    }

    void translationsAndFinalSemicolon()
    {
        central("INSERT INTO missingwords (id, word) VALUES (9, 'eat')");
        SOAPSender sender;
        const NewWordSent r = NewWordUpload().send(sender, host(), "&H5403", "chi1", "to eat; eat;", 9);
        QVERIFY2(r.ok, qPrintable(r.error));
        QSqlQuery q = m_service->db->run(
            QStringLiteral("SELECT transls FROM newtransl WHERE chinaid = %1 ORDER BY rowid").arg(*r.wordId));
        QStringList parts;
        while (q.next())
            parts << q.value(0).toString();
        QCOMPARE(parts, (QStringList{"to eat", " eat", ""}));
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords"), 0);
    }

    // A contributed word whose translations hold markup a reader could take
    // for a document type or an entity, and a missing word that is such
    // markup, go over the wire escaped, are stored, and come back as they
    // were written (the translations split at their semicolons, as always).
    void textThatLooksLikeMarkupRoundTrips()
    {
        FakeHttpServer wire(FakeHttpServer::Mode::Answer, FakeHttpServer::http(200, "<soap:Envelope/>"));
        SOAPSender watched;
        RemoteQuery(watched, wire.host(), Shape::NewTranslationInsert, {QStringLiteral("<!DOCTYPE x> &e;"), qint64(1)},
                    QueryRead::PostOnly);
        QVERIFY(wire.request().contains("&lt;!DOCTYPE x&gt; &amp;e;"));
        QVERIFY(!wire.request().contains("<!DOCTYPE"));

        const QString translations = QStringLiteral("<!DOCTYPE x [<!ENTITY e 'y'>]>; &e;");
        SOAPSender sender;
        const NewWordSent up = NewWordUpload().send(sender, host(), "&H5403", "chi1", translations, 0);
        QVERIFY2(up.ok, qPrintable(up.error));
        QSqlQuery q = m_service->db->run(
            QStringLiteral("SELECT transls FROM newtransl WHERE chinaid = %1 ORDER BY rowid").arg(*up.wordId));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored.join(QLatin1Char(';')), translations);

        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        listThenDownload(*m_words, {QStringLiteral("吃")}, 1);
        const dictionary::WordDictionary dict(*m_words);
        const auto chi = dict.findByPinyin("chi1", dictionary::Match::Exact);
        QCOMPARE(chi.size(), size_t(1));
        QCOMPARE(dict.translationsOf(chi[0].chinaid), stored);

        for (const QString& word : {QStringLiteral("&e;"), QStringLiteral("<!DOCTYPE x>")})
            QVERIFY(exchange::MissingWordsFile::append(folder(), word));
        QVERIFY(MissingWordsUpload::send(sender, host(), folder()).ok);
        const QueryAnswer missing = RemoteQuery(sender, host(), Shape::MissingWords, {});
        QVERIFY2(missing.ok, qPrintable(missing.error));
        QStringList words;
        for (qsizetype r = 0; r < missing.rows.rowCount(); ++r)
            words << missing.rows.text(r, 1);
        words.sort();
        QCOMPARE(words, (QStringList{"&e;", "<!DOCTYPE x>"}));
    }

    void uploadStoppedPartWaySaysWhatArrived()
    {
        central("INSERT INTO missingwords (id, word) VALUES (3, 'one')");
        SOAPSender sender;
        // The second translation holds a character no statement can carry.
        const NewWordSent r = NewWordUpload().send(sender, host(), "&H4E00", "yi1", "one;un\x01e;single", 3);
        QVERIFY(!r.ok);
        QVERIFY(r.wordId);
        QCOMPARE(r.translationsSent, 1);
        QCOMPARE(r.reachedText(), QStringLiteral("The word reached the service with 1 of its 3 translations."));
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM newtransl"), 1);
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords"), 1); // the missing word stays
    }

    // An upload stopped after its word reached the service (here at a
    // translation no statement can carry), tried again with the same codes
    // and pinyin: no second word, and of its translations only those the
    // service lacks, each stored one standing for one part of the same text,
    // a part she mended in between among them. Once it went through, the
    // next upload is a new word.
    void anUploadTriedAgainSendsOnlyTheTranslationsNotThere()
    {
        central("INSERT INTO missingwords (id, word) VALUES (3, 'one')");
        SOAPSender sender;
        NewWordUpload upload;
        const NewWordSent cut = upload.send(sender, host(), "&H4E00", "yi1", "one;un\x01e;one", 3);
        QVERIFY(!cut.ok);
        QCOMPARE(cut.translationsSent, 1);
        const NewWordSent again = upload.send(sender, host(), "&H4E00", "yi1", "one;une;one; one", 3);
        QVERIFY2(again.ok, qPrintable(again.error));
        QVERIFY(again.completed);
        QCOMPARE(again.wordId, cut.wordId);
        QCOMPARE(again.translationsThere, 1);
        QCOMPARE(again.translationsSent, 4);
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM newchinese"), 1);
        QSqlQuery q = m_service->db->run(
            QStringLiteral("SELECT transls FROM newtransl WHERE chinaid = %1 ORDER BY rowid").arg(*cut.wordId));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString();
        QCOMPARE(stored, (QStringList{"one", "une", "one", " one"}));
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords"), 0);

        const NewWordSent next = upload.send(sender, host(), "&H4E00", "yi1", "one", 3);
        QVERIFY2(next.ok, qPrintable(next.error));
        QVERIFY(!next.completed);
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM newchinese"), 2);
    }

    // A step whose answer is lost after its request went out may have been
    // stored all the same: the message says so, and "Nothing reached the
    // service" only when nothing was sent.
    void anUploadWhoseAnswerIsLostMayHaveArrived_data()
    {
        QTest::addColumn<int>("mode"); // -1: nothing listens
        QTest::addColumn<QString>("reached");
        const QString perhaps = QStringLiteral("The word may have reached the service, but its answer was lost.");
        QTest::newRow("closed without an answer") << int(FakeHttpServer::Mode::HangUp) << perhaps;
        QTest::newRow("answer cut off") << int(FakeHttpServer::Mode::HalfAnswer) << perhaps;
        QTest::newRow("nothing listens") << -1 << QStringLiteral("Nothing reached the service.");
    }
    void anUploadWhoseAnswerIsLostMayHaveArrived()
    {
        QFETCH(int, mode);
        QFETCH(QString, reached);
        FakeHttpServer fake(FakeHttpServer::Mode(std::max(mode, 0)), FakeHttpServer::http(200, "<soap:Envelope/>"));
        const QString target = mode < 0 ? FakeHttpServer::unheardHost() : fake.host();
        SOAPSender sender;
        const NewWordSent r = NewWordUpload().send(sender, target, "&H4E00", "yi1", "one", 1);
        QVERIFY(!r.ok);
        QCOMPARE(r.reachedText(), reached);
    }

    void missingWordsWalkedByTheirOwnIds()
    {
        central("INSERT INTO missingwords (id, word) VALUES (7, 'eat'), (70000, 'drink'), (5000000000, 'sleep')");
        SOAPSender sender;
        QStringList walked;
        qint64 after = 0;
        for (int i = 0; i < 4; ++i) { // one more step than there are words
            const MissingWordFetched f = MissingWordQueue::next(sender, host(), after);
            QVERIFY2(f.ok, qPrintable(f.error));
            if (!f.word)
                break;
            walked << QStringLiteral("%1 %2").arg(f.word->id).arg(f.word->word);
            after = f.word->id;
        }
        QCOMPARE(walked, (QStringList{"7 eat", "70000 drink", "5000000000 sleep"}));
        QVERIFY(MissingWordQueue::remove(sender, host(), 70000));
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords WHERE id = 70000"), 0);
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM missingwords"), 2);
    }

    void animationsStoredOnlyWhenTheyReadAsStrokePages()
    {
        const QString quoted = QString(kPage).replace("'", "''");
        central(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES "
                               "(1, -27073, '2030-01-01 10:00:00', 'not a page'), "
                               "(2, -27073, '2030-01-01 10:00:01', '%1'), "
                               "(3, 19968, '2030-01-02 00:00:00', '%1'), "
                               "(4, 12345, '2030-01-01 09:00:00', '%1'), "
                               "(5, 20108, '1999-01-01 00:00:00', '%1')")
                    .arg(quoted));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", "2029-12-31 00:00:00"));
        SOAPSender sender;
        const AnimationList listed = AnimationDownload::list(sender, host(), folder(), *m_characters);
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QCOMPARE(listed.numbers.size(), 3);
        QCOMPARE(AnimationDownload::character(-27073), QChar(0x963F));

        const AnimationsReceived got =
            AnimationDownload::download(sender, host(), folder(), listed.lastpost2, *m_characters);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.stored, 2);
        QCOMPARE(got.unreadable, 1);
        QCOMPARE(got.unknown, 1);
        QCOMPARE(setting("lastpost2"), QStringLiteral("2030-01-02 00:00:00"));
        QSqlQuery q = m_characters->run("SELECT strokeanimation FROM chinese WHERE nummer = -27073");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kPage);
    }

    // A download cut off keeps every animation it read whole, says so, and
    // moves "lastpost2" only to the newest upload time all of whose rows
    // came; the next download stores the rest, each animation once. The
    // answer is the service's own, closed halfway, or trickled below the
    // floor of the rate rule.
    void cutOffDownloadsKeepWhatTheyStored_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("closed halfway") << int(FakeHttpServer::Mode::HalfAnswer)
                                        << QStringLiteral("The web service's answer was cut off: ");
        QTest::newRow("trickled") << int(FakeHttpServer::Mode::Paced)
                                  << QStringLiteral("The web service's answer was cut off: it came too slowly, at "
                                                    "less than 200 KiB a second over 0.3 seconds.");
    }
    void cutOffDownloadsKeepWhatTheyStored()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        constexpr int kAnimations = 1200;
        QVERIFY(animate(*m_characters, *m_service->db, kAnimations));
        const QString before = QStringLiteral("2000-01-01 00:00:00");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", before));
        FakeHttpServer cut(FakeHttpServer::Mode(mode), animationAnswer(*m_service->service, before));
        cut.setPace(2000, 20); // 100 KB/s
        SOAPSender sender;
        sender.setFloor(200 * 1024, 300);
        qint64 shown = 0;
        const AnimationsReceived first = AnimationDownload::download(
            sender, cut.host(), folder(), before, *m_characters, [&shown](qint64, qint64 rows) { shown = rows; });
        QVERIFY(!first.ok);
        QVERIFY(first.partial);
        QVERIFY2(first.error.startsWith(error), qPrintable(first.error));
        QVERIFY2(first.received > 3 && first.received < kAnimations, qPrintable(QString::number(first.received)));
        QCOMPARE(first.stored, first.received);
        QCOMPARE(count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), first.stored);
        QVERIFY(shown >= first.received - AnimationDownload::kPieceRows);
        // The last upload time read may have more rows past the cut.
        QCOMPARE(setting("lastpost2"), stampOf((first.received - 1) / 3 * 3 - 1));
        QCOMPARE(first.lastpost2, setting("lastpost2"));

        const AnimationsReceived second =
            AnimationDownload::download(sender, host(), folder(), first.lastpost2, *m_characters);
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(first.stored + second.stored, kAnimations);
        QCOMPARE(count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), kAnimations);
        QCOMPARE(setting("lastpost2"), stampOf(kAnimations - 1));
    }

    // An answer that never ends ends the download with a message, keeping
    // what came before: rows past twice the characters here, or a row past
    // the longest the reader takes.
    void endlessAnswersEnd_data()
    {
        QTest::addColumn<bool>("rows"); // or one endless row
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("error");
        QTest::newRow("rows without end")
            << true << 1
            << QStringLiteral("The web service sent more than 4 animations, twice as many as the character database "
                              "has characters; the rest was not read.");
        QTest::newRow("a row without end")
            << false << 0 << QStringLiteral("An error occurred in XML2Vnt: \r\na row is longer than 262144 characters");
    }
    void endlessAnswersEnd()
    {
        QFETCH(bool, rows);
        QFETCH(int, stored);
        QFETCH(QString, error);
        central(QStringLiteral("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES "
                               "(1, 19968, '2030-01-01 10:00:00', '%1')")
                    .arg(QString(kPage).replace("'", "''")));
        const QByteArray whole = animationAnswer(*m_service->service, QStringLiteral("2000-01-01 00:00:00"));
        const qsizetype rowAt = whole.indexOf("&lt;z:row ");
        const qsizetype rowEnd = whole.indexOf("/&gt;", rowAt) + 5;
        QVERIFY(rowAt > 0 && rowEnd > rowAt);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n"
                                + whole.mid(whole.indexOf("\r\n\r\n") + 4, rowAt - whole.indexOf("\r\n\r\n") - 4);
        FakeHttpServer endless(FakeHttpServer::Mode::Endless,
                               rows ? head : head + "&lt;z:row nummer=&quot;19968&quot; strokes=&quot;");
        endless.setRepeated(rows ? whole.mid(rowAt, rowEnd - rowAt) : QByteArray(1024, 'x'));
        SOAPSender sender;
        const AnimationsReceived got =
            AnimationDownload::download(sender, endless.host(), folder(), "2000-01-01 00:00:00", *m_characters);
        QVERIFY(!got.ok);
        QCOMPARE(got.error, error);
        QCOMPARE(got.partial, stored > 0);
        QCOMPARE(got.stored, stored);
        QCOMPARE(count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), stored);
    }

    // An answer whose rowset declares a document type part way is refused
    // there, with the reason; the download keeps the animations it read
    // before, and the next download stores the rest.
    void aDownloadRefusingADocumentTypeKeepsWhatItStored()
    {
        constexpr int kAnimations = 1200;
        QVERIFY(animate(*m_characters, *m_service->db, kAnimations));
        const QString before = QStringLiteral("2000-01-01 00:00:00");
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", before));
        const QByteArray refused = withDocumentTypeAt(*m_service->service, before, 700);
        QVERIFY(!refused.isEmpty());
        FakeHttpServer fake(FakeHttpServer::Mode::Answer, refused);
        SOAPSender sender;
        const AnimationsReceived got =
            AnimationDownload::download(sender, fake.host(), folder(), before, *m_characters);
        QVERIFY(!got.ok);
        QCOMPARE(got.error,
                 QStringLiteral("An error occurred in XML2Vnt: \r\nit declares a document type, which is not read"));
        QVERIFY(got.partial);
        QCOMPARE(got.stored, 700);
        QCOMPARE(count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), 700);

        const AnimationsReceived rest =
            AnimationDownload::download(sender, host(), folder(), got.lastpost2, *m_characters);
        QVERIFY2(rest.ok, qPrintable(rest.error));
        QCOMPARE(count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), kAnimations);
    }

    // A download asked from an old place (a second "Download" goes from the
    // last listing's) never moves "lastpost2" back, whatever its answer: it
    // stays where it was or goes later, never past an animation not stored,
    // and what is here already is not stored again.
    void theKeptPlaceNeverMovesBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("kept");     // "lastpost2" before, all up to it stored here
        QTest::addColumn<QString>("expected"); // after; empty: the newest place the cut answer came whole to
        const QString newest = stampOf(1199);
        QTest::newRow("cut before any row") << int(Answer::CutBeforeAnyRow) << newest << newest;
        QTest::newRow("cut after rows older than the kept place") << int(Answer::CutHalfway) << newest << newest;
        QTest::newRow("cut after rows newer than the kept place")
            << int(Answer::CutHalfway) << stampOf(30) << QString();
        QTest::newRow("refused part way") << int(Answer::RefusedPartWay) << newest << newest;
        QTest::newRow("refused at once") << int(Answer::Fault) << newest << newest;
        QTest::newRow("whole, kept place later")
            << int(Answer::Whole) << QStringLiteral("2030-06-01 00:00:00") << QStringLiteral("2030-06-01 00:00:00");
        QTest::newRow("whole, kept place earlier") << int(Answer::Whole) << stampOf(30) << newest;
    }
    void theKeptPlaceNeverMovesBack()
    {
        QFETCH(int, answer);
        QFETCH(QString, kept);
        QFETCH(QString, expected);
        constexpr int kAnimations = 1200;
        QVERIFY(animate(*m_characters, *m_service->db, kAnimations));
        // What an earlier download stored, up to the place it kept.
        QSqlQuery before = m_service->db->run("SELECT nummer, strokes FROM chinese WHERE uploaded <= ?", {kept});
        int here = 0;
        while (before.next()) {
            QVERIFY(
                m_characters
                    ->run("UPDATE chinese SET strokeanimation = ? WHERE nummer = ?", {before.value(1), before.value(0)})
                    .isActive());
            ++here;
        }
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", kept));

        const QString listed = QStringLiteral("2000-01-01 00:00:00");
        FakeHttpServer fake;
        switch (Answer(answer)) {
        case Answer::Whole: fake.setAnswer(animationAnswer(*m_service->service, listed)); break;
        case Answer::CutBeforeAnyRow: fake.setMode(FakeHttpServer::Mode::HangUp); break;
        case Answer::CutHalfway:
            fake.setMode(FakeHttpServer::Mode::HalfAnswer);
            fake.setAnswer(animationAnswer(*m_service->service, listed));
            break;
        case Answer::RefusedPartWay: fake.setAnswer(withDocumentTypeAt(*m_service->service, listed, 700)); break;
        case Answer::Fault:
            fake.setAnswer(FakeHttpServer::http(500, service::GetDataService::fault("Server", "refused").body));
            break;
        }
        SOAPSender sender;
        const AnimationsReceived got =
            AnimationDownload::download(sender, fake.host(), folder(), listed, *m_characters);
        QCOMPARE(got.ok, Answer(answer) == Answer::Whole);
        if (Answer(answer) == Answer::CutHalfway || Answer(answer) == Answer::RefusedPartWay)
            QVERIFY2(got.partial && got.received > 3 && got.received < kAnimations,
                     qPrintable(QString::number(got.received)));
        if (expected.isEmpty()) {
            expected = stampOf((got.received - 1) / 3 * 3 - 1);
            QVERIFY(expected > kept);
        }
        QCOMPARE(setting("lastpost2"), expected);
        if (got.partial || got.ok)
            QCOMPARE(got.lastpost2, expected);
        // Only what was not here yet was stored.
        const qint64 stored = count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL");
        QCOMPARE(stored, here + got.stored);
        // Every animation up to the place kept is here.
        QSqlQuery upTo = m_service->db->run("SELECT nummer, strokes FROM chinese WHERE uploaded <= ?", {expected});
        while (upTo.next()) {
            QSqlQuery local =
                m_characters->run("SELECT strokeanimation FROM chinese WHERE nummer = ?", {upTo.value(0)});
            QVERIFY(local.next());
            QCOMPARE(local.value(0).toString(), upTo.value(1).toString());
        }
    }

    void statisticsLines()
    {
        m_service->db->handle().transaction();
        for (int i = 0; i < 212; ++i)
            central(QStringLiteral("INSERT INTO chinese (nummer, madeby) VALUES (%1, 'Ann')").arg(i));
        for (int i = 0; i < 3; ++i)
            central(QStringLiteral("INSERT INTO chinese (nummer, madeby) VALUES (%1, 'Bo')").arg(1000 + i));
        central("INSERT INTO chinese (nummer) VALUES (5000)");
        m_service->db->handle().commit();
        SOAPSender sender;
        const ContributionFigures f = ContributionStats::fetch(sender, host());
        QVERIFY2(f.ok, qPrintable(f.error));
        QCOMPARE(ContributionStats::lines(f, QLatin1Char(',')),
                 (QStringList{"Total Number of aninmations in database= 215 out of 21204 possible", " ",
                              "#1 : Ann     212 = 01,00%", "#2 : Bo     3 = 00,01%"}));
        // Names are shown as written, whatever "%" they hold.
        const ContributionFigures percent{true, {}, 2, {{QStringLiteral("%2 %1 100%"), 2}}};
        QCOMPARE(ContributionStats::lines(percent, QLatin1Char('.')).last(),
                 QStringLiteral("#1 : %2 %1 100%     2 = 00.01%"));
        QCOMPARE(ContributionStats::lines({true, {}, 0, {}}).size(), 2);
        // A ranking read up to a bound of the program's says so after its names.
        QCOMPARE(ContributionStats::lines({true, {}, 2, {{QStringLiteral("Ann"), 2}}, true}).mid(2),
                 (QStringList{"#1 : Ann     2 = 00.01%", "More contributors than these were not read."}));
    }

    void bulkUploadSendsOnlyPagesThatParse()
    {
        central("INSERT INTO chinese (chineseid, nummer) VALUES (1, 19968)");
        const QString cell = kPage + "</td>"; // a blank after the page still reads
        SOAPSender sender;
        const BulkPageSent ok = BulkAnimationUpload::send(sender, host(), cell, 19968, QDate(2024, 3, 5));
        QVERIFY2(ok.ok, qPrintable(ok.error));
        QSqlQuery q = m_service->db->run("SELECT taken, madeby, strokes FROM chinese WHERE nummer = 19968");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Penwright"));
        QCOMPARE(q.value(2).toString(), BulkAnimationUpload::pageToSend(cell));
        QVERIFY(!q.value(2).toString().contains("</td>"));

        const BulkPageSent bad =
            BulkAnimationUpload::send(sender, host(), "<table><td>x</td></table>", 19968, QDate(2024, 3, 6));
        QVERIFY(!bad.ok);
        QCOMPARE(count(*m_service->db, "SELECT count(*) FROM chinese WHERE taken = '2024-03-06'"), 0);
    }

    // Every operation against a service that is gone, faults, or answers
    // garbage: it says it failed and changes nothing here.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("operation");
        const char* failures[] = {"stopped", "fault", "garbage"};
        const char* operations[] = {"send missing words", "list new words",      "download new words",
                                    "list animations",    "download animations", "statistics",
                                    "upload new word",    "bulk upload",         "fetch missing word"};
        for (int f = 0; f < 3; ++f)
            for (int o = 0; o < 9; ++o)
                QTest::addRow("%s, %s", failures[f], operations[o]) << f << o;
    }
    void failuresChangeNothing()
    {
        QFETCH(int, failure);
        QFETCH(int, operation);
        QVERIFY(exchange::MissingWordsFile::append(folder(), "apple"));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", "2000-01-02 00:00:00"));
        const QByteArray fileBefore = fileBytes(m_folder->filePath("text.txt"));

        FakeHttpServer fake;
        QString target;
        if (failure == 0) {
            target = host();
            m_service->server.reset(); // nothing listens there any more
        } else {
            fake.setAnswer(failure == 1
                               ? FakeHttpServer::http(500, service::GetDataService::fault("Server", "broken").body)
                               : FakeHttpServer::http(200, "<soap:Envelope>not what was asked"));
            target = fake.host();
        }
        SOAPSender sender;
        sender.setTimeoutMs(5000);
        bool ok = true;
        switch (operation) {
        case 0: ok = MissingWordsUpload::send(sender, target, folder()).ok; break;
        case 1: ok = NewWordsDownload::list(sender, target, folder(), *m_words).ok; break;
        case 2: ok = NewWordsDownload::download(sender, target, folder(), *m_words).ok; break;
        case 3: ok = AnimationDownload::list(sender, target, folder(), *m_characters).ok; break;
        case 4:
            ok = AnimationDownload::download(sender, target, folder(), "2000-01-02 00:00:00", *m_characters).ok;
            break;
        case 5: ok = ContributionStats::fetch(sender, target).ok; break;
        case 6: {
            const NewWordSent r = NewWordUpload().send(sender, target, "&H4E00", "yi1", "one", 1);
            ok = r.ok;
            QVERIFY(!r.wordId);
            QCOMPARE(r.reachedText(), QStringLiteral("Nothing reached the service."));
            break;
        }
        case 7: ok = BulkAnimationUpload::send(sender, target, kPage, 19968, QDate(2024, 1, 1)).ok; break;
        case 8: ok = MissingWordQueue::next(sender, target, 0).ok; break;
        }
        QVERIFY(!ok);
        QCOMPARE(fileBytes(m_folder->filePath("text.txt")), fileBefore);
        QCOMPARE(setting("lastpost"), QStringLiteral("2000-01-01 00:00:00"));
        QCOMPARE(setting("lastpost2"), QStringLiteral("2000-01-02 00:00:00"));
        QCOMPARE(count(*m_words, "SELECT count(*) FROM chinese"), 0);
        QCOMPARE(count(*m_characters, "SELECT count(*) FROM chinese WHERE strokeanimation IS NOT NULL"), 0);
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestExchange>(argc, argv);
}
#include "operations_test.moc"
