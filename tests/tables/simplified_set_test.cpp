// The compiled simplified set against facts that come from elsewhere: the
// written-down spans and fixed rows, and glibc's GB2312 converter.
#include "input/CharacterIndex.h"
#include "tables/TableFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QString>

#include <QStringList>
#include <QTextStream>
#include <ostream>

#include <iconv.h>

#include <map>
#include <optional>

using input::CharacterIndex;

namespace {

// GB2312 bytes of one character, or nothing when it is not in GB2312.
std::optional<std::pair<unsigned char, unsigned char>> gb2312(QChar c)
{
    return doubleByteOf("GB2312", c);
}

// True when the character's GB2312 lead byte falls in 0xB0..0xF7, the hanzi rows; a character
// outside GB2312 gives false.
bool isHanzi(QChar c)
{
    const auto b = gb2312(c);
    return b && b->first >= 0xB0 && b->first <= 0xF7;
}

// Level 1, the more common hanzi of GB2312, is the lead-byte range 0xB0..0xD7 within those rows.
bool isLevel1(QChar c)
{
    const auto b = gb2312(c);
    return b && b->first >= 0xB0 && b->first <= 0xD7;
}

// Every hanzi GB2312 defines, decoded by iconv from its byte rows.
QSet<QChar> allGb2312Hanzi()
{
    // Walks every two-byte code in the hanzi rows, lead 0xB0..0xF7 by trail 0xA1..0xFE; a code
    // that iconv cannot decode is skipped.
    iconv_t cd = iconv_open("UTF-16LE", "GB2312");
    QSet<QChar> all;
    for (int b1 = 0xB0; b1 <= 0xF7; ++b1) {
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            char in[2] = {char(b1), char(b2)};
            char16_t out[4];
            char* inp = in;
            char* outp = reinterpret_cast<char*>(out);
            size_t inLeft = 2, outLeft = sizeof out;
            // Resets the converter's state before each code, so a failed conversion cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1))
                all.insert(QChar(out[0]));
        }
    }
    iconv_close(cd);
    return all;
}

class SimplifiedSet : public ::testing::Test {
protected:
    void SetUp() override { m_index.LoadSimplifiedTables(); }

    struct Span {
        QString syllable;
        int first;
        int last;
    };
    std::vector<Span> records() const
    {
        std::vector<Span> all;
        // Table slots run from 1 to the upper bound; a slot with an empty syllable is left out, so
        // the list holds only the used slots, in table order.
        for (int k = 1; k <= m_index.syllableTableUpperBound(); ++k) {
            const auto r = m_index.SyllableTable(k);
            if (!r.Syllable.isEmpty())
                all.push_back({r.Syllable, int(r.FirstIndex), int(r.LastIndex)});
        }
        return all;
    }

    CharacterIndex m_index;
};

TEST_F(SimplifiedSet, SyllablesAreTheListedOnesInOrderWithContiguousSpans)
{
    const auto expected = fixture("simplified-syllables.txt");
    const auto got = records();
    ASSERT_EQ(got.size(), size_t(expected.size()));
    // The spans must tile the rows from 0 with no gap or overlap: each starts one past the
    // previous last, and the last ends at row 7333, giving 7334 rows.
    int next = 0;
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(got[k].syllable.toStdString());
        EXPECT_EQ(got[k].syllable, expected[k].at(0));
        EXPECT_EQ(got[k].first, next);
        EXPECT_LE(got[k].first, got[k].last);
        if (k > 0) {
            EXPECT_LT(got[k - 1].syllable, got[k].syllable); // code-unit order
        }
        next = got[k].last + 1;
    }
    EXPECT_EQ(next, 7334);
}

TEST_F(SimplifiedSet, GivenSpansHold)
{
    std::map<QString, std::pair<int, int>> spans;
    for (const auto& r : records())
        spans[r.syllable] = {r.first, r.last};
    for (const QStringList& line : fixture("simplified-spans.txt")) {
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        ASSERT_EQ(line.size(), 3);
        // at() throws when the fixture names a syllable the table lacks, so that case fails the
        // test instead of adding an empty span.
        const auto& span = spans.at(line[0]);
        // A "-" in either column leaves that end of the span unchecked.
        if (line[1] != QLatin1String("-")) {
            EXPECT_EQ(span.first, line[1].toInt());
        }
        if (line[2] != QLatin1String("-")) {
            EXPECT_EQ(span.second, line[2].toInt());
        }
    }
}

TEST_F(SimplifiedSet, PinnedRowsStandAtTheirIndexUnderTheirSyllable)
{
    const auto spans = records();
    for (const QStringList& line : fixture("simplified-pinned.txt")) {
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        ASSERT_EQ(line.size(), 3);
        const int row = line[0].toInt();
        EXPECT_EQ(m_index.CharTable(row), line[1]);
        bool inSyllable = false;
        for (const auto& s : spans)
            inSyllable |= s.syllable == line[2] && s.first <= row && row <= s.last;
        EXPECT_TRUE(inSyllable);
    }
}

TEST_F(SimplifiedSet, RepertoireIsGb2312HanziLessTheComponentForms)
{
    QSet<QChar> expected = allGb2312Hanzi();
    // GB2312 has 6763 hanzi; the assertion below checks that the fixture's component forms remove
    // 36 of them, leaving 6727.
    ASSERT_EQ(expected.size(), 6763);
    for (const QStringList& line : fixture("gb2312-component-forms.txt"))
        expected.remove(line[0].at(0));
    ASSERT_EQ(expected.size(), 6727);

    QSet<QChar> present;
    // There are 7334 rows but 6727 distinct characters, so a character listed under several
    // syllables fills several rows; comparing sets ignores those repeats.
    for (int i = 0; i <= 7333; ++i) {
        const QString ch = m_index.CharTable(i);
        ASSERT_EQ(ch.size(), 1) << "row " << i << " is empty";
        ASSERT_TRUE(isHanzi(ch.at(0))) << "row " << i;
        present.insert(ch.at(0));
    }
    EXPECT_EQ(present, expected);
    // Rows past the last one read as empty.
    EXPECT_TRUE(m_index.CharTable(7334).isEmpty());
    EXPECT_TRUE(m_index.CharTable(7335).isEmpty());
}

TEST_F(SimplifiedSet, EachSyllableHoldsACharacterOnceAndOpensWithLevel1WhereItCan)
{
    for (const auto& s : records()) {
        SCOPED_TRACE(s.syllable.toStdString());
        QSet<QChar> seen;
        bool hasLevel1 = false;
        for (int i = s.first; i <= s.last; ++i) {
            const QChar c = m_index.CharTable(i).at(0);
            EXPECT_FALSE(seen.contains(c)) << "twice at row " << i;
            seen.insert(c);
            hasLevel1 |= isLevel1(c);
        }
        // A syllable with no level-1 character at all is exempt from the check on its first row.
        if (hasLevel1) {
            EXPECT_TRUE(isLevel1(m_index.CharTable(s.first).at(0)));
        }
    }
}

} // namespace
