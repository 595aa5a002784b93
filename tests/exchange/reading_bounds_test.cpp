// What each window's reading of an answer may cost the program: fed the
// opening of a real listing and then small valid rows without end, a reading
// that uses only its first row ends after it, with no error, and one that
// uses every row ends at its bound, holding little meanwhile; the largest
// honest answers are still read whole and right.
#include "../webservice/EndlessPeer.h"
#include "ExchangeFixtures.h"
#include "service/ServiceLoopback.h"
#include "support/QtTestMain.h"

#include "authoring/CharacterService.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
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
    };

    std::unique_ptr<servicetest::Loopback> m_service;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<platform::Database> m_words;

    void central(const QString& sql) { QVERIFY2(m_service->db->run(sql).isActive(), qPrintable(sql)); }
    QString folder() const { return m_folder->path(); }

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
        central("INSERT INTO missingwords (id, word) VALUES (7, 'eat')");
        central("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (10, '&H5403', 'chi1', '2030-05-05 "
                "10:00:00')");
        central("INSERT INTO newtransl (transls, chinaid) VALUES ('to eat', 10)");
        central("INSERT INTO chinese (chineseid, nummer, teckenkod, kinesisktradikal, summa, madeby) VALUES "
                "(1, 19968, '&H4E00', '1.0', 1, 'Ann')");
        central("INSERT INTO transl (chineseid, transls) VALUES (1, 'one')");
        central("INSERT INTO pinyin (chineseid, pinyin) VALUES (1, 'yi1')");
    }
    void cleanup()
    {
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
        QTest::newRow("ranking") << int(ReadsRanking)
                                 << QStringLiteral(
                                        "The web service sent more than 42408 contributors, twice as many as there are "
                                        "characters to animate; the rest was not read.")
                                 << 16 * kMiB;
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
        const service::GetDataService& service = *m_service->service;
        const Listing missing = listingOf(service, Shape::MissingWords, {});
        const std::map<int, Listing> listings{
            {ReadsMissingWordsFirst, missing},
            {ReadsMissingWordsAfter, listingOf(service, Shape::MissingWordsAfter, {qint64(3)})},
            {ReadsFreeCharacter, listingOf(service, Shape::FreeCharacter, {})},
            {ReadsCharacterByNumber, listingOf(service, Shape::CharacterByNumber, {qint64(19968)})},
            {ReadsCharacterInfo, listingOf(service, Shape::CharacterInfo, {qint64(19968)})},
            {ReadsAnimationTotal, listingOf(service, Shape::AnimationTotal, {})},
            {ReadsRanking, listingOf(service, Shape::AnimationRanking, {})},
            {ReadsNewWordList, listingOf(service, Shape::NewWords, {ExchangeTimes::askedFrom("2000-01-01 00:00:00")})},
            {ReadsNewWordTranslations, listingOf(service, Shape::NewWordTranslations, {qint64(10)})},
        };
        const auto found = listings.find(reading == ReadsNewWordDownload ? int(ReadsNewWordList) : reading);
        const Listing& endless = found != listings.end() ? found->second : missing;
        QVERIFY(!endless.row.isEmpty());
        EndlessPeer peer(endless.head, endless.row);
        if (reading == ReadsRanking)
            peer.setFirstAnswers({listings.at(ReadsAnimationTotal).whole});
        if (reading == ReadsNewWordTranslations)
            peer.setFirstAnswers({listings.at(ReadsNewWordList).whole});
        if (reading == ReadsMissingWordsSent)
            QVERIFY(MissingWordsFile::append(folder(), "apple"));

        SOAPSender sender;
        bool ok = false;
        QString why;
        HeapPeak heap;
        switch (reading) {
        case ReadsMissingWordsFirst:
        case ReadsMissingWordsAfter: {
            const MissingWordFetched f =
                MissingWordQueue::next(sender, peer.host(), reading == ReadsMissingWordsFirst ? 0 : 3);
            ok = f.ok && f.word && f.word->id == 7 && f.word->word == QLatin1String("eat");
            why = f.error;
            break;
        }
        case ReadsFreeCharacter: {
            const ReservedCharacter r = CharacterReservation::reserveNext(sender, peer.host(), QDate(2024, 1, 1));
            ok = r.ok && r.nummer == 19968 && r.translation == QLatin1String("one") && r.pinyin == QLatin1String("yi1");
            why = r.error;
            break;
        }
        case ReadsCharacterByNumber: {
            authoring::CharacterService characters([&peer] { return peer.host(); });
            const authoring::CharacterCheck c = characters.check(19968);
            ok = c.state == authoring::CharacterState::Free;
            why = c.error;
            break;
        }
        case ReadsCharacterInfo: {
            authoring::CharacterService characters([&peer] { return peer.host(); });
            const authoring::CharacterInfo i = characters.info(19968);
            ok = i.translation == QLatin1String("one") && i.pinyin == QLatin1String("yi1")
                 && i.traditionalRadical == QStringLiteral("一");
            break;
        }
        case ReadsAnimationTotal:
        case ReadsRanking: {
            const ContributionFigures f = ContributionStats::fetch(sender, peer.host());
            ok = f.ok;
            why = f.error;
            break;
        }
        case ReadsNewWordList: {
            const NewWordList l = NewWordsDownload::list(sender, peer.host(), folder(), *m_words);
            ok = l.ok;
            why = l.error;
            break;
        }
        case ReadsNewWordDownload:
        case ReadsNewWordTranslations: {
            const NewWordsReceived r = NewWordsDownload::download(sender, peer.host(), folder(), *m_words);
            ok = r.ok;
            why = r.error;
            QCOMPARE(r.added, 0);
            break;
        }
        case ReadsMissingWordsSent: {
            const MissingWordsSent s = MissingWordsUpload::send(sender, peer.host(), folder());
            ok = s.ok && s.sent == QStringList{"apple"};
            why = s.error;
            break;
        }
        case ReadsNewWordSent: {
            const exchange::NewWordSent s = NewWordUpload::send(sender, peer.host(), "&H4E00", "yi1", "one; two", 7);
            ok = s.ok && s.wordId == 7 && s.translationsSent == 2;
            why = s.error;
            break;
        }
        case ReadsBulkPageSent: {
            const exchange::BulkPageSent s =
                BulkAnimationUpload::send(sender, peer.host(), kPage, 19968, QDate(2024, 1, 1));
            ok = s.ok;
            why = s.error;
            break;
        }
        case ReadsAnimationDelivered: {
            const AnimationDelivery d = CharacterReservation::deliver(sender, peer.host(), 19968, "Ann", "#1PR:1,2;",
                                                                      QDateTime::currentDateTime());
            ok = d.ok;
            why = d.error;
            break;
        }
        case ReadsMissingWordDeleted: ok = MissingWordQueue::remove(sender, peer.host(), 7, &why); break;
        }
        const qint64 held = heap.most();
        if (error.isEmpty()) {
            QVERIFY2(ok, qPrintable(why));
            // The rest of the answer was dropped: what went out is what the
            // buffers on the way took.
            // The new words' up to their bound, and the download's one word's
            // translations after them.
            const bool newWords = reading == ReadsNewWordList || reading == ReadsNewWordDownload;
            QVERIFY2(peer.sent() < (newWords ? NewWordsBounds().answerBytes : 0) + 16 * kMiB,
                     qPrintable(QStringLiteral("%1 bytes sent").arg(peer.sent())));
        } else {
            QVERIFY(!ok);
            QCOMPARE(why, error);
        }
        QVERIFY2(held < mostHeld, qPrintable(QStringLiteral("%1 MB held at most").arg(double(held) / 1e6)));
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
