// Look-ups and writes of the word dictionary, against a small one made from
// the real schema in a temporary folder, and the shipped one's basic words.
#include "dictionary/CharacterCode.h"
#include "dictionary/DatabaseHelpers.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"
#include "dictionary/WordSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

using namespace dictionary;
using namespace dictionarytest;

class WordLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = create(m_dir, "kinesiskBIG5kod.mdb", wordDictionarySchema());
        ASSERT_TRUE(m_db);
        const struct {
            qint64 id;
            const char* chinese;
            const char* pinyin;
            QStringList meanings;
        } rows[] = {
            {1, "&H6c34", "shui3", {"water", "river"}},
            {2, "&H6c34&H679c", "shui3 guo3", {"fruit"}},
            {3, "&H6c34&H6c34", "shui3 shui3", {"water water", "watery water"}},
            {4, "&H4e2d&H570b", "Zhong1 guo2", {"China", "100% Chinese_ish"}},
        };
        for (const auto& r : rows) {
            exec(*m_db, "INSERT INTO chinese VALUES (?, ?, ?)", {r.id, r.chinese, r.pinyin});
            for (const QString& m : r.meanings)
                exec(*m_db, "INSERT INTO transl VALUES (?, ?)", {r.id, m});
        }
    }
    QTemporaryDir m_dir;
    std::unique_ptr<platform::Database> m_db;
};

TEST_F(WordLookups, EnglishSearch)
{
    WordDictionary words(*m_db);
    const WordRow water{"&H6c34", "shui3", 1};
    const WordRow double_{"&H6c34&H6c34", "shui3 shui3", 3};
    EXPECT_EQ(words.findByTranslation("WATER", Match::Exact), (std::vector<WordRow>{water}));
    EXPECT_TRUE(words.findByTranslation(" water", Match::Exact).empty());
    // Once per matching meaning: word 3 matches twice.
    EXPECT_EQ(words.findByTranslation("Water", Match::Containing), (std::vector<WordRow>{water, double_, double_}));
    // A blank typed before the word stays part of the pattern.
    EXPECT_EQ(words.findByTranslation(" water", Match::Containing), (std::vector<WordRow>{double_, double_}));
    // Pattern characters typed are plain characters.
    EXPECT_EQ(words.findByTranslation("0% c", Match::Containing).size(), 1u);
    EXPECT_TRUE(words.findByTranslation("1%0", Match::Containing).empty());
    EXPECT_EQ(words.findByTranslation("e_i", Match::Containing).size(), 1u);
    EXPECT_TRUE(words.findByTranslation("e_", Match::Exact).empty());
}

TEST_F(WordLookups, PinyinSearchTranslationsAndWordKeys)
{
    WordDictionary words(*m_db);
    EXPECT_EQ(words.findByPinyin("zhong1 GUO2", Match::Exact),
              (std::vector<WordRow>{{"&H4e2d&H570b", "Zhong1 guo2", 4}}));
    EXPECT_EQ(words.findByPinyin("shui3", Match::Containing).size(), 3u);
    EXPECT_EQ(words.translationsOf(3), (QStringList{"water water", "watery water"}));
    EXPECT_TRUE(words.translationsOf(99).isEmpty());
    // The page translator looks a run of codes up; digits match in either case.
    EXPECT_EQ(words.meaningsOfWord("&H6C34&H679C"), (std::vector<WordMeaning>{{"fruit", "shui3 guo3"}}));
    EXPECT_EQ(words.translationsContaining("RIVER"), (std::vector<WordTranslation>{{1, "river"}}));
}

TEST_F(WordLookups, TranslationEndingWithAWord)
{
    const WordDictionary words(*m_db);
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"water", true},                                          // "water water" ends with it
        {"WATER", true},                                          // without regard to case
        {"wat", false},                                           // only a beginning
        {"% Chinese_ish", true}, {"_ish", true}, {"%ish", false}, // "%" is a plain character
        {"river x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words.hasTranslationEndingWith(c.text), std::optional<bool>(c.found)) << c.text;
}

// The builder stores the meanings in the order the English search lists
// them, whatever order the words are numbered in; the search keeps that
// order, page after page, and lists a word added later (a download) after.
TEST(WordDictionaryOrder, EnglishSearchListsInStoredOrderAndAddedWordsLast)
{
    QTemporaryDir dir;
    const auto db = create(dir, "kinesiskBIG5kod.mdb", wordDictionarySchema());
    ASSERT_TRUE(db);
    exec(*db, "INSERT INTO chinese VALUES (1, '&H6cb3', 'he2'), (2, '&H6c34', 'shui3'), (3, '&H4e00', 'yi1')");
    exec(*db, "INSERT INTO transl VALUES (3, 'one'), (2, 'water'), (1, 'river'), (2, 'river water'), (1, 'water')");
    const WordDictionary words(*db);
    const auto added = words.addWords(
        {{"&H6c60", "chi2", {"pool", "water"}, std::nullopt}, {"&H6d77", "hai3", {"water"}, std::nullopt}});
    ASSERT_TRUE(added);
    const auto ids = [](const std::vector<WordRow>& rows) {
        std::vector<qint64> found;
        for (const WordRow& row : rows)
            found.push_back(row.chinaid);
        return found;
    };
    const qint64 pool = (*added)[0];
    const qint64 sea = (*added)[1];
    EXPECT_EQ(ids(words.findByTranslation("water", Match::Exact)), (std::vector<qint64>{2, 1, pool, sea}));
    EXPECT_EQ(ids(words.findByTranslation("WATER", Match::Containing)), (std::vector<qint64>{2, 2, 1, pool, sea}));
    EXPECT_EQ(ids(words.findByTranslation("river", Match::Containing)), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(ids(words.findByTranslation("water", Match::Exact, nullptr, 2, 1)), (std::vector<qint64>{1, pool}));
    // The pinyin search lists in word order.
    exec(*db, "INSERT INTO chinese VALUES (9, '&H559d', 'he1'), (8, '&H548c', 'he2')");
    EXPECT_EQ(ids(words.findByPinyin("he2", Match::Exact)), (std::vector<qint64>{1, 8}));
    EXPECT_EQ(ids(words.findByPinyin("he", Match::Containing)), (std::vector<qint64>{1, 8, 9}));
}

TEST_F(WordLookups, AddedWordKeepsAnIdBeyondSixteenBits)
{
    // Ids above 32767 are where a 16-bit id would fetch another word's meanings.
    exec(*m_db, "INSERT INTO chinese VALUES (70000, '&H4e00', 'yi1')");
    exec(*m_db, "INSERT INTO transl VALUES (70000, 'one')");
    WordDictionary words(*m_db);
    QString error;
    const auto id = words.addWord("&H4e8c", "er4", {"two", "twice"}, &error);
    ASSERT_TRUE(id) << error.toStdString();
    EXPECT_EQ(*id, 70001);
    EXPECT_EQ(words.translationsOf(*id), (QStringList{"two", "twice"}));
    EXPECT_EQ(words.findByTranslation("twice", Match::Exact), (std::vector<WordRow>{{"&H4e8c", "er4", 70001}}));
    EXPECT_EQ(words.translationsOf(static_cast<qint16>(*id)), QStringList());
}

TEST_F(WordLookups, FailedWriteLeavesNoWord)
{
    exec(*m_db, "CREATE TRIGGER no_meanings BEFORE INSERT ON transl WHEN NEW.transls = 'refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    WordDictionary words(*m_db);
    QString error;
    EXPECT_FALSE(words.addWord("&H4e09", "san1", {"three", "refused"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(words.findByPinyin("san1", Match::Exact).empty());
    EXPECT_TRUE(words.findByTranslation("three", Match::Exact).empty());
}

TEST_F(WordLookups, DownloadedWordsKeepTheServiceIdsWithTheirStamps)
{
    exec(*m_db, "CREATE TRIGGER no_meanings BEFORE INSERT ON transl WHEN NEW.transls = 'refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const WordDictionary words(*m_db);
    using NewWord = WordDictionary::NewWord;
    using ServiceWord = WordDictionary::ServiceWord;
    const qint64 big = 5000000000; // beyond 32 bits
    const QString stamp = "2030-01-01 10:00:00";
    const ServiceWord water{big, stamp, "&H6c34", "shui3"};
    EXPECT_EQ(words.wasDownloaded(water), std::optional<bool>(false)) << "no download has written to the file yet";
    EXPECT_FALSE(words.addWords(
        {NewWord{"&H4e09", "san1", {"three"}, big, stamp}, NewWord{"&H56db", "si4", {"refused"}, 7, stamp}}));
    EXPECT_EQ(words.wasDownloaded(water), std::optional<bool>(false));

    // The same characters and pinyin as a stored word make a word of its own.
    ASSERT_TRUE(words.addWords(
        {NewWord{"&H6c34", "shui3", {"to water"}, big, stamp}, NewWord{"&H4e09", "san1", {"three"}, std::nullopt}}));
    EXPECT_EQ(words.wasDownloaded(water), std::optional<bool>(true));
    EXPECT_EQ(words.wasDownloaded({7, stamp, "&H56db", "si4"}), std::optional<bool>(false));
    EXPECT_EQ(words.findByPinyin("shui3", Match::Exact).size(), 2u);
    // A service word is taken once.
    EXPECT_FALSE(words.addWords({NewWord{"&H6c34", "shui3", {"to water"}, big, stamp}}));
    EXPECT_EQ(words.findByPinyin("shui3", Match::Exact).size(), 2u);
    // Another service's word under the same id is another word, stamped in
    // another second or in the same one (a service restored from a backup).
    const ServiceWord five{big, "2030-01-02 00:00:00", "&H4e94", "wu3"};
    const ServiceWord six{big, stamp, "&H516d", "liu4"};
    for (const ServiceWord& other : {five, six}) {
        EXPECT_EQ(words.wasDownloaded(other), std::optional<bool>(false)) << other.pinyin.toStdString();
        ASSERT_TRUE(words.addWords({NewWord{other.chinese, other.pinyin, {"number"}, big, other.stamp}}));
        EXPECT_EQ(words.wasDownloaded(other), std::optional<bool>(true));
    }
    EXPECT_EQ(words.wasDownloaded(water), std::optional<bool>(true));
    // A word passed over is known by the hash of its text as received.
    const ServiceWord long7{7, stamp, "&H4e03", QString(40000, u'q')};
    NewWord passed{{}, {}, {}, long7.id, long7.stamp, WordDictionary::serviceWordHash(long7.chinese, long7.pinyin)};
    passed.passedOver = true;
    ASSERT_TRUE(words.addWords({passed}));
    EXPECT_EQ(words.wasDownloaded(long7), std::optional<bool>(true));
    EXPECT_EQ(words.wasDownloaded({7, stamp, "&H4e03", "qi1"}), std::optional<bool>(false));
}

// A file whose record of downloaded words the previous version wrote (by id
// and stamp, the unique index on those two): a download brings it up to
// date, and the previous version's statements still run on it after. Its
// words are known by the words they became; a new word under the same id and
// stamp is another one.
TEST_F(WordLookups, ARecordOfThePreviousVersionIsWidenedInPlace)
{
    const QString stamp = "2030-01-01 10:00:00";
    // The previous version's tables, and what it wrote: a word added, one
    // passed over.
    const QStringList previous{
        "CREATE TABLE IF NOT EXISTS downloadedwords (id INTEGER PRIMARY KEY, chinaid INTEGER)",
        "CREATE TABLE IF NOT EXISTS downloadedstamps (id INTEGER NOT NULL, datum TEXT, chinaid INTEGER, "
        "carriedupto TEXT)",
        "CREATE UNIQUE INDEX IF NOT EXISTS downloadedstamps_word ON downloadedstamps (id, datum)"};
    for (const QString& statement : previous)
        exec(*m_db, statement);
    exec(*m_db, "INSERT INTO downloadedstamps (id, datum, chinaid) VALUES (1, ?, 2), (2, ?, NULL)", {stamp, stamp});
    const WordDictionary words(*m_db);
    using ServiceWord = WordDictionary::ServiceWord;
    // Read before any download of this version has written to it.
    EXPECT_EQ(words.wasDownloaded({1, stamp, "&H6c34&H679c", "shui3 guo3"}), std::optional<bool>(true));
    EXPECT_EQ(words.wasDownloaded({1, stamp, "&H4e2d", "zhong1"}), std::optional<bool>(false));
    EXPECT_EQ(words.wasDownloaded({2, stamp, "&H4e8c", "er4"}), std::optional<bool>(true)) << "passed over";
    EXPECT_EQ(words.downloadedAt(stamp), std::optional<bool>(true));

    ASSERT_TRUE(words.addWords({{"&H4e2d", "zhong1", {"middle"}, 1, stamp}}));
    const auto one = [this](const QString& sql) {
        QSqlQuery q = m_db->run(sql);
        return q.next() ? q.value(0).toString() : QString();
    };
    EXPECT_EQ(one("SELECT sql FROM sqlite_master WHERE name = 'downloadedstamps_word'").toStdString(),
              "CREATE UNIQUE INDEX downloadedstamps_word ON downloadedstamps (id, datum, wordhash)");
    for (const ServiceWord& word :
         {ServiceWord{1, stamp, "&H6c34&H679c", "shui3 guo3"}, ServiceWord{1, stamp, "&H4e2d", "zhong1"}})
        EXPECT_EQ(words.wasDownloaded(word), std::optional<bool>(true)) << word.pinyin.toStdString();
    EXPECT_EQ(words.wasDownloaded({1, stamp, "&H6587", "wen2"}), std::optional<bool>(false));

    // The previous version opens it, and adds a word.
    for (const QString& statement : previous)
        exec(*m_db, statement);
    exec(*m_db, "INSERT INTO downloadedstamps (id, datum, chinaid) VALUES (3, ?, 1)", {stamp});
    EXPECT_EQ(words.wasDownloaded({3, stamp, "&H6c34", "shui3"}), std::optional<bool>(true));
    EXPECT_EQ(one("SELECT count(*) FROM downloadedstamps"), "4");
}

// The seconds of the words downloads took, as a reading's earlier places
// pick them: newest first, those picked, none that is empty or not before.
TEST_F(WordLookups, TheSecondsOfDownloadedWordsArePickedNewestFirst)
{
    const WordDictionary words(*m_db);
    const auto pickedOdd = [](qint64 nth) { return nth % 2 == 1; };
    EXPECT_EQ(words.downloadedSecondsBefore("2031-01-01 00:00:00", pickedOdd), std::optional(QStringList{}));
    EXPECT_EQ(words.downloadedAt("2030-01-01 00:00:00"), std::optional<bool>(false));
    std::vector<WordDictionary::NewWord> added;
    for (const char* stamp : {"2030-01-01 00:00:03", "2030-01-01 00:00:01", "2030-01-01 00:00:03",
                              "2030-01-01 00:00:02", "", "2030-01-01 00:00:05", "2030-01-01 00:00:04"})
        added.push_back({"&H4e00", QString::number(added.size()), {}, qint64(added.size()), stamp});
    ASSERT_TRUE(words.addWords(added));
    EXPECT_EQ(words.downloadedSecondsBefore("2030-01-01 00:00:05", pickedOdd),
              std::optional(QStringList{"2030-01-01 00:00:04", "2030-01-01 00:00:02"}));
    EXPECT_EQ(words.downloadedAt("2030-01-01 00:00:03"), std::optional<bool>(true));
    EXPECT_EQ(words.downloadedAt("2030-01-01 00:00:06"), std::optional<bool>(false));
}

namespace {

// The shipped word dictionary (made by the set-up); none where it is missing.
std::unique_ptr<platform::Database> shippedWords()
{
    const QString path = QStringLiteral(VELMORA_BUILD_TREE "/bin/kinesiskBIG5kod.mdb");
    if (!QFile::exists(path))
        return nullptr;
    QString error;
    auto db = platform::Database::open(path, nullptr, &error);
    EXPECT_TRUE(db) << error.toStdString();
    return db;
}

} // namespace

// The shipped word dictionary: the exact search (the tab's default) finds the
// most basic words by one of their translations.
TEST(ShippedWordDictionary, ExactSearchFindsBasicWords)
{
    const auto db = shippedWords();
    if (!db)
        GTEST_SKIP() << "no shipped word dictionary";
    QString error;
    const WordDictionary words(*db);
    const struct {
        const char* english;
        const char16_t* word; // traditional, as the dictionary keys words
    } cases[] = {
        {"to eat", u"吃"},     {"I", u"我"},       {"to love", u"愛"}, {"person", u"人"},  {"big", u"大"},
        {"mountain", u"山"},   {"to want", u"要"}, {"cat", u"貓"},     {"hello", u"你好"}, {"water", u"水"},
        {"to learn", u"學習"}, {"country", u"國"}, {"to go", u"去"},   {"good", u"好"},    {"small", u"小"},
        {"to drink", u"喝"},   {"book", u"書"},    {"dog", u"狗"},     {"tea", u"茶"},     {"to see", u"看"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        const QString key = wordOf(QString::fromUtf16(c.word));
        bool found = false;
        for (const WordRow& row : words.findByTranslation(QString::fromLatin1(c.english), Match::Exact, &error))
            found = found || row.chinese.compare(key, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(found) << error.toStdString();
    }
}

// What a learner sees first: the exact search opens with the everyday word.
// One numbering cannot suit every English word, so a miss or two is allowed;
// the misses are named.
TEST(ShippedWordDictionary, EnglishSearchOpensWithTheEverydayWord)
{
    const auto db = shippedWords();
    if (!db)
        GTEST_SKIP() << "no shipped word dictionary";
    const struct {
        const char* english;
        std::u16string accepted; // traditional words a learner takes as the answer, blank between
    } cases[] = {
        {"to eat", u"吃"},
        {"I", u"我"},
        {"big", u"大"},
        {"book", u"書"},
        {"beautiful", u"美麗 漂亮 美"},
        {"good", u"好"},
        {"teacher", u"老師 教師"},
        {"money", u"錢"},
        {"to love", u"愛"},
        {"to drink", u"喝"},
        {"water", u"水"},
        {"person", u"人"},
        {"to go", u"去"},
        {"small", u"小"},
        {"to see", u"看 看見 見"},
        {"dog", u"狗"},
        {"friend", u"朋友"},
        {"to buy", u"買"},
        {"school", u"學校"},
        {"today", u"今天"},
    };
    const WordDictionary words(*db);
    int first = 0;
    QStringList misses;
    for (const auto& c : cases) {
        QString error;
        const auto rows = words.findByTranslation(QString::fromLatin1(c.english), Match::Exact, &error, 1);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QString shown = rows.empty() ? QString() : textOfWord(rows.front().chinese);
        const QStringList accepted = QString::fromStdU16String(c.accepted).split(QLatin1Char(' '));
        if (!shown.isEmpty() && accepted.contains(shown))
            ++first;
        else
            misses << QStringLiteral("%1: %2").arg(QLatin1String(c.english), shown);
    }
    EXPECT_GE(first, 18) << misses.join(QStringLiteral("; ")).toStdString();
    std::cout << first << " of " << std::size(cases)
              << " open with the everyday word; misses: " << misses.join(QStringLiteral("; ")).toStdString() << "\n";
}

// A character's entries open with its everyday reading, not with the surname
// or proper noun CC-CEDICT lists first; so does the pinyin search.
TEST(ShippedWordDictionary, AWrittenWordOpensWithItsEverydayReading)
{
    const auto db = shippedWords();
    if (!db)
        GTEST_SKIP() << "no shipped word dictionary";
    const struct {
        const char16_t* word;
        const char* pinyin;
        const char* meaning; // the first one; none: not checked
    } cases[] = {
        {u"中", "zhong1", "within"},
        {u"和", "he2", "(joining two nouns) and"},
        {u"王", "wang2", "king or monarch"},
        {u"高", "gao1", nullptr},
        {u"黃", "huang2", nullptr},
        {u"林", "lin2", nullptr},
        {u"馬", "ma3", nullptr},
        {u"張", "zhang1", nullptr},
        {u"方", "fang1", nullptr},
        {u"白", "bai2", nullptr},
        {u"那", "na4", nullptr},
    };
    const WordDictionary words(*db);
    for (const auto& c : cases) {
        const QString key = wordOf(QString::fromUtf16(c.word));
        SCOPED_TRACE(QString::fromUtf16(c.word).toStdString());
        const auto meanings = words.meaningsOfWord(key);
        ASSERT_FALSE(meanings.empty());
        EXPECT_EQ(meanings.front().pinyin, QLatin1String(c.pinyin));
        if (c.meaning) {
            EXPECT_EQ(meanings.front().transls, QLatin1String(c.meaning));
        }
        const auto found = words.findByPinyin(QLatin1String(c.pinyin), Match::Exact, nullptr, 1);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().chinese.toLower(), key.toLower());
        EXPECT_EQ(found.front().pinyin, QLatin1String(c.pinyin));
    }
}

// The "Dictionary" tab in simplified mode on the shipped files: a word shows
// in the simplified forms its characters have, those CC-CEDICT's words alone
// give included (週 周, 遊 游).
TEST(ShippedWordDictionary, SimplifiedModeShowsTheWordsSimplifiedForms)
{
    const auto words = shippedWords();
    const QString characterPath = QStringLiteral(VELMORA_BUILD_TREE "/bin/Zozazad.era");
    if (!words || !QFile::exists(characterPath))
        GTEST_SKIP() << "no shipped dictionary files";
    const auto characters = platform::Database::open(characterPath, nullptr);
    ASSERT_TRUE(characters);
    const struct {
        const char* english;
        const char* simplified; // the first word shown
        const char* traditional;
    } cases[] = {
        {"weekend", "周末", "週末"}, {"tourism", "旅游", "旅遊"}, {"week", "周", "週"},
        {"game", "游戏", "遊戲"},    {"to swim", "游", "游"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        for (const bool simplified : {true, false}) {
            SearchOptions options;
            options.simplified = simplified;
            WordSearch search(WordSearch::Kind::English);
            const SearchDisplay shown =
                search.search(QString::fromLatin1(c.english), options, {words.get(), characters.get()});
            EXPECT_EQ(shown.result, QString::fromUtf8(simplified ? c.simplified : c.traditional));
        }
    }
}
