/*
 * Tests of the character index behind typed input. They cover what it holds before any load, the
 * inclusive character-table ranges it finds for typed letters in the simplified set, and how the
 * set and code-text loaders change the bounds and the traditional flag. They also check that code
 * texts stay in step with the characters at each index, and that the program shares one index. The
 * SimplifiedIndex fixture loads the simplified tables before each of its tests, and the other
 * tests load what they need themselves.
 */
#include "input/CharacterIndex.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

using input::CharacterIndex;

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The signed 16-bit decimal form, written out independently of the library.
QString expectedCodeText(char16_t code)
{
    // Codes from 0x8000 up read as negative, so 0x8000 gives 65536 - 32768 = "-32768", 0xFFFF
    // gives "-1", and 0x7FFF stays "32767".
    return code >= 0x8000 ? QStringLiteral("-") + QString::number(65536 - int(code)) : QString::number(int(code));
}

// A typed text and the inclusive first and last character-table index it should find. A typed text
// that is not found expects first -1 and last 0.
struct RangeCase {
    const char* typed;
    float first;
    float last;
};

// Each TEST_F builds a new fixture, so every test starts from one fresh simplified load.
class SimplifiedIndex : public ::testing::Test {
protected:
    void SetUp() override { m_index.LoadSimplifiedTables(); }
    CharacterIndex m_index;
};

TEST(CharacterIndexBeforeLoad, HasNoTablesAndFindsNothing)
{
    CharacterIndex index;
    EXPECT_EQ(index.charTableUpperBound(), -1);
    EXPECT_EQ(index.syllableTableUpperBound(), -1);
    EXPECT_EQ(index.codeTextTableUpperBound(), -1);
    EXPECT_FALSE(index.TraditionalLoaded());
    EXPECT_TRUE(index.CharTable(0).isEmpty());
    // Before any load, a search gives the same -1 and 0 as a typed text that is not found.
    const auto r = index.FindSyllableRange(u"a");
    EXPECT_EQ(r.FirstIndex, -1.0f);
    EXPECT_EQ(r.LastIndex, 0.0f);
}

TEST_F(SimplifiedIndex, TypedLettersFindTheirSyllablesRun)
{
    // Ranges grow with shorter prefixes: "z" spans 6728 to 7333, which takes in both "zh" (6808 to
    // 7225) and "zuo" (7315 to 7333).
    const RangeCase cases[] = {
        {"a", 0, 76},
        {"de", 982, 1002},
        {"b", 77, 421},
        {"lu", 3342, 3457},
        {"lu:", 3386, 3406},
        {"lue", 3418, 3420},
        {"n", 3764, 3944},
        {"ng", 3830, 3831},
        {"zuo", 7315, 7333},
        {"z", 6728, 7333},
        {"zh", 6808, 7225},
        {"zhe", 6911, 6987},
        {"qiao", 4367, 4396},
        {"xue", 6068, 6079},
        {"x", 5689, 6111},
        {"r", 4566, 4667},
        {"s", 4668, 5180},
        {"sh", 4716, 5045},
        {"t", 5181, 5473},
        {"w", 5474, 5688},
        {"sen", 4714, 4715},
        {"ri", 4609, 4609},
        {"shi", 4879, 4946},
        {"dian", 1044, 1069},
        // No match: unknown starts, upper case, a colon the set never writes,
        // and the empty text, which matches every record up to the table's end.
        {"u", -1, 0},
        {"i", -1, 0},
        {"v", -1, 0},
        {"A", -1, 0},
        {"lu:e", -1, 0},
        {"", -1, 0},
        {"zuoa", -1, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto r = m_index.FindSyllableRange(QString::fromLatin1(c.typed));
        EXPECT_EQ(r.FirstIndex, c.first);
        EXPECT_EQ(r.LastIndex, c.last);
        // A search fills only the two indices and leaves the syllable text empty.
        EXPECT_TRUE(r.Syllable.isEmpty());
    }
}

TEST_F(SimplifiedIndex, FirstPagesShowTheCommonCharactersFirst)
{
    auto page = [&](const char* typed) {
        const auto r = m_index.FindSyllableRange(QString::fromLatin1(typed));
        QString text;
        // Reads at most ten characters from the start of the range, stopping earlier if the range
        // ends. For "de" that is indices 982 to 991.
        for (int i = int(r.FirstIndex); i <= int(r.LastIndex) && i < int(r.FirstIndex) + 10; ++i)
            text += m_index.CharTable(i);
        return text;
    };
    EXPECT_EQ(page("de"), QStringLiteral("的地得德底锝得等登灯"));
    EXPECT_EQ(page("a").left(3), QStringLiteral("阿啊呵"));
    EXPECT_EQ(page("shi"), QStringLiteral("是时十事实什使世市识"));
    EXPECT_EQ(page("zuo"), QStringLiteral("作做坐座左昨琢佐凿撮"));
}

TEST_F(SimplifiedIndex, BoundsAndSpareElementsAfterLoad)
{
    // The bound is two past the last character at 7333, so 7334 and 7335 are spare and empty.
    // Out-of-range -1 and 7336 also give empty text.
    EXPECT_EQ(m_index.charTableUpperBound(), 7335);
    EXPECT_EQ(m_index.syllableTableUpperBound(), 411);
    EXPECT_EQ(m_index.CharTable(0), QStringLiteral("阿"));
    EXPECT_EQ(m_index.CharTable(7333), QStringLiteral("酢"));
    for (int i : {7334, 7335, 7336, -1})
        EXPECT_TRUE(m_index.CharTable(i).isEmpty()) << i;
    // Syllable records 0 and 411 are empty, so the syllables sit in records 1 to 410.
    for (int k : {0, 411}) {
        const auto r = m_index.SyllableTable(k);
        EXPECT_TRUE(r.Syllable.isEmpty());
        EXPECT_EQ(r.FirstIndex, 0.0f);
        EXPECT_EQ(r.LastIndex, 0.0f);
    }
    const auto first = m_index.SyllableTable(1);
    EXPECT_EQ(first.Syllable, QStringLiteral("a"));
    EXPECT_EQ(first.LastIndex, 6.0f);
    const auto last = m_index.SyllableTable(410);
    EXPECT_EQ(last.Syllable, QStringLiteral("zuo"));
    EXPECT_EQ(last.FirstIndex, 7315.0f);
    EXPECT_EQ(last.LastIndex, 7333.0f);
}

TEST(CharacterIndexLoaders, TraditionalFlagOnlyEverGoesUp)
{
    CharacterIndex index;
    index.LoadSimplifiedTables();
    index.LoadSimplifiedCodeTexts();
    EXPECT_FALSE(index.TraditionalLoaded());
    index.LoadTraditionalTables();
    EXPECT_TRUE(index.TraditionalLoaded());
    EXPECT_EQ(index.charTableUpperBound(), 14300);
    EXPECT_EQ(index.syllableTableUpperBound(), 440);
    // Loading the simplified tables again brings back their bounds but leaves the traditional flag
    // raised.
    index.LoadSimplifiedTables();
    EXPECT_TRUE(index.TraditionalLoaded());
    EXPECT_EQ(index.charTableUpperBound(), 7335);

    CharacterIndex other;
    // A traditional code-text load alone also raises the flag.
    other.LoadTraditionalCodeTexts();
    EXPECT_TRUE(other.TraditionalLoaded());
}

TEST(CharacterIndexCodeTexts, AbsentUntilACodeTextLoad)
{
    CharacterIndex index;
    index.LoadSimplifiedTables();
    // Character tables alone bring no code texts, so their bound stays -1.
    EXPECT_EQ(index.codeTextTableUpperBound(), -1);
    EXPECT_TRUE(index.CodeTextTable(0).isEmpty());
    index.LoadSimplifiedCodeTexts();
    EXPECT_EQ(index.codeTextTableUpperBound(), 7335);
    EXPECT_EQ(index.CodeTextTable(0), QStringLiteral("-27073"));
}

TEST(CharacterIndexCodeTexts, FollowTheLoadedCharactersAtEveryIndex)
{
    CharacterIndex index;
    index.LoadSimplifiedTables();
    index.LoadSimplifiedCodeTexts();
    for (int i = 0; i <= index.charTableUpperBound(); ++i) {
        const QString ch = index.CharTable(i);
        // Indices up to 7333 hold exactly one UTF-16 unit each, and the two spare slots have no
        // code text.
        if (i <= 7333) {
            ASSERT_EQ(ch.size(), 1) << i;
            ASSERT_EQ(index.CodeTextTable(i), expectedCodeText(ch.at(0).unicode())) << i;
        } else {
            ASSERT_TRUE(index.CodeTextTable(i).isEmpty()) << i;
        }
    }
    // The chosen indices include both ends of the signed range, -32768 and 32764, and values on
    // each side of the sign change.
    const struct {
        int index;
        const char* text;
    } telling[] = {
        {0, "-27073"},   {1, "21834"},     {1044, "28857"},  {1045, "30005"},  {1048, "-26464"},
        {1843, "32752"}, {1883, "-28451"}, {3019, "-32767"}, {4899, "-26401"}, {6241, "-32768"},
        {6299, "19968"}, {6326, "32764"},  {6700, "-24672"}, {7333, "-28318"},
    };
    for (const auto& t : telling)
        EXPECT_EQ(index.CodeTextTable(t.index), QString::fromLatin1(t.text)) << t.index;
}

// Loading only the character tables of the other set must not leave the
// code texts of the previous set behind: a chosen character's code always
// names that character.
TEST(CharacterIndexCodeTexts, NeverDisagreeWithTheCharacterTable)
{
    CharacterIndex index;
    index.LoadTraditionalTables();
    index.LoadTraditionalCodeTexts();
    index.LoadSimplifiedTables();
    // The bound is 7335 rather than traditional's 14300. So once code texts have been loaded, a
    // later table load is expected to rebuild them for the new set, unlike the first test above
    // it, where none had been loaded.
    EXPECT_EQ(index.codeTextTableUpperBound(), 7335);
    EXPECT_EQ(index.CodeTextTable(0), QStringLiteral("-27073"));
    EXPECT_EQ(index.CodeTextTable(6), expectedCodeText(index.CharTable(6).at(0).unicode()));
}

TEST(CharacterIndexGlobal, OneIndexPerProgram)
{
    // Every call returns a reference to the same object.
    EXPECT_EQ(&input::characterIndex(), &input::characterIndex());
}

} // namespace
