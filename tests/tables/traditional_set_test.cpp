// The compiled traditional set against facts that come from elsewhere: the
// written-down row lists, spans and fixed rows, and glibc's Big5 converter.
#include "input/CharacterIndex.h"
#include "tables/TableFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <iconv.h>

#include <map>
#include <optional>
#include <ostream>
#include <vector>

using input::CharacterIndex;

namespace {

// The traditional character table fills rows 0 to 13700 inclusive, 13701 rows in all; the tests
// below require every row after it, up to 14300, to be empty.
constexpr int kLastRow = 13700;

// Big5 code of one character, or nothing when it is not in Big5.
std::optional<int> big5(QChar c)
{
    // Asks the fixture's converter for the character's two Big5 bytes. An empty result means the
    // converter has no Big5 code for it.
    const auto bytes = doubleByteOf("BIG5", c);
    if (!bytes)
        return std::nullopt;
    // The lead byte goes in the high eight bits. For example, bytes 0xA4 and 0x40 give 0xA440, the
    // first code of level 1.
    return (bytes->first << 8) | bytes->second;
}

// 1 or 2 for Big5's frequently and less frequently used hanzi, 0 otherwise.
int big5Level(QChar c)
{
    const auto code = big5(c);
    if (!code)
        return 0;
    // Both ends are inclusive. A code between the two ranges, or outside both, gives 0 even though
    // the character is in Big5; the bopomofo letters are such characters.
    if (*code >= 0xA440 && *code <= 0xC67E)
        return 1;
    if (*code >= 0xC940 && *code <= 0xF9D5)
        return 2;
    return 0;
}

bool isBopomofo(QChar c)
{
    // The range runs from U+3105 to U+3129 inclusive, which is 37 code points. That is the number
    // of distinct letters RowsAreBig5HanziBesideTheGivenLetters expects to find.
    return c.unicode() >= 0x3105 && c.unicode() <= 0x3129;
}

// One syllable and the inclusive range of rows it covers.
struct Span {
    QString syllable;
    int first;
    int last;
};

// Slot 0 is never read, and empty slots are skipped. The float indices are truncated to int.
std::vector<Span> records(const CharacterIndex& index)
{
    std::vector<Span> all;
    for (int k = 1; k <= index.syllableTableUpperBound(); ++k) {
        const auto r = index.SyllableTable(k);
        if (!r.Syllable.isEmpty())
            all.push_back({r.Syllable, int(r.FirstIndex), int(r.LastIndex)});
    }
    return all;
}

class TraditionalSet : public ::testing::Test {
protected:
    // Each test gets a new index with only the traditional tables loaded.
    void SetUp() override { m_index.LoadTraditionalTables(); }

    // Rebuilds the record list on every call and returns the first span that holds the row, or an
    // empty string when none does. SyllablesAndSpansAreTheWrittenDownOnes checks that spans do not
    // overlap.
    QString syllableOf(int row) const
    {
        for (const auto& s : records(m_index))
            if (s.first <= row && row <= s.last)
                return s.syllable;
        return {};
    }

    CharacterIndex m_index;
};

TEST_F(TraditionalSet, SyllablesAndSpansAreTheWrittenDownOnes)
{
    const auto expected = fixture("traditional-spans.txt");
    const auto got = records(m_index);
    // These are assertions, so that the loop can index expected[k] without running past its end.
    ASSERT_EQ(got.size(), size_t(434));
    ASSERT_EQ(expected.size(), 434);
    int next = 0;
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(got[k].syllable.toStdString());
        EXPECT_EQ(got[k].syllable, expected[k].at(0));
        EXPECT_EQ(got[k].first, expected[k].at(1).toInt());
        EXPECT_EQ(got[k].last, expected[k].at(2).toInt());
        // The spans must be contiguous. The first one starts at row 0, and each later one starts
        // one row after the last row of the one before it.
        EXPECT_EQ(got[k].first, next);
        if (k > 0) {
            // QString's operator< compares UTF-16 code units. For example, "lu:" sorts before
            // "lue" because ':' is below every letter.
            EXPECT_LT(got[k - 1].syllable, got[k].syllable); // code-unit order
        }
        next = got[k].last + 1;
    }
    // The last span must end exactly at kLastRow, so the spans cover rows 0 to 13700 with no gaps.
    EXPECT_EQ(next, kLastRow + 1);
    // Slot 0 and two slots past the filled ones must read back as an empty record with zero
    // indices.
    for (int k : {0, 435, 440}) {
        EXPECT_TRUE(m_index.SyllableTable(k).Syllable.isEmpty()) << k;
        EXPECT_EQ(m_index.SyllableTable(k).FirstIndex, 0.0f) << k;
        EXPECT_EQ(m_index.SyllableTable(k).LastIndex, 0.0f) << k;
    }
}

// Rows 2687 to 9394 are written down in full as run headers ("= syllable
// first last") and row lines (first index, then one character per row).
TEST_F(TraditionalSet, RowsGivenInFullStandAsGiven)
{
    // Indexes the compiled spans by syllable so that each "=" header line can be checked against
    // them.
    std::map<QString, std::pair<int, int>> spans;
    for (const auto& r : records(m_index))
        spans[r.syllable] = {r.first, r.last};
    QSet<int> seen;
    for (const QStringList& line : fixture("traditional-row-lists.txt")) {
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        if (line.at(0) == QLatin1String("=")) {
            ASSERT_EQ(line.size(), 4);
            // This is checked first because spans[...] would otherwise insert a default pair for
            // an unknown syllable.
            ASSERT_TRUE(spans.count(line[1]));
            EXPECT_EQ(spans[line[1]].first, line[2].toInt());
            EXPECT_EQ(spans[line[1]].second, line[3].toInt());
            continue;
        }
        // A row line gives a start row, then a text whose k-th unit is row start+k. For example,
        // "2687" with a three-character text covers rows 2687, 2688 and 2689.
        ASSERT_EQ(line.size(), 2);
        const int start = line[0].toInt();
        for (int k = 0; k < line[1].size(); ++k) {
            EXPECT_EQ(m_index.CharTable(start + k), QString(line[1].at(k))) << "row " << start + k;
            EXPECT_FALSE(seen.contains(start + k)) << "row " << start + k << " listed twice";
            seen.insert(start + k);
        }
    }
    // 9394 - 2687 + 1 = 6708 rows. Together with the loop below, this shows the lists cover
    // exactly rows 2687 to 9394, each row once.
    EXPECT_EQ(seen.size(), 9394 - 2687 + 1);
    for (int i = 2687; i <= 9394; ++i)
        ASSERT_TRUE(seen.contains(i)) << "row " << i << " not listed";
}

TEST_F(TraditionalSet, PinnedRowsStandAtTheirIndexUnderTheirSyllable)
{
    // Each pinned line gives a row, the character at that row and the syllable whose span must
    // hold it.
    for (const QStringList& line : fixture("traditional-pinned.txt")) {
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        ASSERT_EQ(line.size(), 3);
        const int row = line[0].toInt();
        EXPECT_EQ(m_index.CharTable(row), line[1]);
        EXPECT_EQ(syllableOf(row), line[2]);
    }
    // Row 5815 holds U+2610 and is the last row of "li". Row 5816 opens "lia", so this pinned row
    // sits on a syllable boundary.
    EXPECT_EQ(int(m_index.charCode(5815)), 0x2610);
    EXPECT_EQ(syllableOf(5815), QStringLiteral("li"));
    EXPECT_EQ(syllableOf(5816), QStringLiteral("lia"));
}

// Every row is a Big5 hanzi, except the bopomofo letters and U+2610, which
// stand only where they are written down.
TEST_F(TraditionalSet, RowsAreBig5HanziBesideTheGivenLetters)
{
    // Collects every row that either fixture writes down with a character of Big5 level 0. Only
    // these rows may hold something other than a hanzi.
    QSet<int> givenOther; // rows written down as something other than a hanzi
    for (const QStringList& line : fixture("traditional-pinned.txt"))
        if (big5Level(line[1].at(0)) == 0)
            givenOther.insert(line[0].toInt());
    for (const QStringList& line : fixture("traditional-row-lists.txt"))
        if (line.at(0) != QLatin1String("="))
            for (int k = 0; k < line[1].size(); ++k)
                if (big5Level(line[1].at(k)) == 0)
                    givenOther.insert(line[0].toInt() + k);

    QSet<QChar> letters;
    int letterRows = 0;
    for (int i = 0; i <= kLastRow; ++i) {
        const QString ch = m_index.CharTable(i);
        // Every row from 0 to kLastRow must hold exactly one UTF-16 unit. This assertion also
        // keeps the at(0) calls in later tests within range.
        ASSERT_EQ(ch.size(), 1) << "row " << i << " is empty";
        const QChar c = ch.at(0);
        if (givenOther.contains(i)) {
            EXPECT_TRUE(isBopomofo(c) || (i == 5815 && c == QChar(0x2610))) << "row " << i;
            if (isBopomofo(c)) {
                letters.insert(c);
                ++letterRows;
                // A letter has no hanzi level, but it must still have a Big5 code.
                EXPECT_TRUE(big5(c).has_value()) << "row " << i;
            }
        } else {
            // Any row the fixtures do not name as non-hanzi must hold a level 1 or level 2 hanzi.
            // A letter at an unlisted row therefore fails here.
            EXPECT_NE(big5Level(c), 0) << "row " << i << " U+" << std::hex << int(c.unicode());
        }
    }
    // There are 55 letter rows but only 37 distinct letters, so some letters stand under more than
    // one syllable.
    EXPECT_EQ(letterRows, 55);
    EXPECT_EQ(letters.size(), 37);
    for (int i = kLastRow + 1; i <= 14300; ++i)
        ASSERT_TRUE(m_index.CharTable(i).isEmpty()) << i;
}

// A letter closes its syllable: nothing but letters follows it there.
TEST_F(TraditionalSet, LettersStandAfterEveryHanziOfTheirSyllable)
{
    // Within each span, once a row that is not a hanzi has appeared, no hanzi may follow it.
    // U+2610 closes "li" in the same way.
    for (const auto& s : records(m_index)) {
        bool letterSeen = false;
        for (int i = s.first; i <= s.last; ++i) {
            const bool hanzi = big5Level(m_index.CharTable(i).at(0)) != 0;
            EXPECT_FALSE(letterSeen && hanzi) << s.syllable.toStdString() << " row " << i;
            letterSeen |= !hanzi;
        }
    }
}

TEST_F(TraditionalSet, EachSyllableHoldsACharacterOnceAndOpensWithLevel1WhereItCan)
{
    QSet<int> given;
    for (const QStringList& line : fixture("traditional-pinned.txt"))
        given.insert(line[0].toInt());
    for (const auto& s : records(m_index)) {
        SCOPED_TRACE(s.syllable.toStdString());
        QSet<QChar> seen;
        bool hasLevel1 = false;
        for (int i = s.first; i <= s.last; ++i) {
            const QChar c = m_index.CharTable(i).at(0);
            // Duplicates are checked only within one syllable. The same character may stand under
            // several syllables.
            EXPECT_FALSE(seen.contains(c)) << "twice at row " << i;
            seen.insert(c);
            hasLevel1 |= big5Level(c) == 1;
        }
        const bool firstGiven = given.contains(s.first) || (s.first >= 2687 && s.first <= 9394);
        // A syllable that holds any level 1 character must open with one, unless a fixture fixes
        // its first row. For example, a span opening at row 2687 is exempt.
        if (hasLevel1 && !firstGiven) {
            EXPECT_EQ(big5Level(m_index.CharTable(s.first).at(0)), 1);
        }
    }
}

TEST_F(TraditionalSet, LookUpsSpanTheRunsOfEverySyllableWithThePrefix)
{
    // Each case gives a typed prefix, the inclusive row range that every syllable starting with it
    // covers together, and the character expected at the first row (0 means it is not checked). A
    // range of -1 to 0 means no syllable starts with the prefix; for example, "i" covers "ie", and
    // "z" covers "zh".
    const struct {
        const char* typed;
        int first;
        int last;
        char16_t firstCandidate;
    } cases[] = {
        {"a", 0, 132, u'啊'},
        {"b", 133, 711, u'ㄅ'},
        {"ch", 811, 1415, u'ㄔ'},
        {"chen", 988, 1090, u'陳'},
        {"d", 1597, 2214, u'ㄉ'},
        {"fu", 2591, 2748, 0},
        {"g", 2749, 3282, u'ㄍ'},
        {"he", 3425, 3513, u'何'},
        {"h", 3283, 4001, u'ㄏ'},
        {"i", 4002, 4004, u'ㄧ'},
        {"ie", 4004, 4004, u'ㄝ'},
        {"j", 4005, 5071, u'ㄐ'},
        {"ji", 4006, 4813, u'機'},
        {"jian", 4291, 4446, u'間'},
        {"lu", 6178, 6378, u'路'},
        {"lu:", 6263, 6306, u'率'},
        {"ang", 84, 91, 0},
        {"t", 9397, 9995, u'ㄊ'},
        {"ta", 9398, 9601, u'他'},
        {"u", 9996, 9999, u'ㄨ'},
        {"u:", 9999, 9999, u'ㄩ'},
        {"x", 10416, 11309, u'ㄒ'},
        {"xiu", 11049, 11083, u'修'},
        {"yo", 12088, 12213, u'唷'},
        {"yu", 12214, 12589, u'於'},
        {"ze", 12674, 12712, u'怎'},
        {"zh", 12713, 13489, u'ㄓ'},
        {"zhi", 13036, 13194, u'之'},
        {"zhuai", 13376, 13377, u'跩'},
        {"z", 12590, 13700, u'ㄗ'},
        {"zu", 13609, 13700, u'組'},
        {"lue", -1, 0, 0},
        {"v", -1, 0, 0},
        {"hng", -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto r = m_index.FindSyllableRange(QString::fromLatin1(c.typed));
        EXPECT_TRUE(r.Syllable.isEmpty());
        // Exact float comparison holds because integers this small are exact in a float.
        EXPECT_EQ(r.FirstIndex, float(c.first));
        EXPECT_EQ(r.LastIndex, float(c.last));
        if (c.firstCandidate) {
            EXPECT_EQ(int(m_index.charCode(c.first)), int(c.firstCandidate));
        }
    }
}

TEST_F(TraditionalSet, CodeTextsFollowTheCharactersAtEveryIndex)
{
    // The code texts load separately from the tables loaded in SetUp.
    m_index.LoadTraditionalCodeTexts();
    ASSERT_EQ(m_index.codeTextTableUpperBound(), 14300);
    for (int i = 0; i <= 14300; ++i) {
        if (i > kLastRow) {
            ASSERT_TRUE(m_index.CodeTextTable(i).isEmpty()) << i;
            continue;
        }
        const int code = m_index.charCode(i);
        // The code is read as a signed 16-bit value. For example, 0x8000 gives -32768, 0x7FFF
        // gives 32767, and row 5815's 0x2610 gives 9744.
        const int signedCode = code >= 0x8000 ? code - 0x10000 : code;
        ASSERT_EQ(m_index.CodeTextTable(i), QString::number(signedCode)) << i;
    }
    // These fixed values at chosen rows catch a wrong charCode that CodeTextTable would otherwise
    // just mirror. They include both ends of the 16-bit range.
    const struct {
        int index;
        const char* text;
    } telling[] = {
        {0, "21834"},      {1, "-27073"},     {2, "12570"},      {1009, "23072"},  {1010, "20244"},  {1776, "32767"},
        {2686, "-28153"},  {2687, "-31067"},  {5815, "9744"},    {6041, "21604"},  {9396, "-31857"}, {11192, "32766"},
        {11561, "-32768"}, {12500, "-32768"}, {12854, "-31657"}, {13194, "12563"}, {13700, "22798"},
    };
    for (const auto& t : telling)
        EXPECT_EQ(m_index.CodeTextTable(t.index), QString::fromLatin1(t.text)) << t.index;
}

TEST(TraditionalSetSwitching, SimplifiedAfterTraditionalLeavesExactlyTheSimplifiedRows)
{
    CharacterIndex fresh;
    fresh.LoadSimplifiedTables();

    CharacterIndex switched;
    switched.LoadSimplifiedTables();
    switched.LoadTraditionalTables();
    // The traditional tables raise the character table's upper bound to 14300.
    EXPECT_EQ(switched.charTableUpperBound(), 14300);
    switched.LoadSimplifiedTables();
    // The flag stays set after the simplified set is loaded again.
    EXPECT_TRUE(switched.TraditionalLoaded());

    // Both bounds shrink back to the simplified set's 7335 and 411.
    ASSERT_EQ(switched.charTableUpperBound(), 7335);
    ASSERT_EQ(switched.syllableTableUpperBound(), 411);
    for (int i = 0; i <= 7335; ++i)
        ASSERT_EQ(switched.CharTable(i), fresh.CharTable(i)) << i;
    EXPECT_TRUE(switched.CharTable(7334).isEmpty());
    EXPECT_TRUE(switched.CharTable(7336).isEmpty()); // beyond the bounds now
    // Row 13700, filled in the traditional set, reads empty again.
    EXPECT_TRUE(switched.CharTable(13700).isEmpty());
    for (int k = 0; k <= 411; ++k) {
        const auto a = switched.SyllableTable(k);
        const auto b = fresh.SyllableTable(k);
        ASSERT_EQ(a.Syllable, b.Syllable) << k;
        ASSERT_EQ(a.FirstIndex, b.FirstIndex) << k;
        ASSERT_EQ(a.LastIndex, b.LastIndex) << k;
    }
    // Spellings only the traditional set has are gone again.
    EXPECT_EQ(switched.FindSyllableRange(u"lu:e").FirstIndex, -1.0f);
    // With the traditional spellings gone, "lue" must look up as it does in an index that only
    // ever loaded the simplified set.
    EXPECT_EQ(switched.FindSyllableRange(u"lue").FirstIndex, fresh.FindSyllableRange(u"lue").FirstIndex);
}

} // namespace
