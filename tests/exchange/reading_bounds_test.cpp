// What each window's reading of an answer may cost the program: fed the
// opening of a real listing and then small valid rows without end, a reading
// that uses only its first row ends after it, with no error, and one that
// uses every row ends at its bound, holding little meanwhile; the largest
// honest answers are still read whole and right.
#include "../webservice/EndlessPeer.h"
#include "../webservice/RowForms.h"
#include "ExchangeFixtures.h"
#include "service/ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "authoring/CharacterService.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
#include "exchange/AnimationDownload.h"
#include "exchange/BulkAnimationUpload.h"
#include "exchange/CharacterReservation.h"
#include "exchange/ContributionStats.h"
#include "exchange/ExchangeTimes.h"
#include "exchange/MissingWordQueue.h"
#include "exchange/MissingWordsFile.h"
#include "exchange/MissingWordsUpload.h"
#include "exchange/NewWordUpload.h"
#include "exchange/NewWordsDownload.h"
#include "platform/Database.h"
#include "support/SettingsRecord.h"
#include "webservice/RemoteQuery.h"
#include "webservice/SOAPSender.h"

#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <atomic>
#include <thread>

using namespace exchangetest;
using namespace exchange;
using namespace webservice;
using testsupport::RowForm;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The most the heap held above where it stood at the start, sampled every
// two milliseconds on a thread of its own while the object lives.
class HeapPeak {
public:
    HeapPeak() : m_start(heapInUse()), m_sampler([this] { sample(); }) {}
    ~HeapPeak() { stop(); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // Above the start, in bytes.
    qint64 most()
    {
        stop();
        return qint64(m_most.load()) - qint64(m_start);
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }
    void sample()
    {
        while (!m_stop) {
            const size_t now = heapInUse();
            if (now > m_most.load())
                m_most = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    const size_t m_start;
    std::atomic<size_t> m_most{0};
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};

const QByteArray kHttp200 = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n";

// The service's own answer to a statement, as it goes on the wire, split
// before its first row: the opening of a real listing (envelope, schema,
// <rs:data>) and that row.
struct Listing {
    QByteArray whole; // with the HTTP head
    QByteArray head;  // the same up to the first row
    QByteArray row;
};

Listing listingOf(const service::GetDataService& service, Shape shape, const QList<ServiceSql::Value>& values)
{
    const std::optional<ServiceStatement> statement = serviceStatement(shape, values);
    const QByteArray body = service.handle(servicetest::envelope({statement->text()}), protocol::kSoapAction).body;
    const qsizetype rowAt = body.indexOf("&lt;z:row ");
    const qsizetype rowEnd = body.indexOf("/&gt;", rowAt) + 5;
    if (rowAt < 0 || rowEnd < rowAt)
        return {};
    // The whole answer with its length, so that its end is never left to the close.
    const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return {whole, kHttp200 + body.left(rowAt), body.mid(rowAt, rowEnd - rowAt)};
}

// `listing` with its row in `form` (testsupport::putInForm).
Listing inForm(const Listing& listing, const QByteArray& column, RowForm form)
{
    Listing out{{}, listing.head, listing.row};
    testsupport::putInForm(out.head, out.row, column, form);
    return out;
}

} // namespace

class TestReadingBounds : public QObject {
    Q_OBJECT
private:
    // Every reading of an answer the windows make.
    enum Reading {
        ReadsMissingWordsFirst,
        ReadsMissingWordsAfter,
        ReadsFreeCharacter,
        ReadsCharacterByNumber,
        ReadsCharacterInfo,
        ReadsAnimationTotal,
        ReadsRanking,
        ReadsNewWordList,
        ReadsNewWordDownload,
        ReadsNewWordTranslations,
        ReadsMissingWordsSent,
        ReadsNewWordSent,
        ReadsBulkPageSent,
        ReadsAnimationDelivered,
        ReadsMissingWordDeleted,
        ReadsInPieces, // RemoteQuery itself, in pieces, keeping nothing
        ReadsAnimationList,
        ReadsAnimationDownload,
    };

    // What a reading ended with.
    struct Outcome {
        bool ok = false; // and what it read is right
        QString why;
        bool more = false;
    };

    std::unique_ptr<servicetest::Loopback> m_service;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<platform::Database> m_words;
    std::unique_ptr<platform::Database> m_characters;

    void central(const QString& sql) { QVERIFY2(m_service->db->run(sql).isActive(), qPrintable(sql)); }
    QString folder() const { return m_folder->path(); }

    // The service's own listing of what `reading` asks for.
    Listing listingFor(int reading)
    {
        const service::GetDataService& service = *m_service->service;
        const QString since = ExchangeTimes::askedFrom("2000-01-01 00:00:00");
        switch (reading) {
        case ReadsMissingWordsAfter: return listingOf(service, Shape::MissingWordsAfter, {qint64(3)});
        case ReadsFreeCharacter: return listingOf(service, Shape::FreeCharacter, {});
        case ReadsCharacterByNumber: return listingOf(service, Shape::CharacterByNumber, {qint64(19968)});
        case ReadsCharacterInfo: return listingOf(service, Shape::CharacterInfo, {qint64(19968)});
        case ReadsAnimationTotal: return listingOf(service, Shape::AnimationTotal, {});
        case ReadsRanking: return listingOf(service, Shape::AnimationRanking, {});
        case ReadsNewWordList:
        case ReadsNewWordDownload: return listingOf(service, Shape::NewWords, {since});
        case ReadsNewWordTranslations: return listingOf(service, Shape::NewWordTranslations, {qint64(10)});
        case ReadsAnimationList: return listingOf(service, Shape::NewAnimationList, {since});
        case ReadsAnimationDownload: return listingOf(service, Shape::NewAnimations, {since});
        default: return listingOf(service, Shape::MissingWords, {});
        }
    }

    // The answers a reading gets before the one that is its own.
    QList<QByteArray> answersBefore(int reading)
    {
        if (reading == ReadsRanking)
            return {listingFor(ReadsAnimationTotal).whole};
        if (reading == ReadsNewWordTranslations)
            return {listingFor(ReadsNewWordList).whole};
        return {};
    }

    // Runs `reading` as its window does against `host`.
    Outcome run(int reading, const QString& host)
    {
        SOAPSender sender;
        Outcome out;
        switch (reading) {
        case ReadsMissingWordsFirst:
        case ReadsMissingWordsAfter: {
            const MissingWordFetched f =
                MissingWordQueue::next(sender, host, reading == ReadsMissingWordsFirst ? 0 : 3);
            out.ok = f.ok && f.word && f.word->id == 7 && f.word->word == QLatin1String("eat");
            out.why = f.error;
            break;
        }
        case ReadsFreeCharacter: {
            const ReservedCharacter r = CharacterReservation::reserveNext(sender, host, QDate(2024, 1, 1));
            out.ok =
                r.ok && r.nummer == 19968 && r.translation == QLatin1String("one") && r.pinyin == QLatin1String("yi1");
            out.why = r.error;
            break;
        }
        case ReadsCharacterByNumber: {
            authoring::CharacterService characters([&host] { return host; });
            const authoring::CharacterCheck c = characters.check(19968);
            out.ok = c.state == authoring::CharacterState::Free;
            out.why = c.error;
            break;
        }
        case ReadsCharacterInfo: {
            authoring::CharacterService characters([&host] { return host; });
            const authoring::CharacterInfo i = characters.info(19968);
            out.ok = i.translation == QLatin1String("one") && i.pinyin == QLatin1String("yi1")
                     && i.traditionalRadical == QStringLiteral("一");
            break;
        }
        case ReadsAnimationTotal:
        case ReadsRanking: {
            const ContributionFigures f = ContributionStats::fetch(sender, host);
            out.ok = f.ok && !f.ranking.isEmpty();
            out.why = f.error;
            out.more = f.more;
            break;
        }
        case ReadsNewWordList: {
            const NewWordList l = NewWordsDownload::list(sender, host, folder(), *m_words);
            out.ok = l.ok;
            out.why = l.error;
            out.more = l.more;
            break;
        }
        case ReadsNewWordDownload:
        case ReadsNewWordTranslations: {
            const NewWordsReceived r = NewWordsDownload::download(sender, host, folder(), *m_words);
            out.ok = r.ok;
            out.why = r.error;
            out.more = r.more;
            if (r.added != 0)
                out.why = QStringLiteral("%1 words added").arg(r.added);
            break;
        }
        case ReadsMissingWordsSent: {
            const MissingWordsSent s = MissingWordsUpload::send(sender, host, folder());
            out.ok = s.ok && s.sent == QStringList{"apple"};
            out.why = s.error;
            break;
        }
        case ReadsNewWordSent: {
            const exchange::NewWordSent s = NewWordUpload().send(sender, host, "&H4E00", "yi1", "one; two", 7);
            out.ok = s.ok && s.wordId == 7 && s.translationsSent == 2;
            out.why = s.error;
            break;
        }
        case ReadsBulkPageSent: {
            const exchange::BulkPageSent s = BulkAnimationUpload::send(sender, host, kPage, 19968, QDate(2024, 1, 1));
            out.ok = s.ok;
            out.why = s.error;
            break;
        }
        case ReadsAnimationDelivered: {
            const AnimationDelivery d =
                CharacterReservation::deliver(sender, host, 19968, "Ann", "#1PR:1,2;", QDateTime::currentDateTime());
            out.ok = d.ok;
            out.why = d.error;
            break;
        }
        case ReadsMissingWordDeleted: out.ok = MissingWordQueue::remove(sender, host, 7, &out.why); break;
        case ReadsInPieces: {
            qint64 rows = 0;
            RowPieces pieces;
            pieces.mostBytes = 16 * kMiB;
            pieces.take = [&rows](const Recordset& piece, QString*) {
                rows += piece.rowCount();
                return true;
            };
            const QueryAnswer a = RemoteQuery(sender, host, *serviceStatement(Shape::MissingWords, {}), pieces);
            out.ok = a.ok && rows > 0;
            out.why = a.error;
            out.more = a.more;
            break;
        }
        case ReadsAnimationList: {
            const AnimationList l = AnimationDownload::list(sender, host, folder(), *m_characters);
            out.ok = l.ok && !l.numbers.isEmpty() && l.numbers.first() == 19968;
            out.why = l.error;
            out.more = l.more;
            break;
        }
        case ReadsAnimationDownload: {
            const AnimationsReceived r =
                AnimationDownload::download(sender, host, folder(), "2000-01-01 00:00:00", *m_characters);
            out.ok = r.ok;
            out.why = r.error;
            // What came before the end is dealt with all the same.
            if (!r.ok && !r.partial)
                out.why = QStringLiteral("nothing dealt with: ") + r.error;
            break;
        }
        }
        return out;
    }

private slots:
    void init()
    {
        m_service = std::make_unique<servicetest::Loopback>();
        QVERIFY(m_service->ok());
        m_folder = std::make_unique<QTemporaryDir>();
        const platform::Schema words = dictionary::wordDictionarySchema();
        m_words = platform::Database::open(m_folder->filePath("words.mdb"), &words);
        QVERIFY(m_words);
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2000-01-01 00:00:00"));
        QVERIFY(testsupport::writeSetting(folder(), "lastpost2", "2000-01-01 00:00:00"));
        central("INSERT INTO missingwords (id, word) VALUES (7, 'eat')");
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (10, '&H5403', 'chi1', '2030-05-05 "
                "10:00:00')");
        central("INSERT INTO newtransl (transls, chinaid) VALUES ('to eat', 10)");
        central("INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa, madeby) VALUES "
                "(1, 19968, '&H4E00', '1.0', 1, 'Ann')");
        central("INSERT INTO transl (chineseid, transls) VALUES (1, 'one')");
        central("INSERT INTO pinyin (chineseid, pinyin) VALUES (1, 'yi1')");
        // A character database of 20 characters: a download takes 40 animations.
        const platform::Schema characters = dictionary::characterDatabaseSchema();
        m_characters = platform::Database::open(m_folder->filePath("zozazad.era"), &characters);
        QVERIFY(m_characters);
        QVERIFY(m_characters
                    ->run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                          "INSERT INTO chinese (ChineseID, nummer, teckenkod) "
                          "SELECT i, 19967 + i, printf('&H%04X', 19967 + i) FROM n")
                    .isActive());
    }
    void cleanup()
    {
        m_characters.reset();
        m_words.reset();
        m_folder.reset();
        m_service.reset();
    }

    // An answer of rows without end: the service's opening of the
    // statement's listing, then its first row again and again, as fast as
    // the program takes it. A reading that uses only its first row ends
    // after it and takes little more of the answer; one that uses every row
    // ends at its bound, and none holds more than a few MB meanwhile (the
    // list of new words, whose rows have no small bound, at most its stated
    // cost a row up to the 64 MiB answer).
    void endlessRowsEndAtTheRowsUsedOrTheBound_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("error"); // empty: read
        QTest::addColumn<qint64>("mostHeld");
        const qint64 firstRows = 8 * kMiB;
        QTest::newRow("missing words queue") << int(ReadsMissingWordsFirst) << QString() << firstRows;
        QTest::newRow("missing words after an id") << int(ReadsMissingWordsAfter) << QString() << firstRows;
        QTest::newRow("free character") << int(ReadsFreeCharacter) << QString() << firstRows;
        QTest::newRow("character look-up by number") << int(ReadsCharacterByNumber) << QString() << firstRows;
        QTest::newRow("character rows") << int(ReadsCharacterInfo) << QString() << firstRows;
        // The total's rows stand in for the ranking's too: the total is read,
        // and the ranking, lacking its columns, is refused.
        QTest::newRow("animation total") << int(ReadsAnimationTotal)
                                         << QStringLiteral("The service's answer holds no ranking of authors.")
                                         << firstRows;
        // The ranking's first 42,408 contributors are shown, and that more may follow.
        QTest::newRow("ranking") << int(ReadsRanking) << QString() << 16 * kMiB;
        // The new words end at the program's own bound on their answer,
        // below the service's, and the same row again is one word; the word
        // with endless translations is passed over past the most a word has.
        QTest::newRow("new words, listed") << int(ReadsNewWordList) << QString() << 48 * kMiB;
        QTest::newRow("new words, downloaded") << int(ReadsNewWordDownload) << QString() << 96 * kMiB;
        QTest::newRow("translations of a new word") << int(ReadsNewWordTranslations) << QString() << 16 * kMiB;
        QTest::newRow("missing words sent") << int(ReadsMissingWordsSent) << QString() << firstRows;
        QTest::newRow("new word sent") << int(ReadsNewWordSent) << QString() << firstRows;
        QTest::newRow("bulk page sent") << int(ReadsBulkPageSent) << QString() << firstRows;
        QTest::newRow("animation delivered") << int(ReadsAnimationDelivered) << QString() << firstRows;
        QTest::newRow("missing word deleted") << int(ReadsMissingWordDeleted) << QString() << firstRows;
    }
    void endlessRowsEndAtTheRowsUsedOrTheBound()
    {
        QFETCH(int, reading);
        QFETCH(QString, error);
        QFETCH(qint64, mostHeld);
        const Listing endless = listingFor(reading);
        QVERIFY(!endless.row.isEmpty());
        EndlessPeer peer(endless.head, endless.row);
        peer.setFirstAnswers(answersBefore(reading));
        if (reading == ReadsMissingWordsSent)
            QVERIFY(MissingWordsFile::append(folder(), "apple"));

        HeapPeak heap;
        const Outcome got = run(reading, peer.host());
        const qint64 held = heap.most();
        if (error.isEmpty()) {
            QVERIFY2(got.ok, qPrintable(got.why));
            // The rest of the answer was dropped: what went out is what the
            // buffers on the way took.
            // The new words' up to their bound, and the download's one word's
            // translations after them, each with what the sockets took.
            const bool newWords = reading == ReadsNewWordList || reading == ReadsNewWordDownload;
            QVERIFY2(peer.sent() < (newWords ? NewWordsBounds().answerBytes + 16 * kMiB : 0) + 16 * kMiB,
                     qPrintable(QStringLiteral("%1 bytes sent").arg(peer.sent())));
        } else {
            QVERIFY(!got.ok);
            QCOMPARE(got.why, error);
        }
        QVERIFY2(held < mostHeld, qPrintable(QStringLiteral("%1 MB held at most").arg(double(held) / 1e6)));
    }

    // Rows of the longest length a row may have, and empty values by the
    // thousand, without end: each reading in pieces holds its stated bytes
    // (a piece under 2.6 MiB, the answer's reader under 1 MiB, and what it
    // keeps), and ends at its own bounds as it says: the ranking and the
    // animation list show what came and that more may follow, a download
    // keeps what it dealt with and the next one goes on from there.
    void longAndEmptyRowsHoldTheStatedBytes_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QByteArray>("column"); // the one made long or empty; added where the statement has none
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("error"); // empty: read
        QTest::addColumn<bool>("more");
        QTest::addColumn<qint64>("mostHeld");
        const auto add = [](const char* name, Reading reading, const char* column, RowForm form, const QString& error,
                            bool more, qint64 mostHeld) {
            QTest::newRow(name) << int(reading) << QByteArray(column) << int(form) << error << more << mostHeld;
        };
        // Each holds a piece (under 2.6 MiB), the readers' buffers and Qt's
        // (some 6 MB in all at full speed on loopback), and what it keeps:
        // the ranking at most 8 MiB, the list 1 MiB, the download nothing.
        // A piece of 500 of the longest rows took up to 128 MiB.
        const qint64 inPieces = 16 * kMiB;
        // Read to 16 MiB of the answer, where a piece of 500 held twice that.
        add("in pieces, longest rows", ReadsInPieces, "word", RowForm::Longest, {}, true, inPieces);
        add("in pieces, every column empty", ReadsInPieces, "", RowForm::EveryColumnEmpty, {}, true, inPieces);
        // Ends at the most answer bytes it reads (16 MiB), at its most rows or
        // at the most it keeps.
        add("ranking, longest names", ReadsRanking, "madeby", RowForm::Longest, {}, true, inPieces + 8 * kMiB);
        add("ranking, names past what is shown", ReadsRanking, "madeby", RowForm::PastShown, {}, true,
            inPieces + 8 * kMiB);
        add("ranking, empty names", ReadsRanking, "madeby", RowForm::Empty, {}, true, inPieces + 8 * kMiB);
        add("ranking, every column empty", ReadsRanking, "", RowForm::EveryColumnEmpty, {}, true, inPieces + 8 * kMiB);
        add("animation list, longest rows", ReadsAnimationList, "note", RowForm::Longest, {}, true, inPieces);
        add("animation list, every column empty", ReadsAnimationList, "", RowForm::EveryColumnEmpty, {}, true,
            inPieces);
        // The new words end at the program's own bound on their answer
        // (46 MiB), the same row again one word; a word past what the
        // new-word window makes is passed over, kept by its id alone, and
        // so is a word whose translations never end or are too long.
        add("new words list, longest codes", ReadsNewWordList, "chinese", RowForm::Longest, {}, true, inPieces);
        add("new words list, every column empty", ReadsNewWordList, "", RowForm::EveryColumnEmpty, {}, true, inPieces);
        add("new words download, longest pinyin", ReadsNewWordDownload, "pinyin", RowForm::Longest, {}, true, inPieces);
        add("new words download, every column empty", ReadsNewWordDownload, "", RowForm::EveryColumnEmpty, {}, true,
            inPieces);
        add("translations, longest", ReadsNewWordTranslations, "transls", RowForm::Longest, {}, false, inPieces);
        add("translations, empty by the thousand", ReadsNewWordTranslations, "transls", RowForm::Empty, {}, false,
            inPieces);
        // Each piece is stored before the next is read, up to the most
        // animations the download takes.
        const QString mostAnimations =
            QStringLiteral("The web service sent more than 40 animations, twice as many as the character database "
                           "has characters; the rest was not read.");
        add("animation download, longest strokes", ReadsAnimationDownload, "strokes", RowForm::Longest, mostAnimations,
            false, inPieces);
        add("animation download, empty strokes", ReadsAnimationDownload, "strokes", RowForm::Empty, mostAnimations,
            false, inPieces);
    }
    void longAndEmptyRowsHoldTheStatedBytes()
    {
        QFETCH(int, reading);
        QFETCH(QByteArray, column);
        QFETCH(int, form);
        QFETCH(QString, error);
        QFETCH(bool, more);
        QFETCH(qint64, mostHeld);
        if (reading == ReadsAnimationList || reading == ReadsAnimationDownload)
            central(QStringLiteral("UPDATE chinese SET uploaded = '2030-01-01 10:00:00', strokes = '%1'")
                        .arg(QString(kPage).replace("'", "''")));
        const Listing endless = inForm(listingFor(reading), column, RowForm(form));
        QVERIFY(!endless.row.isEmpty());
        EndlessPeer peer(endless.head, endless.row);
        peer.setFirstAnswers(answersBefore(reading));

        HeapPeak heap;
        const Outcome got = run(reading, peer.host());
        const qint64 held = heap.most();
        QVERIFY2(held < mostHeld, qPrintable(QStringLiteral("%1 MB held at most").arg(double(held) / 1e6)));
        if (error.isEmpty())
            QVERIFY2(got.ok, qPrintable(got.why));
        else
            QCOMPARE(got.why, error);
        QCOMPARE(got.more, more);
    }

    // The largest answers an honest service gives each reading that uses
    // more than its first row, and the whole queue of missing words, of
    // which the first is used: read whole and right.
    void largestHonestAnswersAreReadWhole()
    {
        constexpr int kWords = 270000;
        m_service->db->handle().transaction();
        central("DELETE FROM missingwords");
        central("DELETE FROM newchinese");
        central("DELETE FROM chinese");
        // Every new word of a first download: two characters each.
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, "
                               "printf('&H%04X&H%04X', 19968 + i % 20000, 19968 + i / 20000), 'pin' || i, "
                               "printf('2030-01-%02d %02d:%02d:%02d', 1 + i / 86400, i / 3600 % 24, i / 60 % 60, "
                               "i % 60) FROM n")
                    .arg(kWords));
        // A queue of 100,000 missing words, and a contributor for each
        // character that can have an animation.
        central("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO missingwords (id, word) SELECT i, 'word' || i FROM n");
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO chinese (chineseid, nummer, madeby) SELECT i, i, 'contributor' || i FROM n")
                    .arg(ContributionStats::kPossible));
        // The most translations one upload sends, for a word of its own.
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (300000, '&H4E00', 'yi1', "
                "'2031-01-01 00:00:00')");
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newtransl (transls, chinaid) SELECT 'meaning ' || i, 300000 FROM n")
                    .arg(webservice::newword::kMaxTranslations));
        QVERIFY(m_service->db->handle().commit());

        SOAPSender sender;
        const MissingWordFetched first = MissingWordQueue::next(sender, m_service->host(), 0);
        QVERIFY2(first.ok && first.word, qPrintable(first.error));
        QCOMPARE(first.word->id, 1);
        QCOMPARE(first.word->word, QStringLiteral("word1"));

        const ContributionFigures figures = ContributionStats::fetch(sender, m_service->host());
        QVERIFY2(figures.ok, qPrintable(figures.error));
        QCOMPARE(figures.total, ContributionStats::kPossible);
        QCOMPARE(figures.ranking.size(), ContributionStats::kPossible);
        QCOMPARE(figures.ranking.last().antal, 1);

        qint64 counted = 0;
        NewWordList listed;
        {
            HeapPeak heap;
            listed = NewWordsDownload::list(sender, m_service->host(), folder(), *m_words,
                                            [&counted](qint64, qint64 words) { counted = words; });
            // Some 8 MB, the reader's and the network's buffers included.
            QVERIFY2(heap.most() < 32 * kMiB, qPrintable(QString::number(heap.most())));
        }
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QCOMPARE(listed.words.size(), kWords + 1);
        QCOMPARE(counted, kWords + 1);
        const auto word = [](int i) {
            return QString(QChar(char16_t(19968 + i % 20000))) + QChar(char16_t(19968 + i / 20000));
        };
        for (const int i : {1, 2, 20000, 123456, kWords})
            QCOMPARE(listed.words.at(i - 1), word(i));
        QCOMPARE(listed.words.at(kWords), QStringLiteral("一"));

        // The download of the word with the most translations, once the
        // others are taken.
        QVERIFY(testsupport::writeSetting(folder(), "lastpost", "2030-12-31 00:00:00"));
        const NewWordsReceived got = NewWordsDownload::download(sender, m_service->host(), folder(), *m_words);
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, 1);
        const dictionary::WordDictionary dictionary(*m_words);
        const auto yi = dictionary.findByPinyin("yi1", dictionary::Match::Exact);
        QCOMPARE(yi.size(), size_t(1));
        const QStringList meanings = dictionary.translationsOf(yi[0].chinaid);
        QCOMPARE(meanings.size(), webservice::newword::kMaxTranslations);
        QCOMPARE(meanings.last(), QStringLiteral("meaning %1").arg(webservice::newword::kMaxTranslations));
    }

    // A large download holds its words and their translations packed while
    // each word's translations are asked for, and makes each word only as it
    // goes into the dictionary, and they come in right.
    void aLargeDownloadHoldsItsWordsPacked()
    {
        constexpr int kWords = 20000;
        m_service->db->handle().transaction();
        central("DELETE FROM newchinese");
        // Two characters, two syllables and two translations a word.
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, "
                               "printf('&H%04X&H%04X', 19968 + i % 20000, 19968 + i / 20000), 'pin' || i || ' er4', "
                               "'2030-01-01 00:00:00' FROM n")
                    .arg(kWords));
        central(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO newtransl (transls, chinaid) SELECT 'a meaning of ' || i, i FROM n "
                               "UNION ALL SELECT 'another meaning of ' || i, i FROM n")
                    .arg(kWords));
        QVERIFY(m_service->db->handle().commit());

        SOAPSender sender;
        qint64 held = 0;
        NewWordsReceived got;
        {
            HeapPeak heap;
            got = NewWordsDownload::download(sender, m_service->host(), folder(), *m_words);
            held = heap.most();
        }
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.added, kWords);
        const dictionary::WordDictionary dictionary(*m_words);
        for (const int i : {1, 777, kWords}) {
            const auto found = dictionary.findByPinyin(QStringLiteral("pin%1 er4").arg(i), dictionary::Match::Exact);
            QCOMPARE(found.size(), size_t(1));
            QCOMPARE(found[0].chinese, QStringLiteral("&H%1&H%2")
                                           .arg(19968 + i % 20000, 4, 16, QChar(u'0'))
                                           .arg(19968 + i / 20000, 4, 16, QChar(u'0'))
                                           .toUpper());
            QCOMPARE(dictionary.translationsOf(found[0].chinaid),
                     (QStringList{QStringLiteral("a meaning of %1").arg(i),
                                  QStringLiteral("another meaning of %1").arg(i)}));
        }
        // Some 160 bytes a word of these, twice that while the packed texts
        // grow, and the dictionary's cache and the readers' buffers: some 6
        // MB (13 MB when each word was held whole).
        QVERIFY2(held < kWords * 320 + 3 * kMiB,
                 qPrintable(QStringLiteral("%1 MB held at most").arg(double(held) / 1e6)));
    }
};

int main(int argc, char** argv)
{
    return testsupport::runQtTest<TestReadingBounds>(argc, argv);
}
#include "reading_bounds_test.moc"
