// Look-ups and writes of the word dictionary, against a small one made from
// the real schema in a temporary folder, and the shipped one's basic words.
#include "dictionary/CharacterCode.h"
#include "dictionary/DatabaseHelpers.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST_F(WordLookups, DownloadedWordsKeepTheServiceIds)
{
    exec(*m_db, "CREATE TRIGGER no_meanings BEFORE INSERT ON transl WHEN NEW.transls = 'refused' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const WordDictionary words(*m_db);
    using NewWord = WordDictionary::NewWord;
    const qint64 big = 5000000000; // beyond 32 bits
    EXPECT_EQ(words.wasDownloaded(big), std::optional<bool>(false)) << "no download has written to the file yet";
    EXPECT_FALSE(words.addWords({NewWord{"&H4e09", "san1", {"three"}, big}, NewWord{"&H56db", "si4", {"refused"}, 7}}));
    EXPECT_EQ(words.wasDownloaded(big), std::optional<bool>(false));

    // The same characters and pinyin as a stored word make a word of its own.
    ASSERT_TRUE(words.addWords(
        {NewWord{"&H6c34", "shui3", {"to water"}, big}, NewWord{"&H4e09", "san1", {"three"}, std::nullopt}}));
    EXPECT_EQ(words.wasDownloaded(big), std::optional<bool>(true));
    EXPECT_EQ(words.wasDownloaded(7), std::optional<bool>(false));
    EXPECT_EQ(words.findByPinyin("shui3", Match::Exact).size(), 2u);
    // A service id is taken once.
    EXPECT_FALSE(words.addWords({NewWord{"&H4e94", "wu3", {"five"}, big}}));
    EXPECT_TRUE(words.findByPinyin("wu3", Match::Exact).empty());
}

// The shipped word dictionary: the exact search (the tab's default) finds the
// most basic words by one of their translations.
TEST(ShippedWordDictionary, ExactSearchFindsBasicWords)
{
    const QString path = QStringLiteral(VELMORA_BUILD_TREE "/bin/kinesiskBIG5kod.mdb");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no " << path.toStdString();
    QString error;
    const auto db = platform::Database::open(path, nullptr, &error);
    ASSERT_TRUE(db) << error.toStdString();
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
