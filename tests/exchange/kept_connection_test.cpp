// The program keeps its connection to the service between requests; the
// service, or a proxy or router in front of it, may close it just as the next
// request goes out. A reading is then asked once more on a new connection; a
// change never twice; and a peer that closes every connection meets each
// request at most twice, reported as before.
#include "../webservice/ClosingProxy.h"
#include "ExchangeFixtures.h"
#include "service/ServiceLoopback.h"
#include "support/QtTestMain.h"
#include "support/SettingsRecord.h"

#include "StatementRunner.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
#include "exchange/NewWordsDownload.h"
#include "platform/Database.h"
#include "webservice/RemoteQuery.h"
#include "webservice/ServiceStatements.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace exchange;
using namespace webservice;
using Fate = ClosingProxy::Fate;
using Drop = ClosingProxy::Drop;

namespace {

const QString kClosed = QStringLiteral("The web service closed the connection without answering.");

} // namespace

class TestKeptConnection : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<servicetest::Loopback> m_service;

    qint64 centralCount(const QString& sql) const
    {
        QSqlQuery q = m_service->db->run(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

private slots:
    void init()
    {
        m_service = std::make_unique<servicetest::Loopback>();
        QVERIFY(m_service->ok());
        QVERIFY(m_service->db->run("INSERT INTO missingwords (word) VALUES ('apple')").isActive());
    }
    void cleanup() { m_service.reset(); }

    // The first request goes on a connection made for it and is answered;
    // the second goes on that kept connection, which the other end drops:
    // a reading is asked once more on a new connection, a change (the
    // missing-words window's insert, whose answer it reads) is not, whether
    // the service got it or not. An answer of which some bytes came is
    // broken, not asked again. A peer that drops every connection gets a
    // reading on a kept one twice, and every request on a new one once.
    void aClosedKeptConnectionIsAskedAgainOnlyForAReading_data()
    {
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("fate");
        QTest::addColumn<int>("drop");
        QTest::addColumn<bool>("everyConnection"); // fresh ones too
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("error"); // its start; empty: answered
        const int close = int(Drop::Close);
        const int reset = int(Drop::Reset);
        const int unsent = int(Fate::Unsent);
        const int unanswered = int(Fate::Unanswered);
        const QString cutOff = QStringLiteral("The web service's answer was cut off: ");
        QTest::newRow("reading, closed as it came") << true << unsent << close << false << 2 << QString();
        QTest::newRow("reading, reset as it came") << true << unsent << reset << false << 2 << QString();
        QTest::newRow("reading, closed as it was answered") << true << unanswered << close << false << 2 << QString();
        QTest::newRow("reading, reset as it was answered") << true << unanswered << reset << false << 2 << QString();
        QTest::newRow("insert, closed as it came") << false << unsent << close << false << 1 << kClosed;
        QTest::newRow("insert, reset as it came") << false << unsent << reset << false << 1 << kClosed;
        QTest::newRow("insert, closed as it was answered") << false << unanswered << close << false << 1 << kClosed;
        QTest::newRow("insert, reset as it was answered") << false << unanswered << reset << false << 1 << kClosed;
        QTest::newRow("reading, closed within the status line")
            << true << int(Fate::CutInHead) << close << false << 1 << kClosed;
        QTest::newRow("reading, closed within the body")
            << true << int(Fate::CutInBody) << close << false << 1 << cutOff;
        QTest::newRow("reading, every connection closed") << true << unsent << close << true << 2 << kClosed;
        QTest::newRow("reading, every connection reset") << true << unanswered << reset << true << 2 << kClosed;
        QTest::newRow("insert, every connection closed") << false << unsent << close << true << 1 << kClosed;
    }
    void aClosedKeptConnectionIsAskedAgainOnlyForAReading()
    {
        QFETCH(bool, reads);
        QFETCH(int, fate);
        QFETCH(int, drop);
        QFETCH(bool, everyConnection);
        QFETCH(int, attempts);
        QFETCH(QString, error);
        ClosingProxy proxy(
            m_service->port(),
            [&](int onConnection, int inAll) {
                const bool passes = everyConnection ? inAll == 1 : onConnection == 1;
                return passes ? Fate::Pass : Fate(fate);
            },
            Drop(drop));
        SOAPSender sender;
        // Read to its end, so that its connection is kept.
        const QueryAnswer first = RemoteQuery(sender, proxy.host(), Shape::MissingWords, {});
        QVERIFY2(first.ok, qPrintable(first.error));

        const QueryAnswer second = reads ? RemoteQuery(sender, proxy.host(), Shape::MissingWords, {})
                                         : RemoteQuery(sender, proxy.host(), Shape::MissingWordInsert,
                                                       {QStringLiteral("pear")}, QueryRead::FirstRow);
        QCOMPARE(sender.attempts(), attempts);
        QCOMPARE(proxy.requests(), 1 + attempts);
        if (error.isEmpty()) {
            QVERIFY2(second.ok, qPrintable(second.error));
            QCOMPARE(second.rows.text(0, 1), QStringLiteral("apple"));
        } else {
            QVERIFY(!second.ok);
            QVERIFY2(second.error.startsWith(error), qPrintable(second.error));
        }
        if (!reads) {
            // The insert went out once, and was stored once if the service
            // had it.
            QCOMPARE(proxy.received("pear"), 1);
            QCOMPARE(centralCount("SELECT count(*) FROM missingwords WHERE word = 'pear'"),
                     qint64(Fate(fate) == Fate::Unanswered ? 1 : 0));
            QVERIFY(second.answerLost);
        }
        if (everyConnection) {
            // The connection is new now: asked once, and reported.
            const QueryAnswer third = RemoteQuery(sender, proxy.host(), Shape::MissingWords, {});
            QVERIFY(!third.ok);
            QCOMPARE(third.error, kClosed);
            QCOMPARE(sender.attempts(), 1);
            QCOMPARE(proxy.requests(), 2 + attempts);
        }
    }

    // Behind a proxy that closes each kept connection after its first
    // answer: the listing and the download, each with a sender of its own as
    // the window does it, and a listing on the download's connection come
    // whole, each request that met a closed connection asked once more. Behind one that closes every
    // connection unanswered after the first, the download fails as it did,
    // its first request asked at most twice, and adds nothing.
    void aDownloadOutlivesKeptConnectionsClosedUnderIt_data()
    {
        QTest::addColumn<int>("fate");
        QTest::addColumn<int>("drop");
        QTest::newRow("closed as the request comes") << int(Fate::Unsent) << int(Drop::Close);
        QTest::newRow("reset as the request comes") << int(Fate::Unsent) << int(Drop::Reset);
        QTest::newRow("closed as the answer begins") << int(Fate::Unanswered) << int(Drop::Close);
        QTest::newRow("reset as the answer begins") << int(Fate::Unanswered) << int(Drop::Reset);
    }
    void aDownloadOutlivesKeptConnectionsClosedUnderIt()
    {
        QFETCH(int, fate);
        QFETCH(int, drop);
        // The learner's program folder and word dictionary.
        const QTemporaryDir program;
        const QString folder = program.path();
        const platform::Schema schema = dictionary::wordDictionarySchema();
        const auto dictionaryFile = platform::Database::open(program.filePath("words.mdb"), &schema);
        QVERIFY(dictionaryFile);
        const platform::Database& wordFile = *dictionaryFile;
        const QStringList words{QStringLiteral("吃"), QStringLiteral("喝"), QStringLiteral("阿")};
        const QStringList codes{QStringLiteral("&H5403"), QStringLiteral("&H559D"), QStringLiteral("&H963F")};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(m_service->db
                        ->run("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (?, ?, 'x1', ?)",
                              {10 + i, codes[i], QStringLiteral("2030-05-05 10:00:0%1").arg(i)})
                        .isActive());
            QVERIFY(m_service->db
                        ->run("INSERT INTO newtransl (transls, chinaid) VALUES (?, ?)",
                              {QStringLiteral("meaning %1").arg(i), 10 + i})
                        .isActive());
        }
        QVERIFY(testsupport::writeSetting(folder, "lastpost", "2000-01-01 00:00:00"));
        ClosingProxy proxy(
            m_service->port(), [fate](int onConnection, int) { return onConnection == 1 ? Fate::Pass : Fate(fate); },
            Drop(drop));

        SOAPSender listing;
        const NewWordList listed = NewWordsDownload::list(listing, proxy.host(), folder, wordFile);
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QCOMPARE(listed.words.toList(), words);
        SOAPSender downloading;
        const NewWordsReceived got = NewWordsDownload::download(downloading, proxy.host(), folder, wordFile);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 3);
        QCOMPARE(testsupport::readSetting(folder, "lastpost"), QStringLiteral("2030-05-05 10:00:02"));
        const dictionary::WordDictionary dict(wordFile);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dict.findByTranslation(QStringLiteral("meaning %1").arg(i), dictionary::Match::Exact).size(),
                     size_t(1));
        const NewWordList after = NewWordsDownload::list(downloading, proxy.host(), folder, wordFile);
        QVERIFY2(after.ok, qPrintable(after.error));
        QCOMPARE(after.words.toList(), QStringList{});
        // The listing, the download's words and three translations, the
        // listing after: every request but each sender's first met a closed
        // connection and was asked once more, on a new one.
        QCOMPARE(proxy.connections(), 2 + 4);
        QCOMPARE(proxy.requests(), 1 + 1 + 2 * 4);

        // Now every connection is closed unanswered: the download fails as
        // it did, its first request asked twice, and adds nothing.
        QVERIFY(m_service->db
                    ->run("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (20, '&H4E00', 'yi1', "
                          "'2030-05-05 10:00:05')")
                    .isActive());
        ClosingProxy closing(
            m_service->port(), [fate](int, int inAll) { return inAll == 1 ? Fate::Pass : Fate(fate); }, Drop(drop));
        SOAPSender sender;
        QVERIFY(NewWordsDownload::list(sender, closing.host(), folder, wordFile).ok);
        const NewWordsReceived failed = NewWordsDownload::download(sender, closing.host(), folder, wordFile);
        QVERIFY(!failed.ok);
        QCOMPARE(failed.error, kClosed);
        QCOMPARE(failed.added, 0);
        QCOMPARE(closing.requests(), 3);
        QCOMPARE(testsupport::readSetting(folder, "lastpost"), QStringLiteral("2030-05-05 10:00:02"));
    }

    // Only a statement that reads may be asked again: the program's own word
    // for each shape is the service's, which runs its readings on
    // connections that cannot change the database.
    void onlyReadingsAreTakenForReadings()
    {
        const service::StatementRunner runner(*m_service->db);
        int changes = 0;
        for (const ShapeText& shape : serviceShapes()) {
            // Values the service takes: a stamp for a text, but a new word's
            // codes and pinyin, and an animation's page.
            const QString stamp = QStringLiteral("2030-05-05 10:00:00");
            QList<ServiceSql::Value> values;
            for (const char kind : std::string_view(shape.values))
                values << (kind == 'N' ? ServiceSql::Value(qint64(1)) : ServiceSql::Value(stamp));
            if (shape.shape == Shape::NewWordInsert)
                values = {QStringLiteral("&H4E00"), QStringLiteral("yi1")};
            if (shape.shape == Shape::BulkAnimationUpdate)
                values = {stamp, exchangetest::kPage, qint64(1)};
            if (shape.shape == Shape::AnimationUpload)
                values = {stamp, QStringLiteral("me"), stamp, exchangetest::kPage, qint64(1)};
            const std::optional<ServiceStatement> statement = serviceStatement(shape.shape, values);
            QVERIFY(statement);
            const service::PreparedStatement prepared = runner.prepare(statement->text());
            QVERIFY2(prepared.ok, qPrintable(statement->text() + QStringLiteral(": ") + prepared.error));
            QVERIFY2(statement->reads() == prepared.reads(), qPrintable(statement->text()));
            changes += statement->reads() ? 0 : 1;
        }
        // The inserts, updates and deletes the windows send.
        QCOMPARE(changes, 7);
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestKeptConnection>(argc, argv);
}
#include "kept_connection_test.moc"
