// The word finder: the prefix tree's longest match (empty codes before a
// word skipped, empty codes inside and codes no word holds ending it, never
// more than ten tiles), and the
// look-ups at a tile on a small dictionary: longest word, single character,
// traditional keys, characters the database lacks, the end of the page, and
// the click's look-up in both databases.
#include "TranslatorFixture.h"
#include "translator/WordIndex.h"
#include "translator/WordLookup.h"

#include <gtest/gtest.h>

using namespace translator;
using translatorfixture::rtfOf;

namespace {

// kS is the empty code that a word may be preceded by but not contain. kX is a code no word holds.
// The cases below use both.
constexpr qint32 kS = WordIndex::kSkip;
constexpr qint32 kX = WordIndex::kNoMatch;

// Gives the word lists a single element type, std::u16string, from char16_t literals.
std::u16string w(const char16_t* text)
{
    return text;
}

} // namespace

// longestWord returns how many key parts the longest match spans from the start. Leading kS parts
// count towards that length, and the result is 0 when no word is found.
TEST(WordIndex, LongestMatchOverKeyParts)
{
    // The second list pairs a traditional character with its simplified form (國 with 国), so 中國 is
    // reached by either key.
    const WordIndex index = WordIndex::fromWords(
        {w(u"中文"), w(u"中國"), w(u"好"), w(u"一二"), w(u"一二三四五六七八九十"), w(u"一二三四五六七八九十一")},
        {{u'國', u'国'}});
    struct Case {
        const char* why;
        std::vector<qint32> parts;
        int longest;
    };
    // Worked values: {kS, 中, 文} gives 3, one empty code plus the two-character word. {kS, 好} gives
    // 2, yet {好, 好} gives 0, because a one-character word only counts when an empty code stands
    // before it.
    const std::vector<Case> cases = {
        {"a word", {u'中', u'文'}, 2},
        {"a word and more", {u'中', u'文', u'好'}, 2},
        {"ten characters win over two",
         {u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九', u'十', u'一'},
         10},
        {"a prefix of a word is no word", {u'一', u'二', u'三'}, 2},
        {"an empty code first adds nothing", {kS, u'中', u'文'}, 3},
        {"empty codes first add nothing", {kS, kS, u'中', u'文'}, 4},
        {"an empty code inside ends the key", {u'中', kS, u'文'}, 0},
        {"an empty code after a word ends it", {u'中', u'文', kS, u'好'}, 2},
        {"an empty code and a one-character word", {kS, u'好'}, 2},
        {"no word ends on an empty code", {u'中', u'文', kS}, 2},
        {"a word by its traditional key", {u'中', u'國'}, 2},
        {"a word by its simplified key", {u'中', u'国'}, 2},
        {"a one-character word alone is no match", {u'好', u'好'}, 0},
        {"a code no word holds ends the match", {u'中', kX, u'文'}, 0},
        {"empty codes only", {kS, kS, kS}, 0},
        {"one tile", {u'中'}, 0},
        {"nothing", {}, 0},
        {"not a word", {u'文', u'中'}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(index.longestWord(c.parts), c.longest);
    }
    const std::vector<qint32> digits{u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九', u'十'};
    // One bit per word length starting here: 一二 sets bit 2 and the ten-character word sets bit 10,
    // so 4 + 1024 = 1028.
    EXPECT_EQ(index.wordLengths(digits), (1u << 2) | (1u << 10));
    EXPECT_EQ(index.wordCount(), 5); // the eleven-character word can never be found
    EXPECT_GT(index.memoryBytes(), 0);
}

// storedWords maps a key to every stored spelling it can stand for. It returns them in the order
// the cases list.
TEST(WordIndex, AKeyLeadsToTheStoredWordsItStandsFor)
{
    // 發 and 髮 share one simplified form; 干 is a traditional character and
    // the simplified form of 乾.
    const WordIndex index =
        WordIndex::fromWords({w(u"頭髮"), w(u"頭發"), w(u"發現"), w(u"乾淨"), w(u"干淨")},
                             {{u'頭', u'头'}, {u'發', u'发'}, {u'髮', u'发'}, {u'乾', u'干'}, {u'淨', u'净'}});
    struct Case {
        std::vector<qint32> key;
        std::vector<std::u16string> stored;
    };
    // {头, 发} reaches both 頭發 and 頭髮, since 發 and 髮 share 发. {頭, 髮} names one spelling exactly and
    // reaches only 頭髮.
    const std::vector<Case> cases = {
        {{u'头', u'发'}, {w(u"頭發"), w(u"頭髮")}},
        {{u'頭', u'髮'}, {w(u"頭髮")}},
        {{u'发', kS, u'现'}, {}}, // 現 has no simplified form here: no such key
        {{u'发', u'現'}, {w(u"發現")}},
        {{u'干', u'净'}, {w(u"乾淨"), w(u"干淨")}},
        {{u'干', u'淨'}, {w(u"干淨")}}, // the word spelt so comes first, and alone here
        {{u'头'}, {}},
        {{u'头', kX}, {}},
    };
    for (const Case& c : cases) {
        // The key's codes are narrowed to char16_t so the trace prints them as text.
        SCOPED_TRACE(QString::fromStdU16String(std::u16string(c.key.begin(), c.key.end())).toStdString());
        EXPECT_EQ(index.storedWords(c.key), c.stored);
    }
    EXPECT_EQ(index.wordCount(), 5);
}

// Each pageOf call pastes new RTF into the same translator. The page reference it returns is the
// translator's own, so the next paste replaces what it shows.
class WordFinderTest : public ::testing::Test {
protected:
    const TilePage& pageOf(const QByteArray& rtf)
    {
        m_translator.paste(rtf);
        return m_translator.page();
    }

    translatorfixture::Files m_files;
    translatorfixture::QuietVoice m_voice;
    // m_files is declared first, so its databases and index exist when the translator and the
    // lookup are built from them.
    PageTranslator m_translator{TranslatorVariant::translatorTab(), m_voice, m_files.data()};
    WordLookup m_lookup{&m_files.index, m_files.words.get(), m_files.characters.get()};
};

TEST_F(WordFinderTest, TheIndexHoldsTheWordsThatCanBeShown)
{
    // 丁 has no translation, the eleven-character word is too long, 大人 is one key.
    EXPECT_EQ(m_files.index.wordCount(), 10);
}

// item returns the word at a position: its length in tiles, its pinyin and its translations. A
// word's translations start with " ,", while a single character's end with " ,".
TEST_F(WordFinderTest, FindsTheLongestWordElseTheCharacter)
{
    struct Case {
        const char* why;
        QByteArray rtf;
        int position;
        bool simplified;
        Lookup expected;
    };
    // Worked traces: "乙中文" at 0 gives 3, because a character the database lacks joins the front
    // like an empty code. "中乙文" gives 1, because inside a word such a character ends the match.
    // "五一二…十" at 1 gives the ten-character word, which ends the page.
    const std::vector<Case> cases = {
        {"a word", rtfOf("中文好"), 0, true, {2, "Zhong1 wen2", " ,Chinese ,written Chinese"}},
        {"ten characters, never eleven",
         rtfOf("一二三四五六七八九十一"),
         0,
         true,
         {10, "yi1 ... shi2", " ,ten digits"}},
        {"the ten-character word ends the page",
         rtfOf("五一二三四五六七八九十"),
         1,
         true,
         {10, "yi1 ... shi2", " ,ten digits"}},
        {"two entries of one word", rtfOf("大人"), 0, true, {2, "da4 ren2", " ,adult ,Your Excellency"}},
        {"a traditional word, simplified set, simplified text", rtfOf("我们"), 0, true, {2, "wo3 men5", " ,we"}},
        {"a traditional word, simplified set, traditional text", rtfOf("我們"), 0, true, {2, "wo3 men5", " ,we"}},
        {"a traditional word, traditional set, simplified text", rtfOf("我们"), 0, false, {2, "wo3 men5", " ,we"}},
        {"a traditional word, traditional set, traditional text", rtfOf("我們"), 0, false, {2, "wo3 men5", " ,we"}},
        {"two simplified characters", rtfOf("学习中文"), 0, true, {2, "xue2 xi2", " ,to learn"}},
        {"two traditional characters", rtfOf("學習中文"), 0, true, {2, "xue2 xi2", " ,to learn"}},
        {"both scripts in one word", rtfOf("学習"), 0, true, {2, "xue2 xi2", " ,to learn"}},
        {"both scripts, traditional set", rtfOf("學习"), 0, false, {2, "xue2 xi2", " ,to learn"}},
        {"simplified keys from traditional text", rtfOf("中國"), 0, true, {2, "Zhong1 guo2", " ,China"}},
        {"traditional keys from simplified text", rtfOf("中国"), 0, false, {2, "Zhong1 guo2", " ,China"}},
        {"a full stop after a word is not taken in",
         rtfOf("中文。"),
         0,
         true,
         {2, "Zhong1 wen2", " ,Chinese ,written Chinese"}},
        {"nor a semicolon", rtfOf("我们；"), 0, true, {2, "wo3 men5", " ,we"}},
        {"nor a character the database lacks", rtfOf("學習乙"), 0, false, {2, "xue2 xi2", " ,to learn"}},
        {"a comma with a row but no reading", rtfOf("，"), 0, true, {}},
        {"a character the database lacks starts a word",
         rtfOf("乙中文"),
         0,
         true,
         {3, "Zhong1 wen2", " ,Chinese ,written Chinese"}},
        {"no word is found across a character the database lacks", rtfOf("中乙文"), 0, true, {1, "zhong1", "middle ,"}},
        {"a number above 32767 finds its row", rtfOf("阿大"), 0, true, {2, "a1 da4", " ,big brother"}},
        {"the last character: the character alone", rtfOf("中文"), 1, true, {1, "wen2", "script ,"}},
        {"two readings list each meaning once", rtfOf("好"), 0, true, {1, "hao3", "good ,well ,fine ,"}},
        {"two readings of a word list a shared meaning once",
         rtfOf("一二"),
         0,
         true,
         {2, "yi1 er4", " ,one two ,a few"}},
        {"a single character prefers its simplified code", rtfOf("國"), 0, false, {1, "guo2", "country ,"}},
        {"a word without translation is not shown", rtfOf("丁"), 0, true, {1, "ding1", "nail ,"}},
        {"plain text ends a word", R"(\uc2\u20013\fs24 A\u25991)", 0, true, {1, "zhong1", "middle ,"}},
        {"plain text is no character", R"(\uc2\fs24 A\u25991)", 0, true, {}},
        {"a character neither database has", rtfOf("乙"), 0, true, {}},
        {"the end tile", rtfOf("中文"), 2, true, {}},
        {"outside the page", rtfOf("中文"), -1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The page is rebuilt for each case, so no marks carry over between cases.
        const Lookup found = m_lookup.item(pageOf(c.rtf), c.position, c.simplified);
        EXPECT_EQ(found.length, c.expected.length);
        EXPECT_EQ(found.pinyin, c.expected.pinyin);
        EXPECT_EQ(found.translations, c.expected.translations);
    }
}

// clickedCharacter joins both databases' answers. The word dictionary's part is tagged "(word)",
// and the character database's part is in brackets. A character in only one database keeps the
// other part's separators, as 丁 shows with ", (ding1)".
TEST_F(WordFinderTest, AClickedCharacterIsLookedUpInBothDatabases)
{
    struct Case {
        const char* why;
        QString page;
        CharacterClick expected;
    };
    const std::vector<Case> cases = {
        {"in both", "好", {true, "hao3 (word), (hao3)", "good (word) ,( ,good ,well ,fine)"}},
        {"a simplified character of a traditional-keyed word",
         "们",
         {true, "men5 (word), (men5)", "plural (word) ,( ,plural)"}},
        {"the traditional character, read by its simplified code",
         "們",
         {true, "men5 (word), (men5)", "plural (word) ,( ,plural)"}},
        {"in the character database only", "丁", {false, ", (ding1)", "( ,nail)"}},
        {"in neither", "乙", {false, "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CharacterClick click = m_lookup.clickedCharacter(pageOf(rtfOf(c.page)), 0);
        // inWordDictionary is true only when the word dictionary holds the character, under either
        // script's code.
        EXPECT_EQ(click.inWordDictionary, c.expected.inWordDictionary);
        EXPECT_EQ(click.pinyin, c.expected.pinyin);
        EXPECT_EQ(click.translations, c.expected.translations);
    }
}

// With null databases no lookup finds anything: the length is 0 and the flag is false. A
// default-built WordIndex matches no key either.
TEST_F(WordFinderTest, WithoutDatabasesNothingIsFound)
{
    const TilePage& page = pageOf(rtfOf("中文"));
    const WordLookup none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.item(page, 0, true).length, 0);
    EXPECT_FALSE(none.clickedCharacter(page, 0).inWordDictionary);
    EXPECT_EQ(WordIndex().longestWord(std::vector<qint32>{u'中', u'文'}), 0);
}
