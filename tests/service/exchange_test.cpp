/*
 * Runs the data service end to end against a fresh central database that holds three seeded
 * characters. Each test gets a GetDataService and an HttpServer on a free localhost port, then
 * sends statements through the program's own client (RemoteQuery) or hands SOAP envelopes straight
 * to the service's handle method. The helper methods differ only in how they read the answer: as
 * rows, as success only, or as the raw status and body. The tests cover missing words, new words
 * and their translations with their size bounds, animation uploads and reservations, refused
 * statements and hostile XML, HTTP-level errors, lenient date reading, and the separately started
 * service program. QtTest calls init before each test and cleanup after it, so each test starts
 * from the seeded rows alone.
 */
#include "../webservice/FakeHttpServer.h"
#include "../webservice/HostileXml.h"
#include "ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "CentralDatabase.h"
#include "GetDataService.h"
#include "HttpServer.h"
#include "StatementRunner.h"
#include "strokes/AnimationPage.h"
#include "webservice/NewWordBounds.h"
#include "webservice/RemoteQuery.h"
#include "webservice/ServiceProtocol.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace webservice;

namespace {

// Collects column c of every row as text, in row order. An empty recordset gives an empty list, so
// comparing the result with an expected list also checks the row count.
QStringList column(const Recordset& rows, qsizetype c)
{
    QStringList out;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        out << rows.text(r, c);
    return out;
}

// A page as the stroke editor sends it.
QString page(const QString& strokeData)
{
    // Wraps stroke data the way the stroke editor does, so a test can send a page the service
    // accepts as a page. Tests that want a refusal for a missing wrapper send the raw text
    // unwrapped instead.
    return strokes::AnimationPage::wrap(strokeData);
}

} // namespace

// Tests one service instance per test. init builds the database, service and server, and cleanup
// takes them down in reverse order. Tests that start the separate program call cleanup first and
// point m_host at that program instead.
class TestServiceExchange : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so every test shares this directory. That is why init
    // deletes the previous central.db before opening a new one.
    QTemporaryDir m_dir;
    // Opened fresh in init. The service below is built on it, so it must outlive the service and
    // the server.
    std::unique_ptr<platform::Database> m_db;
    std::unique_ptr<service::GetDataService> m_service;
    std::unique_ptr<service::HttpServer> m_server;
    QString m_host;

    // Sends one statement of the given shape through the program's client, with a fresh SOAPSender
    // for each call. The read mode chooses what is taken from the answer: rows for queries,
    // success only for changes, or the first row for an insert whose answer carries the new id.
    QueryAnswer ask(Shape shape, const QList<ServiceSql::Value>& values, QueryRead read = QueryRead::Rows)
    {
        SOAPSender sender;
        return RemoteQuery(sender, m_host, shape, values, read);
    }
    Recordset rows(Shape shape, const QList<ServiceSql::Value>& values = {})
    {
        // On failure the error is logged and the empty or partial rows are returned, so the
        // failure shows up in the caller's comparison with the reason in the log.
        const QueryAnswer a = ask(shape, values);
        if (!a.ok)
            qWarning("%s", qPrintable(a.error));
        return a.rows;
    }
    // The service's own answer, status and body, below the program's client.
    service::SoapAnswer answerTo(Shape shape, const QList<ServiceSql::Value>& values) const
    {
        // Builds the same statement text the client would send and hands the envelope straight to
        // the service, skipping HTTP. Tests use it to check the exact status (200 or 500) and the
        // fault body that the client would otherwise turn into an error message.
        return m_service->handle(servicetest::envelope({serviceStatement(shape, values)->text()}),
                                 protocol::kSoapAction);
    }
    bool change(Shape shape, const QList<ServiceSql::Value>& values)
    {
        // Reads with PostOnly, so only the success of the change matters. The error is logged so
        // that a failed QVERIFY shows the service's reason.
        const QueryAnswer a = ask(shape, values, QueryRead::PostOnly);
        if (!a.ok)
            qWarning("%s", qPrintable(a.error));
        return a.ok;
    }

private slots:
    void init()
    {
        // The directory persists across tests. Without removing central.db, the rows from the
        // previous test would remain and the inserts below would hit their primary keys.
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath("central.db"));
        QString error;
        // Opening through CentralDatabase gives the full current schema. The error text is filled
        // only on failure and is shown by QVERIFY2.
        m_db = service::CentralDatabase::open(m_dir.filePath("central.db"), &error);
        QVERIFY2(m_db, qPrintable(error));
        // Starting rows: three characters; 二 has no reading.
        for (const QString& sql : {
                 // Ids 1, 2 and 3 carry summa 7, 1 and 2. FreeCharacter picks the fewest strokes
                 // first, so 19968 (summa 1) comes first. After it is reserved, 20108 (summa 2) is
                 // skipped because it has no pinyin row, and -27073 comes next.
                 QStringLiteral("INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa) VALUES "
                                "(1, -27073, '&H963F', '170.5', 7)"),
                 QStringLiteral("INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa) VALUES "
                                "(2, 19968, '&H4E00', '1.0', 1)"),
                 QStringLiteral("INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa) VALUES "
                                "(3, 20108, '&H4E8C', '7.0', 2)"),
                 QStringLiteral("INSERT INTO transl VALUES (1, 'prefix'), (2, 'one'), (3, 'two')"),
                 QStringLiteral("INSERT INTO pinyin VALUES (1, 'a1'), (2, 'yi1')"),
             })
            QVERIFY(m_db->run(sql).isActive());
        // The service runs its statements on m_db, and the server hands each request to the
        // service. Construction order follows that dependency.
        m_service = std::make_unique<service::GetDataService>(*m_db);
        m_server = std::make_unique<service::HttpServer>(*m_service);
        // Port 0 lets the system pick a free port, which port() then reports for m_host.
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
        m_host = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    }
    void cleanup()
    {
        // Torn down in reverse order of construction: first the server that reaches the service,
        // then the service, then the database it was built on.
        m_server.reset();
        m_service.reset();
        m_db.reset();
    }

    void missingWords()
    {
        // If this text were spliced into SQL it would empty the table. It must come back as one
        // ordinary word between the other two.
        const QString injection = QStringLiteral("x'); delete from missingwords; --");
        QVERIFY(change(Shape::MissingWordInsert, {QStringLiteral("apple")}));
        QVERIFY(change(Shape::MissingWordInsert, {injection}));
        QVERIFY(change(Shape::MissingWordInsert, {QStringLiteral("pear")}));
        Recordset all = rows(Shape::MissingWords);
        // The answer carries two columns, the id first and the word second.
        QCOMPARE(all.columns().size(), 2);
        QCOMPARE(all.columns()[0].name, QStringLiteral("id"));
        QCOMPARE(column(all, 1), (QStringList{"apple", injection, "pear"}));

        // The id of the first word. MissingWordsAfter returns only rows with a larger id, so the
        // two later words come back.
        const qint64 first = all.value(0, 0).toLongLong();
        QCOMPARE(column(rows(Shape::MissingWordsAfter, {first}), 1), (QStringList{injection, "pear"}));
        // Deleting by id removes only that row. The injected text stays a word like any other.
        QVERIFY(change(Shape::MissingWordDelete, {first}));
        QCOMPARE(column(rows(Shape::MissingWords), 1), (QStringList{injection, "pear"}));
    }

    // What the database holds comes back to the program as it is stored,
    // whatever its characters; what XML cannot carry comes back as U+FFFD.
    void storedTextComesBackAsItIs_data()
    {
        // stored is written straight into the database; read is what the client must get back for
        // it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        const QString markup = QStringLiteral("a<b>&c\"d'e &amp; &lt;z:row/&gt;");
        const QString blanks = QStringLiteral("tab\tnew\nline\rcr");
        const QString chinese = QStringLiteral("阿 ā \U00020000");
        QTest::newRow("markup") << markup << markup;
        QTest::newRow("blanks") << blanks << blanks;
        QTest::newRow("Chinese, tone marks, beyond the BMP") << chinese << chinese;
        // U+0007 cannot appear in XML 1.0 text, so the answer carries U+FFFD in its place instead
        // of failing the whole read.
        QTest::newRow("control character") << QStringLiteral("bell\u0007") << QStringLiteral("bell\uFFFD");
    }
    void storedTextComesBackAsItIs()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        // Inserted directly into the database, bypassing the service's insert checks, so only the
        // path from the stored text to the client's reading is tested.
        QVERIFY(m_db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES (?)"), {stored}).isActive());
        QCOMPARE(column(rows(Shape::MissingWords), 1), QStringList{read});
    }

    void newWordsAndTheirTranslations()
    {
        // The characters are sent as their code groups, and the pinyin holds a blank.
        QVERIFY(change(Shape::NewWordInsert, {QStringLiteral("&H4E00&H4E8C"), QStringLiteral("yi1 er4")}));
        // NewWordLastId answers with exactly one row, the id of the word just inserted, which the
        // translations below refer to.
        const Recordset last = rows(Shape::NewWordLastId);
        QCOMPARE(last.rowCount(), 1);
        const qint64 id = last.value(0, 0).toLongLong();
        QVERIFY(change(Shape::NewTranslationInsert, {QStringLiteral("one two"), id}));
        // A leading blank and an apostrophe are stored as sent. The translations come back in the
        // order they were inserted.
        QVERIFY(change(Shape::NewTranslationInsert, {QStringLiteral(" twelve's"), id}));
        QCOMPARE(column(rows(Shape::NewWordTranslations, {id}), 0), (QStringList{"one two", " twelve's"}));

        // Fixes the stamp so the date comparisons below do not depend on when the test runs.
        QVERIFY(m_db->run(QStringLiteral("UPDATE newchinese SET datum = '2005-03-12 14:05:08'")).isActive());
        // An empty bound lists every new word.
        QCOMPARE(column(rows(Shape::NewWordList, {QString()}), 0), QStringList{"&H4E00&H4E8C"});
        // NewWords returns words stamped strictly after the given time. A bound one second before
        // the stamp therefore returns the one word.
        const Recordset words = rows(Shape::NewWords, {QStringLiteral("2005-03-12 14:05:07")});
        QCOMPARE(words.rowCount(), 1);
        QCOMPARE(words.text(0, u"datum"), QStringLiteral("2005-03-12 14:05:08"));
        QCOMPARE(words.text(0, u"pinyin"), QStringLiteral("yi1 er4"));
        // The times the download writes after it: one-digit seconds, minute 60.
        QCOMPARE(rows(Shape::NewWords, {QStringLiteral("2005-03-12 14:05:9")}).rowCount(), 0);
        // Minute 60 rolls over to 14:00:00 of the next hour, which is before the stamp, so the
        // word is returned.
        QCOMPARE(rows(Shape::NewWords, {QStringLiteral("2005-03-12 13:60:00")}).rowCount(), 1);
        // A bound that is no date at all is refused, not read as empty.
        QVERIFY(!ask(Shape::NewWords, {QStringLiteral("yesterday")}).ok);
    }

    // The new words come oldest stamp first, then by id, whatever order
    // their ids are in (the service's clock goes back an hour each autumn).
    void newWordsComeInTheOrderOfTheirStamps()
    {
        // Ids 1 to 5 with stamps out of id order. Ids 1 and 4 share a stamp, so their order can
        // only come from the id.
        for (const QString& sql : {QStringLiteral(
                 "INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (1, 'a', 'a', '2030-10-27 02:30:00'), "
                 "(2, 'b', 'b', '2030-10-27 02:59:59'), (3, 'c', 'c', '2030-10-27 02:00:00'), "
                 "(4, 'd', 'd', '2030-10-27 02:30:00'), (5, 'e', 'e', '2030-10-27 03:00:00')")})
            QVERIFY(m_db->run(sql).isActive());
        // Sorted by stamp and then by id: c (02:00), a and d (02:30, ids 1 and 4), b (02:59:59), e
        // (03:00).
        QCOMPARE(column(rows(Shape::NewWords, {QStringLiteral("2030-01-01 00:00:00")}), 1),
                 (QStringList{"c", "a", "d", "b", "e"}));
        // The bound excludes c, stamped at 02:00, and keeps every later stamp in the same order.
        QCOMPARE(column(rows(Shape::NewWordList, {QStringLiteral("2030-10-27 02:29:59")}), 0),
                 (QStringList{"a", "d", "b", "e"}));
    }

    // A word added after the clock went back (an autumn night) is stamped no
    // older than the newest word, so it never falls behind a learner's
    // "lastpost"; so is one added while the newest stamp stands far ahead
    // (a clock that was wrong), which a learner may hold as well.
    void aNewWordIsNeverStampedBehindTheNewest()
    {
        // Reads the stamp of the highest id, which is the word the service inserted last.
        const auto stampOfLast = [this] {
            QSqlQuery q = m_db->run("SELECT datum FROM newchinese ORDER BY id DESC LIMIT 1");
            return q.next() ? q.value(0).toString() : QString();
        };
        // Asks SQLite for its local time shifted by the modifier, in the same text form as the
        // stamps, so the expected stamps come from the database's clock.
        const auto localNow = [this](const char* shift) {
            QSqlQuery q =
                m_db->run(QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '%1')").arg(shift));
            return q.next() ? q.value(0).toString() : QString();
        };
        // A word stamped an hour ahead stands for a clock that was set back after it was written.
        const QString anHourAhead = localNow("+1 hour");
        QVERIFY(m_db->run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E00', 'yi1', ?)", {anHourAhead})
                    .isActive());
        // The service must stamp the new word no earlier than the newest stamp. It gets exactly
        // that stamp, not its own earlier time.
        QVERIFY(change(Shape::NewWordInsert, {QStringLiteral("&H4E8C"), QStringLiteral("er4")}));
        QCOMPARE(stampOfLast(), anHourAhead);

        // A stamp three hours ahead is kept as the floor in the same way.
        const QString farAhead = localNow("+3 hours");
        QVERIFY(m_db->run("INSERT INTO newchinese (chinese, pinyin, datum) VALUES ('&H4E09', 'san1', ?)", {farAhead})
                    .isActive());
        QVERIFY(change(Shape::NewWordInsert, {QStringLiteral("&H56DB"), QStringLiteral("si4")}));
        QCOMPARE(stampOfLast(), farAhead);
    }

    // A file made before the service read the new words by their stamps,
    // bounded their translations and seconds, found a waiting missing word
    // by its index and counted its uploads' seconds gets all of these when it
    // is opened: the tallies counted from its rows, the missing word's check
    // by the index. One made while the latest time of the clock bounded the
    // stamps loses that tally and its trigger, and its words go in as before.
    void anOlderFileGetsTheIndexesAndTalliesOfTheNewWords_data()
    {
        // false makes a file from before all five additions. true keeps the seconds tally and adds
        // the clock table and its trigger.
        QTest::addColumn<bool>("withClock");
        QTest::newRow("made before the tallies") << false;
        QTest::newRow("made with the clock's tally") << true;
    }
    void anOlderFileGetsTheIndexesAndTalliesOfTheNewWords()
    {
        QFETCH(bool, withClock);
        // Names of the index, tables and triggers that the current schema adds to an older file.
        const QStringList added{"newchinese_datum", "newchinese_seconds", "chinese_uploaded_seconds", "newtransl_words",
                                "missingwords_word"};
        const QString path = m_dir.filePath("older.db");
        QFile::remove(path);
        {
            platform::Schema older = service::CentralDatabase::schema();
            // Drops every schema statement that names one of the added objects. With the clock,
            // statements naming newchinese_seconds are kept even if they also name another added
            // object, because that table existed with the clock.
            older.statements.removeIf([&added, withClock](const QString& sql) {
                return std::any_of(added.begin(), added.end(), [&sql, withClock](const QString& name) {
                    return sql.contains(name) && !(withClock && sql.contains("newchinese_seconds"));
                });
            });
            // Recreates the clock's layout: a one-row table of the latest time, and an insert
            // trigger that keeps both the seconds tally and that time, in place of the current
            // trigger.
            if (withClock) {
                // The tally of the latest time the clock showed, and the
                // trigger that kept it beside the words' seconds.
                older.statements << "CREATE TABLE newchinese_clock (latest TEXT NOT NULL)"
                                 << "INSERT INTO newchinese_clock (latest) SELECT strftime('%Y-%m-%d %H:%M:%S', "
                                    "'now', 'localtime')"
                                 << "DROP TRIGGER newchinese_inserted"
                                 << "CREATE TRIGGER newchinese_added AFTER INSERT ON newchinese WHEN NEW.datum IS NOT "
                                    "NULL BEGIN INSERT INTO newchinese_seconds (datum, bytes) VALUES (NEW.datum, "
                                    "length(NEW.chinese)) ON CONFLICT (datum) DO UPDATE SET bytes = bytes + "
                                    "excluded.bytes; UPDATE newchinese_clock SET latest = strftime('%Y-%m-%d "
                                    "%H:%M:%S', 'now', 'localtime'); END";
            }
            // Opening with the trimmed schema writes the older layout into a new file.
            const auto made = platform::Database::open(path, &older);
            QVERIFY(made);
            // Confirms the older file really lacks the upload tally, the translation index and
            // table, and the missing-word index before the upgrade is tested.
            QSqlQuery none =
                made->run("SELECT count(*) FROM sqlite_master WHERE name LIKE 'chinese_uploaded_%' OR name LIKE "
                          "'newtransl_w%' OR name = 'missingwords_word'");
            QVERIFY(none.next());
            QCOMPARE(none.value(0).toInt(), 0);
            // A word whose translations have room for one more character.
            QVERIFY(made->run("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (1, '&H4E00', 'yi1', "
                              "'2030-05-05 10:00:00')")
                        .isActive());
            // Two characters short of the box. A second translation adds its ";" and one character
            // and fills the box exactly.
            QVERIFY(made->run("INSERT INTO newtransl (transls, chinaid) VALUES (?, 1)",
                              {QString(webservice::newword::kMaxTextLength - 2, QLatin1Char('a'))})
                        .isActive());
            // Existing words give the index something to cover when it is created on opening.
            QVERIFY(made->run("INSERT INTO missingwords (word) VALUES ('pear'), ('apple')").isActive());
            // An uploaded character, so the upload tally must be counted from existing rows and
            // not start empty.
            QVERIFY(made->run("INSERT INTO chinese (chineseid, nummer, madeby, uploaded, strokes) VALUES "
                              "(1, 19968, 'Ann', '2030-05-05 10:00:00', '#1PR:1,2;')")
                        .isActive());
        }
        // Opening through CentralDatabase applies the upgrade to the older file.
        const auto opened = service::CentralDatabase::open(path);
        QVERIFY(opened);
        // Each added object and both current triggers must now exist exactly once.
        for (const QString& name : added + QStringList{"newchinese_inserted", "chinese_uploaded_changed"}) {
            QSqlQuery there = opened->run("SELECT count(*) FROM sqlite_master WHERE name = ?", {name});
            QVERIFY(there.next());
            QVERIFY2(there.value(0).toInt() == 1, qPrintable(name));
        }
        // The clock table and its trigger are dropped by the upgrade, whichever variant was made.
        for (const char* name : {"newchinese_clock", "newchinese_added"}) {
            QSqlQuery gone = opened->run("SELECT count(*) FROM sqlite_master WHERE name = ?", {name});
            QVERIFY(gone.next());
            QVERIFY2(gone.value(0).toInt() == 0, qPrintable(name));
        }
        // The tally for the upload's second is non-empty, so it was counted from the row made
        // above.
        QSqlQuery uploads =
            opened->run("SELECT bytes FROM chinese_uploaded_seconds WHERE uploaded = '2030-05-05 10:00:00'");
        QVERIFY(uploads.next());
        QVERIFY2(uploads.value(0).toLongLong() > 346, qPrintable(uploads.value(0).toString()));
        // Releases the query's results before statements start writing to the same file.
        uploads.finish();
        // Runs the service's statements directly on the upgraded file, without HTTP, so the result
        // carries its refused flag and error text.
        const service::StatementRunner runner(*opened);
        const auto sent = [&runner](Shape shape, const QList<ServiceSql::Value>& values) {
            return runner.run(runner.prepare(serviceStatement(shape, values)->text()));
        };
        // The words go in after the newest second, the translations within their box.
        const service::RunResult word = sent(Shape::NewWordInsert, {QStringLiteral("&H4E8C"), QStringLiteral("er4")});
        QVERIFY2(word.ok, qPrintable(word.error));
        QSqlQuery stamp = opened->run("SELECT datum FROM newchinese WHERE pinyin = 'er4'");
        QVERIFY(stamp.next());
        // The new word's stamp is no earlier than the newest stamp in the file, even though the
        // stored stamp may lie ahead of the clock.
        QVERIFY2(stamp.value(0).toString() >= "2030-05-05 10:00:00", qPrintable(stamp.value(0).toString()));
        // One character after a ";" fills the box exactly, so this insert is accepted.
        QVERIFY(sent(Shape::NewTranslationInsert, {QStringLiteral("b"), qint64(1)}).ok);
        // An empty translation still adds a ";", one unit past the box. It is refused as the
        // client's fault, not as a failure.
        const service::RunResult full = sent(Shape::NewTranslationInsert, {QString(), qint64(1)});
        QVERIFY2(!full.ok && full.refused && full.error.contains("characters together"), qPrintable(full.error));

        // The missing word's check finds it by the index.
        const service::PreparedStatement check =
            runner.prepare(serviceStatement(Shape::MissingWordInsert, {QStringLiteral("pear")})->text());
        // EXPLAIN QUERY PLAN with the check's own SQL and binds. Column 3 of SQLite's plan rows is
        // the detail text naming the index used.
        QSqlQuery plan =
            opened->run(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(check.sql), check.binds);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        QVERIFY2(steps.join('\n').contains("USING COVERING INDEX missingwords_word (word=?)"),
                 qPrintable(steps.join('\n')));
        // Running the check for a word already waiting stores nothing more, so the count of that
        // word stays at 1.
        QVERIFY(runner.run(check).ok);
        QSqlQuery pears = opened->run("SELECT count(*) FROM missingwords WHERE word = 'pear'");
        QVERIFY(pears.next());
        QCOMPARE(pears.value(0).toInt(), 1);
    }

    // A translation is stored only for a word there is, and only while the
    // word's translations, joined with a ";" between each, fit in one box of
    // the new-word window (32,767 UTF-16 units, as the window counts them);
    // each refusal says which rule it met, and stores nothing.
    void translationsNeedTheirWordAndRoomInABox_data()
    {
        using webservice::newword::kMaxTextLength;
        // The translations inserted before the one under test.
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("word"); // the word made, the id after it, or -1
        QTest::addColumn<QString>("fault");
        // a, a ";" and b make 32,765 units. Adding ";c" reaches 32,767 exactly, while ";cc" goes
        // one unit past the box.
        const QString a(32000, QLatin1Char('a'));
        const QString b(764, QLatin1Char('b'));
        // 16,383 characters beyond the BMP take 32,766 UTF-16 units. An empty part adds only its
        // ";" and fits; "a" adds two units and does not.
        const QString pairs = QStringLiteral("\U00020000").repeated(16383);
        QTest::newRow("the window's parts") << QStringList{"to eat", " a meal", ""} << "food" << 0 << "";
        QTest::newRow("a box filled to its last character") << QStringList{a, b} << "c" << 0 << "";
        QTest::newRow("one character past a box") << QStringList{a, b} << "cc" << 0 << "characters together";
        QTest::newRow("an empty part past a full box")
            << QStringList{QString(kMaxTextLength, QLatin1Char('a'))} << "" << 0 << "characters together";
        QTest::newRow("characters beyond the BMP, two units each") << QStringList{pairs} << "" << 0 << "";
        QTest::newRow("past a box of characters beyond the BMP")
            << QStringList{pairs} << "a" << 0 << "characters together";
        // Offset 1 names the id after the word just made, which no word has yet.
        QTest::newRow("the word not yet made") << QStringList{} << "early" << 1 << "has no new word";
        QTest::newRow("word -1") << QStringList{} << "x" << -1 << "has no new word";
    }
    void translationsNeedTheirWordAndRoomInABox()
    {
        QFETCH(QStringList, first);
        QFETCH(QString, then);
        QFETCH(int, word);
        QFETCH(QString, fault);
        // The window's own sequence: the word, then its translations by the
        // id its insert gave.
        const QueryAnswer made =
            ask(Shape::NewWordInsert, {QStringLiteral("&H5403"), QStringLiteral("chi1")}, QueryRead::FirstRow);
        QVERIFY2(made.ok && made.rows.rowCount() == 1, qPrintable(made.error));
        const qint64 id = made.rows.value(0, 0).toLongLong();
        for (const QString& part : first)
            QVERIFY(change(Shape::NewTranslationInsert, {part, id}));
        // The translation's word: the word just made for offset 0, the next id for offset 1, or
        // -1.
        const qint64 to = word < 0 ? -1 : id + word;
        // Goes straight to the service so the test sees the status and the fault text, not the
        // client's message.
        const service::SoapAnswer sent = answerTo(Shape::NewTranslationInsert, {then, to});
        QSqlQuery stored = m_db->run("SELECT count(*) FROM newtransl WHERE chinaid = ?", {to});
        QVERIFY(stored.next());
        // With no fault expected, the one new translation adds to those already stored.
        if (fault.isEmpty()) {
            QVERIFY2(sent.status == 200, sent.body.constData());
            QCOMPARE(stored.value(0).toInt(), first.size() + 1);
        } else {
            QVERIFY2(sent.status == 500 && sent.body.contains("soap:Client") && sent.body.contains(fault.toUtf8()),
                     sent.body.constData());
            // A refusal stores nothing. For the existing word only its earlier parts remain; a
            // word that does not exist has none.
            QCOMPARE(stored.value(0).toInt(), word == 0 ? first.size() : 0);
        }
    }

    // A new word's characters and pinyin are never empty, and its codes are
    // whole groups of "&H" and four hexadecimal digits to the text's very
    // end, each the code of a character; the window makes no other. Words of
    // every size the window makes are stored.
    void wordsTheWindowCannotMakeAreRefused_data()
    {
        using webservice::newword::kMaxTextLength;
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("pinyin");
        QTest::addColumn<bool>("stored");
        // As many whole six-character groups as fit in a box.
        const QString largest = QStringLiteral("&H4E00").repeated(kMaxTextLength / 6);
        QTest::newRow("empty characters") << ""
                                          << "yi1" << false;
        QTest::newRow("empty pinyin") << "&H4E00"
                                      << "" << false;
        QTest::newRow("a line feed after") << "&H4E00\n"
                                           << "yi1" << false;
        QTest::newRow("a blank after") << "&H4E00 "
                                       << "yi1" << false;
        QTest::newRow("half a group") << "&H4E00&H4E"
                                      << "yi1" << false;
        QTest::newRow("no H") << "&4E00"
                              << "yi1" << false;
        // The zero code, the surrogate range ends, the noncharacters FDD0 to FDEF and FFFE/FFFF,
        // in both letter cases, are each refused after a valid group.
        for (const char* code :
             {"0000", "D800", "DBFF", "DC00", "DFFF", "FDD0", "FDEF", "FFFE", "FFFF", "ffff", "d800"})
            QTest::addRow("&H%s", code) << QStringLiteral("&H4E00&H") + QLatin1String(code) << "yi1" << false;
        // The codes just outside those ranges, and lowercase hex digits, are stored.
        for (const char* code : {"0001", "D7FF", "E000", "FDCF", "FDF0", "FFFD", "4e00"})
            QTest::addRow("&H%s stored", code) << QStringLiteral("&H") + QLatin1String(code) << "a" << true;
        QTest::newRow("the smallest word") << "&H4E00"
                                           << "a" << true;
        // The largest code text with pinyin that fills a box with quote marks.
        QTest::newRow("the largest word") << largest << QString(kMaxTextLength, QLatin1Char('"')) << true;
        // Half a box of characters beyond the BMP is a full box of UTF-16 units.
        QTest::newRow("pinyin beyond the BMP")
            << largest << QStringLiteral("\U00020000").repeated(kMaxTextLength / 2) << true;
    }
    void wordsTheWindowCannotMakeAreRefused()
    {
        QFETCH(QString, codes);
        QFETCH(QString, pinyin);
        QFETCH(bool, stored);
        // As any client may send it (the program's own sends no line feed).
        const QString statement = QStringLiteral("insert into newchinese (chinese,pinyin) values('%1','%2')");
        const service::SoapAnswer sent =
            m_service->handle(servicetest::envelope({statement.arg(codes, pinyin)}), protocol::kSoapAction);
        QSqlQuery count = m_db->run("SELECT count(*) FROM newchinese");
        QVERIFY(count.next());
        // An accepted word is stored exactly as sent, characters and pinyin alike.
        if (stored) {
            QVERIFY2(sent.status == 200, sent.body.constData());
            QCOMPARE(count.value(0).toInt(), 1);
            QSqlQuery row = m_db->run("SELECT chinese, pinyin FROM newchinese");
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), codes);
            QCOMPARE(row.value(1).toString(), pinyin);
        } else {
            // A refusal is a client fault that says nothing was stored, and the table stays empty.
            QVERIFY2(sent.status == 500 && sent.body.contains("soap:Client")
                         && sent.body.contains("nothing was stored"),
                     sent.body.constData());
            QCOMPARE(count.value(0).toInt(), 0);
        }
    }

    // A new word holds no more than the new-word window makes: each text at
    // most a box (32,767 characters), at most 32,768 translations. An insert
    // past that is refused with a fault that names the bound and stores
    // nothing; what the window makes is stored, and missing words and stroke
    // pages are not bounded by it.
    void newWordsPastTheWindowAreRefused()
    {
        using webservice::newword::kMaxTextLength;
        const QString longest(kMaxTextLength, QLatin1Char('a'));
        // One character past a box.
        const QString past = longest + QLatin1Char('a');
        // As many whole code groups as a box holds, and one more.
        const QString longestCodes = QStringLiteral("&H4E00").repeated(kMaxTextLength / 6);
        const QString pastCodes = longestCodes + QStringLiteral("&H4E00");
        // The text every size refusal must carry.
        const QString bound = QStringLiteral("at most %1 characters").arg(kMaxTextLength);
        // A word whose id the translation inserts below refer to.
        QVERIFY(change(Shape::NewWordInsert, {QStringLiteral("&H4E00"), QStringLiteral("yi1")}));
        const qint64 id = rows(Shape::NewWordLastId).value(0, 0).toLongLong();
        struct Insert {
            Shape shape;
            QList<ServiceSql::Value> values;
            bool stored;
        };
        const QString notCodes = QStringLiteral("sent as their codes");
        // Run in order. The accepted largest word gets id + 1, which the empty translation later
        // in the list refers to.
        const std::vector<Insert> inserts{
            {Shape::NewWordInsert, {pastCodes, QStringLiteral("yi1")}, false},
            {Shape::NewWordInsert, {QStringLiteral("&H4E00"), past}, false},
            {Shape::NewTranslationInsert, {past, id}, false},
            // The window's characters are code groups only: with pinyin of
            // markup its row would pass what the program reads as one row.
            {Shape::NewWordInsert, {QStringLiteral("&H4E0"), QStringLiteral("yi1")}, false},
            {Shape::NewWordInsert, {QStringLiteral("&").repeated(100), QStringLiteral("yi1")}, false},
            {Shape::NewWordInsert, {longestCodes, QString(kMaxTextLength, QLatin1Char('&'))}, true},
            {Shape::NewTranslationInsert, {longest, id}, true},
            {Shape::NewTranslationInsert, {QString(), id + 1}, true},
            {Shape::MissingWordInsert, {past + past}, true},
        };
        for (const Insert& insert : inserts) {
            const QueryAnswer answer = ask(insert.shape, insert.values, QueryRead::PostOnly);
            if (insert.stored)
                QVERIFY2(answer.ok, qPrintable(answer.error));
            else
                QVERIFY2(!answer.ok && (answer.error.contains(bound) || answer.error.contains(notCodes)),
                         qPrintable(answer.error));
        }
        const auto longestStored = [this](const QString& sql) {
            QSqlQuery q = m_db->run(sql);
            return q.next() ? q.value(0).toLongLong() : -1;
        };
        // Only the first word and the largest word were stored.
        QCOMPARE(longestStored("SELECT count(*) FROM newchinese"), 2);
        QCOMPARE(longestStored("SELECT max(length(pinyin)) FROM newchinese"), kMaxTextLength);
        // The stored characters are exactly the longest whole-group text, not the one past it.
        QCOMPARE(longestStored("SELECT max(length(chinese)) FROM newchinese"), longestCodes.size());
        QCOMPARE(longestStored("SELECT count(*) FROM newtransl"), 2);
        QCOMPARE(longestStored("SELECT max(length(transls)) FROM newtransl"), kMaxTextLength);
        // A missing word twice the box's length is stored whole, because missing words are not
        // bounded.
        QCOMPARE(longestStored("SELECT max(length(word)) FROM missingwords"), 2 * past.size());

        // A stroke page longer than any box is stored as before.
        const QString traced = page(QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(8000));
        QVERIFY(traced.size() > past.size());
        QVERIFY(change(Shape::AnimationUpload, {QStringLiteral("2024-05-01"), QStringLiteral("Ann"),
                                                QStringLiteral("2024-05-01 10:11:12"), traced, qint64(20108)}));
        // The stroke page comes back whole by the character's number.
        QCOMPARE(rows(Shape::CharacterByNumber, {qint64(20108)}).text(0, u"strokes"), traced);
    }

    // Rows stored before the inserts were bounded that the program could not
    // read as one row are not offered: each would end every learner's
    // download where it stands. The largest word the window makes is
    // offered, and so is a row past the window's bounds that can be read
    // (the program passes it over with a line that names it).
    void wordsTooLongToReadAreNotOffered()
    {
        using webservice::newword::kMaxTextLength;
        // As many whole code groups as fit in a box.
        const QString longestCodes = QStringLiteral("&H4E00").repeated(kMaxTextLength / 6);
        const auto text = [](qsizetype length, char c) { return QString(length, QLatin1Char(c)); };
        struct Stored {
            QString chinese;
            QString pinyin;
            bool offered;
        };
        // Rows written directly to the database, past the service's insert checks. offered says
        // whether the new-word download must return each row.
        const std::vector<Stored> stored{
            {longestCodes, text(kMaxTextLength, '"'), true},
            {QStringLiteral("&H4E00"), QStringLiteral("yi1"), true},
            {QString(), QString(), true},
            {longestCodes + QStringLiteral("&H4E00"), QStringLiteral("yi1"), true},
            {QStringLiteral("\u4E00\u4E8C"), text(40000, 'a'), true},
            {QStringLiteral("&H4E00"), text(50000, 'a'), false},
            {text(kMaxTextLength, '&'), text(20000, 'a'), false},
            {longestCodes, text(40000, '"'), false},
        };
        // The ids expected back. All rows share one stamp, so the stamp-then-id order equals
        // insert order.
        QStringList offered;
        for (qsizetype i = 0; i < qsizetype(stored.size()); ++i) {
            QVERIFY(m_db->run(QStringLiteral("INSERT INTO newchinese (id, chinese, pinyin, datum) "
                                             "VALUES (?, ?, ?, '2030-01-02 03:04:05')"),
                              {i + 1, stored[size_t(i)].chinese, stored[size_t(i)].pinyin})
                        .isActive());
            if (stored[size_t(i)].offered)
                offered << QString::number(i + 1);
        }
        // The bound lies before the shared stamp, so every offered row is newer than it.
        const QueryAnswer words = ask(Shape::NewWords, {QStringLiteral("2030-01-01 00:00:00")});
        QVERIFY2(words.ok, qPrintable(words.error));
        QCOMPARE(column(words.rows, words.rows.columnIndex(u"id")), offered);
        // NewWordList leaves out the same rows as NewWords.
        QCOMPARE(rows(Shape::NewWordList, {QStringLiteral("2030-01-01 00:00:00")}).rowCount(), offered.size());

        // Three translations for word 2. Of these, only the empty one and the one of quote marks
        // are expected back.
        for (const QString& translation : {text(44000, 'a'), QString(), text(43000, '"')})
            QVERIFY(m_db->run(QStringLiteral("INSERT INTO newtransl (transls, chinaid) VALUES (?, 2)"), {translation})
                        .isActive());
        const QueryAnswer translations = ask(Shape::NewWordTranslations, {qint64(2)});
        QVERIFY2(translations.ok, qPrintable(translations.error));
        QCOMPARE(column(translations.rows, 0), (QStringList{QString(), text(43000, '"')}));
    }

    // Two clients, each through a service of its own on the one file (as two
    // processes would be), race to add translations to a word whose
    // translations have room for a few more: the room is filled exactly, and
    // each insert past it is refused with the fault that names the bound.
    void racingClientsNeverPassWhatABoxHolds()
    {
        using webservice::newword::kMaxTextLength;
        // Six slots remain in the box, and each client tries six times: twelve attempts, so six
        // must be stored and six refused.
        constexpr int kRoom = 6;
        constexpr int kEach = 6;
        const QString raced = QStringLiteral("raced");
        QVERIFY(m_db->run("INSERT INTO newchinese (id, chinese, pinyin) VALUES (1, '&H4E00', 'yi1')").isActive());
        // Room for kRoom more, each with the ";" before it.
        QVERIFY(m_db->run("INSERT INTO newtransl (transls, chinaid) VALUES (?, 1)",
                          {QString(kMaxTextLength - kRoom * (raced.size() + 1), QLatin1Char('m'))})
                    .isActive());
        // A second service on the same database, so the two threads do not share one service's
        // state.
        const service::GetDataService other(*m_db);
        const QByteArray request =
            servicetest::envelope({serviceStatement(Shape::NewTranslationInsert, {raced, qint64(1)})->text()});
        // The fault a refusal must carry. Any other answer counts as neither stored nor refused
        // and breaks the totals.
        const QByteArray full = QStringLiteral("at most %1 characters together").arg(kMaxTextLength).toUtf8();
        // Both threads wait here so their requests overlap instead of one finishing first.
        std::latch start(2);
        std::atomic<int> stored{0};
        std::atomic<int> refused{0};
        const auto client = [&](const service::GetDataService* service) {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) {
                const service::SoapAnswer answer = service->handle(request, protocol::kSoapAction);
                if (answer.status == 200)
                    ++stored;
                else if (answer.body.contains(full))
                    ++refused;
            }
        };
        std::thread first(client, m_service.get());
        std::thread second(client, &other);
        first.join();
        second.join();
        // Exactly the room was taken, and every other attempt got the bound's fault.
        QCOMPARE(stored.load(), kRoom);
        QCOMPARE(refused.load(), 2 * kEach - kRoom);
        // The lengths plus one ";" between each pair of translations, which is how the window
        // joins them. It must equal the box exactly.
        QSqlQuery joined = m_db->run("SELECT sum(length(transls)) + count(*) - 1 FROM newtransl WHERE chinaid = 1");
        QVERIFY(joined.next());
        QCOMPARE(joined.value(0).toLongLong(), kMaxTextLength);
    }

    void charactersAndAnimations()
    {
        // The free character with the fewest strokes comes with its translation, pinyin and
        // radical.
        Recordset free = rows(Shape::FreeCharacter);
        QCOMPARE(free.rowCount(), 1);
        QCOMPARE(free.value(0, u"nummer"), QVariant(qlonglong(19968))); // fewest strokes first
        QCOMPARE(free.text(0, u"transls"), QStringLiteral("one"));
        QCOMPARE(free.text(0, u"pinyin"), QStringLiteral("yi1"));
        QCOMPARE(free.text(0, u"kinesisktradikal"), QStringLiteral("1.0"));

        // Reserves character 2 (19968) with a taken date.
        QVERIFY(change(Shape::CharacterReserve, {QStringLiteral("2024-05-01"), qint64(2)}));
        // A character already reserved is not reserved again: the sender hears so.
        const QueryAnswer again = ask(Shape::CharacterReserve, {QStringLiteral("2024-05-02"), qint64(2)});
        // The second reservation changes no row, and the client reports that as an error ending in
        // "no row changed".
        QVERIFY2(!again.ok && again.error.endsWith(QLatin1String("no row changed")), qPrintable(again.error));
        QCOMPARE(rows(Shape::CharacterRow, {qint64(19968)}).text(0, u"taken"), QStringLiteral("2024-05-01"));
        // With 19968 taken, 20108 is skipped for having no reading, leaving -27073.
        QCOMPARE(rows(Shape::FreeCharacter).value(0, u"nummer"), QVariant(qlonglong(-27073))); // 二 has no reading

        // As long a stroke list as a page may hold.
        const QString traced = page(QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(10000));
        // One second back, in the service's text form, so a stamp taken during the upload compares
        // as later.
        const QString before = QDateTime::currentDateTime().addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The apostrophe in the contributor's name must survive as text.
        QVERIFY(change(Shape::AnimationUpload, {QStringLiteral("2024-05-01"), QStringLiteral("O'Neil"),
                                                QStringLiteral("2024-05-01 10:11:12"), traced, qint64(-27073)}));
        // A second animation for the same character is refused and changes nothing.
        const QueryAnswer second = ask(Shape::AnimationUpload, {QStringLiteral("2024-05-02"), QStringLiteral("Late"),
                                                                QStringLiteral("2024-05-02 10:11:12"),
                                                                page(QStringLiteral("#3PO:1,2;")), qint64(-27073)});
        QVERIFY2(!second.ok && second.error.endsWith(QLatin1String("no row changed")), qPrintable(second.error));
        // The same upload posted again (its answer was lost) is answered as
        // done; the same contributor's other page is still refused.
        QVERIFY(change(Shape::AnimationUpload, {QStringLiteral("2024-05-01"), QStringLiteral("O'Neil"),
                                                QStringLiteral("2024-05-01 10:11:13"), traced, qint64(-27073)}));
        const QueryAnswer other = ask(Shape::AnimationUpload, {QStringLiteral("2024-05-02"), QStringLiteral("O'Neil"),
                                                               QStringLiteral("2024-05-02 10:11:12"),
                                                               page(QStringLiteral("#3PO:1,2;")), qint64(-27073)});
        QVERIFY2(!other.ok && other.error.endsWith(QLatin1String("no row changed")), qPrintable(other.error));
        const Recordset done = rows(Shape::CharacterByNumber, {qint64(-27073)});
        QCOMPARE(done.text(0, u"strokes"), traced);
        QCOMPARE(done.text(0, u"madeby"), QStringLiteral("O'Neil"));
        // The time sent is the contributor's clock; the service keeps its own.
        const QString stamped = done.text(0, u"uploaded");
        QVERIFY2(stamped >= before, qPrintable(stamped));
        // Sets a known upload time so the list bounds below can be exact.
        QVERIFY(m_db->run(QStringLiteral("UPDATE chinese SET uploaded = '2024-05-01 10:11:12' WHERE nummer = -27073"))
                    .isActive());

        // NewAnimationList returns uploads strictly after the bound. Column 1 holds the
        // character's number.
        const Recordset fresh = rows(Shape::NewAnimationList, {QStringLiteral("2024-05-01 10:11:11")});
        QCOMPARE(fresh.rowCount(), 1);
        QCOMPARE(fresh.value(0, 1), QVariant(qlonglong(-27073)));
        QCOMPARE(rows(Shape::NewAnimationList, {QStringLiteral("2024-05-01 10:11:12")}).rowCount(), 0);

        // The bulk update sends its date in another form.
        QVERIFY(change(Shape::BulkAnimationUpdate,
                       {QStringLiteral("5/1/2024"), page(QStringLiteral("#1PR:2,3;")), qint64(19968)}));
        // The bulk upload is stamped now, after -27073's fixed time, so it comes second.
        QCOMPARE(column(rows(Shape::NewAnimations, {QStringLiteral("2024-05-01 10:11:11")}), 1),
                 (QStringList{"-27073", "19968"})); // oldest upload first
        QCOMPARE(rows(Shape::AnimationTotal).text(0, 0), QStringLiteral("2"));
        // The ranking starts with the count column. The bulk upload's own contributor appears
        // beside the editor's.
        const Recordset ranking = rows(Shape::AnimationRanking);
        QCOMPARE(ranking.columns()[0].name, QStringLiteral("antal"));
        QCOMPARE(column(ranking, 1).size(), 2);
        QVERIFY(column(ranking, 1).contains(QStringLiteral("Penwright")));

        // CharacterInfo gives no row for 20108, which has no reading, while CharacterRow still
        // finds its code.
        QCOMPARE(rows(Shape::CharacterInfo, {qint64(-27073)}).text(0, u"transls"), QStringLiteral("prefix"));
        QCOMPARE(rows(Shape::CharacterInfo, {qint64(20108)}).rowCount(), 0);
        QCOMPARE(rows(Shape::CharacterRow, {qint64(20108)}).text(0, u"teckenkod"), QStringLiteral("&H4E8C"));
    }

    // A page that would not play is refused by both statements that store
    // one, and the character stays open for a real animation.
    void animationsThatDoNotPlayAreRefused_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("why");
        // Every bad page is tried once through the editor's upload and once through the bulk
        // update.
        for (const bool bulk : {false, true}) {
            const char* by = bulk ? "bulk: " : "editor: ";
            // why is a part of the refusal text, naming the rule the page broke.
            QTest::addRow("%sempty", by) << bulk << QString() << "The page is empty.";
            QTest::addRow("%sgarbage", by) << bulk << QStringLiteral("asdf jkl") << "stroke player's tag";
            QTest::addRow("%sno stroke", by) << bulk << page(QString()) << "no stroke";
            QTest::addRow("%styped garbage", by) << bulk << page(QStringLiteral("#1PR:19,40;hello")) << "whole number";
            QTest::addRow("%stable cell left", by)
                << bulk << page(QStringLiteral("#1PR:19,40;")) + QStringLiteral("</td>") << "closing quote";
            // 11,000 pairs, past the 10,000 that charactersAndAnimations stores.
            QTest::addRow("%stoo long", by)
                << bulk << page(QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(11000)) << "too long";
        }
    }
    void animationsThatDoNotPlayAreRefused()
    {
        QFETCH(bool, bulk);
        QFETCH(QString, sent);
        QFETCH(QString, why);
        // Sends the page to 19968 by either statement, with the same date and, for the editor, the
        // same contributor.
        const auto upload = [&](const QString& sentPage) {
            return bulk ? ask(Shape::BulkAnimationUpdate, {QStringLiteral("2024-05-01"), sentPage, qint64(19968)},
                              QueryRead::PostOnly)
                        : ask(Shape::AnimationUpload,
                              {QStringLiteral("2024-05-01"), QStringLiteral("Ann"),
                               QStringLiteral("2024-05-01 10:11:12"), sentPage, qint64(19968)},
                              QueryRead::PostOnly);
        };
        const QueryAnswer refused = upload(sent);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(QLatin1String("The animation was not stored.")) && refused.error.contains(why),
                 qPrintable(refused.error));
        // After the refusal the character is still open: no strokes, no contributor, and nothing
        // counted.
        const Recordset open = rows(Shape::CharacterRow, {qint64(19968)});
        QVERIFY(open.value(0, u"strokes").isNull());
        QCOMPARE(open.text(0, u"madeby"), QString());
        QCOMPARE(rows(Shape::AnimationTotal).text(0, 0), QStringLiteral("0"));

        // A playable page is then stored, showing the refusal left nothing that blocks a real
        // animation.
        const QString traced = page(QStringLiteral("#1PR:19,40;170,38;"));
        const QueryAnswer delivered = upload(traced);
        QVERIFY2(delivered.ok, qPrintable(delivered.error));
        QCOMPARE(rows(Shape::CharacterRow, {qint64(19968)}).text(0, u"strokes"), traced);
    }

    // The bulk upload names one contributor for every page it sends: it
    // fills a character nobody animated and replaces its own pages, never
    // another contributor's.
    void theBulkUploadKeepsOthersAnimations()
    {
        // The editor animates -27073 first.
        const QString mine = page(QStringLiteral("#1PR:19,40;170,38;"));
        QVERIFY(change(Shape::AnimationUpload, {QStringLiteral("2024-05-01"), QStringLiteral("Ann"),
                                                QStringLiteral("2024-05-01 10:11:12"), mine, qint64(-27073)}));
        const QString bulkPage = page(QStringLiteral("#3PO:95,12;96,230;"));
        // The bulk update may not replace another contributor's page. The refusal names that
        // contributor and changes no row.
        const QueryAnswer over = ask(Shape::BulkAnimationUpdate,
                                     {QStringLiteral("2024-05-02"), bulkPage, qint64(-27073)}, QueryRead::PostOnly);
        QVERIFY(!over.ok);
        QVERIFY2(over.error.contains(QLatin1String("Ann has animated this character")), qPrintable(over.error));
        QVERIFY2(over.error.endsWith(QLatin1String("no row changed")), qPrintable(over.error));
        Recordset kept = rows(Shape::CharacterRow, {qint64(-27073)});
        QCOMPARE(kept.text(0, u"strokes"), mine);
        QCOMPARE(kept.text(0, u"madeby"), QStringLiteral("Ann"));
        QCOMPARE(kept.text(0, u"taken"), QStringLiteral("2024-05-01"));

        // A character reserved by somebody but not yet animated takes the page.
        QVERIFY(change(Shape::CharacterReserve, {QStringLiteral("2024-05-01"), qint64(2)}));
        QVERIFY(change(Shape::BulkAnimationUpdate, {QStringLiteral("2024-05-02"), bulkPage, qint64(19968)}));
        // Its own page is replaced by the same window's next update.
        const QString corrected = page(QStringLiteral("#3PO:95,12;96,231;"));
        // A later bulk page replaces the bulk upload's own earlier one.
        QVERIFY(change(Shape::BulkAnimationUpdate, {QStringLiteral("2024-05-03"), corrected, qint64(19968)}));
        kept = rows(Shape::CharacterRow, {qint64(19968)});
        QCOMPARE(kept.text(0, u"strokes"), corrected);
        QCOMPARE(kept.text(0, u"madeby"), QStringLiteral("Penwright"));
        // ...but the stroke editor still takes no second animation.
        const QueryAnswer editor = ask(Shape::AnimationUpload,
                                       {QStringLiteral("2024-05-04"), QStringLiteral("Ann"),
                                        QStringLiteral("2024-05-04 10:11:12"), mine, qint64(19968)},
                                       QueryRead::PostOnly);
        // The editor's upload is refused once any animation is stored, even one from the bulk
        // update.
        QVERIFY2(!editor.ok && editor.error.endsWith(QLatin1String("no row changed")), qPrintable(editor.error));
        QCOMPARE(rows(Shape::CharacterRow, {qint64(19968)}).text(0, u"strokes"), corrected);

        // A number with no character row is refused with its own message.
        const QueryAnswer unknown = ask(Shape::BulkAnimationUpdate,
                                        {QStringLiteral("2024-05-02"), bulkPage, qint64(12345)}, QueryRead::PostOnly);
        QVERIFY2(!unknown.ok && unknown.error.contains(QLatin1String("no such character")), qPrintable(unknown.error));
    }

    // "Send" posts the words so far with each word; after a lost answer the
    // user sends them all again. A word already waiting is not stored twice;
    // a word reported anew once it was dealt with is.
    void aResentMissingWordIsStoredOnce()
    {
        // Each post carries every word so far, as the client's history grows. The service runs
        // only the newest statement in a post.
        const auto send = [&](const QStringList& words) {
            QStringList statements;
            for (const QString& word : words) {
                statements << QStringLiteral("insert into missingwords(word) values('%1')").arg(word);
                const service::SoapAnswer answer =
                    m_service->handle(servicetest::envelope(statements), "\"http://tempuri.org/GetData\"");
                QCOMPARE(answer.status, 200);
            }
        };
        send({"apple", "pear"});
        // The same words again; each is already waiting, so nothing new is stored.
        send({"apple", "pear"}); // the answer to the first was lost
        // Case and a trailing blank make different words, so all three are stored.
        send({"Apple", "pear ", "fig"});
        QCOMPARE(column(rows(Shape::MissingWords), 1), (QStringList{"apple", "pear", "Apple", "pear ", "fig"}));

        // apple is the first row, so its id is in row 0.
        const qint64 apple = rows(Shape::MissingWords).value(0, 0).toLongLong();
        QVERIFY(change(Shape::MissingWordDelete, {apple}));
        // Once deleted, apple is no longer waiting, so sending it again stores a new row at the
        // end.
        send({"apple"});
        QCOMPARE(column(rows(Shape::MissingWords), 1), (QStringList{"pear", "Apple", "pear ", "fig", "apple"}));
    }

    void otherStatementsGetAFault_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("drop") << "drop table missingwords";
        QTest::newRow("second statement") << "SELECT * from missingwords; delete from missingwords";
        QTest::newRow("widened condition") << "delete from missingwords where [id] =1 or 1=1";
        QTest::newRow("unquoted text") << "insert into missingwords(word) values(x)";
        QTest::newRow("broken quoting") << "insert into missingwords(word) values('a'')";
        QTest::newRow("other table") << "SELECT * from sqlite_master";
        QTest::newRow("empty") << "";
    }
    void otherStatementsGetAFault()
    {
        QFETCH(QString, statement);
        // A row that each refused statement would have removed or altered had it run.
        QVERIFY(change(Shape::MissingWordInsert, {QStringLiteral("kept")}));
        SOAPSender sender;
        // postGetData sends the text as it stands, not a shape's statement.
        const QueryAnswer a = postGetData(sender, m_host, statement, QueryRead::Rows);
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(QLatin1String("not one this service runs")), qPrintable(a.error));
        QCOMPARE(column(rows(Shape::MissingWords), 1), QStringList{"kept"});
    }

    void onlyTheNewestPartOfAPostRuns()
    {
        // Two statements in one envelope. Only the last one, "new", is run.
        const service::SoapAnswer answer =
            m_service->handle(servicetest::envelope({"insert into missingwords(word) values('old')",
                                                     "insert into missingwords(word) values('new')"}),
                              "\"http://tempuri.org/GetData\"");
        QCOMPARE(answer.status, 200);
        QCOMPARE(column(rows(Shape::MissingWords), 1), QStringList{"new"});
        // Another SOAPAction is refused with status 500.
        QCOMPARE(m_service->handle(servicetest::envelope({"SELECT * from missingwords"}), "\"urn:other\"").status, 500);
    }

    // A request that declares a document type gets the service's usual
    // answer to a bad request, its client fault with status 500, at once:
    // whatever the document type declares and wherever the request refers
    // to it, nothing is expanded, no file it names is read and nothing it
    // asks is run. With one worker, and a queue that gives up after 5 s, the
    // next request is served, not told the service is busy.
    void documentTypesInRequestsAreRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("request");
        // The file holds a statement. If a declaration made the service read and run it, a row
        // would appear.
        QFile secret(m_dir.filePath(QStringLiteral("secret.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("insert into missingwords(word) values('read from a file')");
        secret.close();
        const QByteArray plain =
            servicetest::envelope({QStringLiteral("insert into missingwords(word) values('declared')")});
        // Each kind of document type yields a declaration and a reference to what it declares.
        // Every kind is tried in four places.
        for (const hostilexml::DocumentType& d : hostilexml::documentTypes("soap:Envelope", secret.fileName())) {
            const QByteArray declaration = d.declaration.toUtf8();
            const QByteArray references = d.references.toUtf8();
            QTest::addRow("%s, in the statement", qPrintable(d.name))
                << declaration + QByteArray(plain).replace("<select_sql>", "<select_sql>" + references);
            QTest::addRow("%s, in an attribute", qPrintable(d.name))
                << declaration + QByteArray(plain).replace("<soap:Body>", "<soap:Body a=\"" + references + "\">");
            // The declaration sits inside the statement's element itself.
            QTest::addRow("%s, declared within the statement", qPrintable(d.name))
                << QByteArray(plain).replace("<select_sql>", "<select_sql>" + declaration + references);
            // Walked past the guard once: "<!---><a b='-->" is one comment.
            QTest::addRow("%s, after a comment whose opening ends in a dash", qPrintable(d.name))
                << "<!---><a b='-->" + declaration + "<!--'-->"
                       + QByteArray(plain).replace("<select_sql>", "<select_sql>" + references);
        }
    }
    void documentTypesInRequestsAreRefusedAtOnce()
    {
        QFETCH(QByteArray, request);
        service::HttpLimits limits;
        // One worker and one queued request. If the hostile request held the worker, the next
        // request would wait out the queue.
        limits.answersAtOnce = 1;
        limits.queuedRequests = 1;
        limits.queueWait = std::chrono::milliseconds(5000);
        servicetest::Loopback loop(limits);
        QVERIFY(loop.ok());
        // A raw socket sends the hostile post without reading its answer, so the request below
        // comes while it may still be in hand.
        const int hostile = servicetest::connectRaw(loop.port());
        QVERIFY(hostile >= 0);
        const QByteArray post = servicetest::post(request, "Connection: close\r\n");
        QCOMPARE(::send(hostile, post.constData(), size_t(post.size()), MSG_NOSIGNAL), ssize_t(post.size()));

        // A plain query on a second connection must be served with 200, not turned away as busy.
        const QByteArray next = servicetest::exchange(
            loop.port(), servicetest::post(servicetest::envelope({QStringLiteral("SELECT * from missingwords")}),
                                           "Connection: close\r\n"));
        QVERIFY2(next.startsWith("HTTP/1.1 200 "), next.left(60).constData());

        // The hostile connection's answer is read only after the next request is served.
        const QByteArray answer = servicetest::readToEnd(hostile, 30);
        ::close(hostile);
        QVERIFY2(answer.startsWith("HTTP/1.1 500 "), answer.left(60).constData());
        QCOMPARE(servicetest::bodyOf(answer),
                 service::GetDataService::fault(
                     QStringLiteral("Client"),
                     QStringLiteral("The request declares a document type, which this service does not read."))
                     .body);
        // The loop's own database has no row, so nothing declared or read from the file was run.
        QSqlQuery stored = loop.db->run(QStringLiteral("SELECT count(*) FROM missingwords"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 0);
    }

    // What a request makes the service hold stays within a small multiple of
    // its body: elements nested deep, a tag of very many attributes (each
    // compared with all before it) and text that is not UTF-8 get the client
    // fault at once.
    void requestsThatWouldCostMuchAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("fault");
        const QByteArray plain = servicetest::envelope({QStringLiteral("SELECT * from missingwords")});
        // The statement gets 36 extra levels, taking the depth past 32.
        QTest::newRow("elements 40 deep in the statement")
            << QByteArray(plain).replace("<select_sql>", "<select_sql>" + QByteArray("<a>").repeated(36))
            << "The request's elements nest more than 32 deep.";
        QTest::newRow("elements 40 deep in the envelope")
            << QByteArray(plain).replace("<soap:Body>", "<soap:Body>" + QByteArray("<a>").repeated(40))
            << "The request's elements nest more than 32 deep.";
        QByteArray attributes;
        // Attributes a0 to a512, 513 in all.
        for (int i = 0; i <= 512; ++i)
            attributes += " a" + QByteArray::number(i) + "=''";
        QTest::newRow("a tag of 513 attributes")
            << QByteArray(plain).replace("<soap:Body>", "<soap:Body" + attributes + ">")
            << "The request has a tag of more than 512 attributes.";
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        // A UTF-16 byte-order mark followed by the envelope in UTF-16LE.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe") + QByteArray(utf16.encode(QString::fromUtf8(plain)))
                                << "The request is not UTF-8 text.";
    }
    void requestsThatWouldCostMuchAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, fault);
        const service::SoapAnswer answer = m_service->handle(request, "\"http://tempuri.org/GetData\"");
        QCOMPARE(answer.status, 500);
        // The body must equal the service's own fault text exactly, not merely contain it.
        QCOMPARE(answer.body, service::GetDataService::fault(QStringLiteral("Client"), fault).body);
    }

    // Text that only looks like a document type, escaped in the statement,
    // is no declaration: the request is served as before. Raw within a
    // comment or a CDATA section it is text to XML, but no sender writes
    // "<!" there: refused as a declaration.
    void textLikeADocumentTypeIsServedOnlyEscaped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("served");
        // The statement's text holds "<!DOCTYPE" and an entity reference. The envelope carries
        // them as escaped text.
        const QByteArray plain =
            servicetest::envelope({QStringLiteral("insert into missingwords(word) values('<!DOCTYPE x> &e;')")});
        // A CDATA section and a comment without "<!" inside are also allowed, so only "<!" within
        // them triggers a refusal.
        QTest::newRow("escaped in the statement") << QByteArray(plain)
                                                         .replace("values(", "<![CDATA[values(]]>")
                                                         .replace("<soap:Body>", "<soap:Body><!-- - -->")
                                                  << true;
        // A declaration inside a comment is refused, though XML would read it as comment text.
        QTest::newRow("in a comment") << QByteArray(plain).replace("<soap:Body>",
                                                                   "<soap:Body><!-- <!DOCTYPE x [<!ENTITY e 'y'>]> -->")
                                      << false;
        QTest::newRow("in a CDATA section")
            << QByteArray(plain).replace("values(", "<![CDATA[<!DOCTYPE x>]]>values(") << false;
    }
    void textLikeADocumentTypeIsServedOnlyEscaped()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, served);
        const service::SoapAnswer answer = m_service->handle(request, "\"http://tempuri.org/GetData\"");
        if (!served) {
            QCOMPARE(answer.body,
                     service::GetDataService::fault(
                         QStringLiteral("Client"),
                         QStringLiteral("The request declares a document type, which this service does not read."))
                         .body);
            // A refused request stores nothing.
            QCOMPARE(rows(Shape::MissingWords).rowCount(), 0);
            return;
        }
        QCOMPARE(answer.status, 200);
        // The escaped text is stored as written, entity reference included.
        QCOMPARE(column(rows(Shape::MissingWords), 1), QStringList{"<!DOCTYPE x> &e;"});
    }

    void httpErrors_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        // Only POST is served on the service's path.
        QTest::newRow("GET") << QByteArray("GET /chatt/proceed.asmx HTTP/1.1\r\nHost: x\r\n\r\n")
                             << QByteArray("HTTP/1.1 405 ");
        QTest::newRow("other path") << QByteArray("POST /other HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                                    << QByteArray("HTTP/1.1 404 ");
        QTest::newRow("no length") << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\n\r\n")
                                   << QByteArray("HTTP/1.1 411 ");
        // The declared length is refused before any body is read.
        QTest::newRow("too large") << QByteArray(
            "POST /chatt/proceed.asmx HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n")
                                   << QByteArray("HTTP/1.1 413 ");
        // A body that is not XML gets the SOAP fault's status.
        QTest::newRow("not XML") << QByteArray(
            "POST /chatt/proceed.asmx HTTP/1.1\r\nSOAPAction: \"http://tempuri.org/GetData\"\r\nContent-Length: 3\r\n"
            "Connection: close\r\n\r\nabc")
                                 << QByteArray("HTTP/1.1 500 ");
        // Bytes that are not HTTP at all get 400.
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01 hello\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
        // A 64 KiB header line.
        QTest::newRow("header too large")
            << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\nX-Pad: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n")
            << QByteArray("HTTP/1.1 431 ");
        // Two different lengths make the body's end ambiguous, so the request is refused.
        QTest::newRow("length given twice")
            << QByteArray("POST /chatt/proceed.asmx HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
            << QByteArray("HTTP/1.1 400 ");
        // Chunked bodies are not supported and get 501.
        QTest::newRow("chunked") << QByteArray(
            "POST /chatt/proceed.asmx HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")
                                 << QByteArray("HTTP/1.1 501 ");
    }
    void httpErrors()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        // A raw socket, so the exact status line the server writes can be read.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        // Each of these requests must make the server answer and then close, which the spy waits
        // for.
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        QVERIFY(closed.wait(5000));
        QVERIFY2(socket.readAll().startsWith(statusLine), statusLine.constData());
    }

    void unreadableAnswersFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // Each row is a complete HTTP answer, or bytes that are none, served by the fake server.
        QTest::newRow("not XML") << FakeHttpServer::http(200, "<html><body>Proxy error");
        QTest::newRow("truncated")
            << FakeHttpServer::http(200, "<soap:Envelope/>").replace("Content-Length: 16", "Content-Length: 400");
        QTest::newRow("no result") << FakeHttpServer::http(200, "<a><b/></a>");
        QTest::newRow("result not a rowset")
            << FakeHttpServer::http(200, "<r><GetDataResult>hello</GetDataResult></r>");
        QTest::newRow("empty result") << FakeHttpServer::http(200, "<r><GetDataResult/></r>");
        QTest::newRow("server error") << FakeHttpServer::http(500, "");
        QTest::newRow("no HTTP at all") << QByteArray("nonsense");
    }
    void unreadableAnswersFailCleanly()
    {
        QFETCH(QByteArray, answer);
        // One stored word, so the good query has a row to return.
        QVERIFY(change(Shape::MissingWordInsert, {QStringLiteral("earlier")}));
        SOAPSender sender;
        // The same sender first reads a good answer from the real service.
        const QueryAnswer good = RemoteQuery(sender, m_host, Shape::MissingWords, {});
        QCOMPARE(good.rows.rowCount(), 1);

        FakeHttpServer fake;
        fake.setAnswer(answer);
        // The fake server's answer must give ok false, a message, and no rows, never a partial
        // read.
        const QueryAnswer bad = RemoteQuery(sender, fake.host(), Shape::MissingWords, {});
        QVERIFY(!bad.ok);
        QVERIFY(!bad.error.isEmpty());
        QCOMPARE(bad.rows.rowCount(), 0);
    }

    void datesAreReadLeniently_data()
    {
        QTest::addColumn<QString>("text");
        // "-" stands for a refusal, since normaliseDateTime returns no value for it.
        QTest::addColumn<QString>("normal"); // "-" for refused
        QTest::newRow("as written") << "2005-03-12 14:05:08"
                                    << "2005-03-12 14:05:08";
        QTest::newRow("one digit second") << "2005-03-12 14:05:9"
                                          << "2005-03-12 14:05:09";
        QTest::newRow("minute 60") << "2005-03-12 14:60:00"
                                   << "2005-03-12 15:00:00";
        // Second 60 of the year's last minute rolls over into the next day, month and year.
        QTest::newRow("second 60 at midnight") << "2005-12-31 23:59:60"
                                               << "2006-01-01 00:00:00";
        QTest::newRow("date only") << "2005-03-12"
                                   << "2005-03-12 00:00:00";
        // An empty time stays empty instead of being refused.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no date") << "12/03/2005"
                                 << "-";
        // Day 30 does not exist in that month, so the text is refused instead of rolled over.
        QTest::newRow("bad day") << "2005-02-30 00:00:00"
                                 << "-";
    }
    void datesAreReadLeniently()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        // An empty optional becomes "-", so refusals compare as text.
        QCOMPARE(service::StatementRunner::normaliseDateTime(text).value_or(QStringLiteral("-")), normal);
    }

    void theProgramServesOnTheGivenPort()
    {
        // Stops the in-process server so that rows() reaches only the started program.
        cleanup();
        QProcess program;
        QString said;
        // Starts the service program on its own database file. It returns the host it serves on,
        // or an empty string with what it said.
        m_host = servicetest::startServiceProgram(program, servicetest::serviceProgram(), m_dir.filePath("program.db"),
                                                  &said);
        QVERIFY2(!m_host.isEmpty(), qPrintable(said));
        // A fresh file has no animations.
        QCOMPARE(rows(Shape::AnimationTotal).text(0, 0), QStringLiteral("0"));
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }

    // Under a small limit of open files the program takes only the
    // connections that leave it the files it needs itself, says so, and
    // closes any more at once instead of running out of files.
    void theProgramKeepsItsConnectionsWithinItsFileLimit()
    {
        cleanup();
        QProcess program;
        // Runs in the child before the program starts, lowering both the soft and the hard limit
        // of open files to 700.
        program.setChildProcessModifier([] {
            const rlimit files{700, 700};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
        QString said;
        m_host = servicetest::startServiceProgram(program, servicetest::serviceProgram(), m_dir.filePath("program.db"),
                                                  &said);
        QVERIFY2(!m_host.isEmpty(), qPrintable(said));
        // The port is the part after the last ":".
        const quint16 port = quint16(m_host.section(QLatin1Char(':'), -1).toUInt());
        // 700 files, less 32 of its own, 3 for each of 64 workers and 2 for
        // each reading's connection (one a worker, and 16 kept); a served
        // connection may hold a reading's 2 too.
        constexpr int kRoom = 700 - 32 - 3 * 64 - 2 * (64 + 16);
        // Each served connection may hold 3 files (its socket and a reading's 2): 316 / 3 = 105.
        constexpr int kServed = kRoom / 3;
        // The 1 file left over (316 − 3 × 105) allows one more connection that is taken but not
        // served: 106 in all.
        constexpr int kAll = kRoom - 2 * kServed;
        QByteArray warned;
        // Re-reads the program's stderr until the line about its limit appears, or the wait runs
        // out.
        QTRY_VERIFY2((warned += program.readAllStandardError())
                         .contains(QStringLiteral("the process may open 700 files, which leaves room for %1 "
                                                  "connections in all, %2 of them served")
                                       .arg(kAll)
                                       .arg(kServed)
                                       .toUtf8()),
                     warned.constData());

        // From several schools, each well within its own share.
        std::vector<int> open;
        // A different loopback address for each 32 connections, so no source holds more than its
        // share.
        for (int i = 0; i < kAll; ++i) {
            open.push_back(servicetest::connectRaw(port, servicetest::loopback(2 + i / 32)));
            QVERIFY(open.back() >= 0);
        }
        // One connection past the room, from yet another address.
        const int past = servicetest::connectRaw(port, servicetest::loopback(9));
        QVERIFY(past >= 0);
        // The program closes it at once instead of taking it.
        QVERIFY(servicetest::closedByPeer(past, 5000));
        char byte = 0;
        // Reading 0 bytes confirms an orderly close by the program.
        QCOMPARE(::recv(past, &byte, 1, 0), ssize_t(0));
        ::close(past);
        // Those taken are served, the database's files and all.
        const QByteArray request = servicetest::post(
            servicetest::envelope({QStringLiteral("SELECT count(*) from chinese where madeby <> ''")}));
        QCOMPARE(::send(open.front(), request.constData(), size_t(request.size()), MSG_NOSIGNAL),
                 ssize_t(request.size()));
        pollfd answered{open.front(), POLLIN, 0};
        // Waits up to 10 s for the answer on the first connection taken.
        QCOMPARE(::poll(&answered, 1, 10000), 1);
        char head[12] = {};
        QVERIFY(::recv(open.front(), head, sizeof head, 0) > 0);
        // The first 12 bytes must be a 200 status line.
        QCOMPARE(QByteArray(head, 12), QByteArray("HTTP/1.1 200"));
        for (const int fd : open)
            ::close(fd);
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }
};

int main(int argc, char** argv)
{
    // Runs this class's test slots through the shared test main, passing on the command line.
    return testsupport::runQtTest<TestServiceExchange>(argc, argv);
}
#include "exchange_test.moc"
