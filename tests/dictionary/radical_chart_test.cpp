// The radical chart: the hot-spot grid over the 214 cells (cell n under hot
// spot n - 1, the higher index on top where two overlap), the shapes of the
// two charts, the meanings shown on hover, and the look-ups of a click and a
// right press on a small character database.
#include "dictionary/RadicalChart.h"
#include "dictionary/RadicalInfo.h"
#include "dictionary/RadicalMeanings.h"
#include "dictionary/SearchFixture.h"

#include <gtest/gtest.h>

using namespace dictionary;

TEST(RadicalChart, HotSpotsFollowTheGrid)
{
    EXPECT_EQ(RadicalChart::hotSpot(0), QRect(120, 600, 405, 555));
    EXPECT_EQ(RadicalChart::hotSpot(19), QRect(7515, 600, 405, 555));
    EXPECT_EQ(RadicalChart::hotSpot(20), QRect(120, 1125, 405, 555));
    EXPECT_EQ(RadicalChart::hotSpot(189), QRect(3600, 5475, 405, 660)); // radical 190
    EXPECT_EQ(RadicalChart::hotSpot(213), QRect(5175, 6000, 405, 555));
    EXPECT_TRUE(RadicalChart::hotSpot(214).isNull());
    EXPECT_TRUE(RadicalChart::hotSpot(-1).isNull());
}

TEST(RadicalChart, EveryCellLiesUnderItsOwnHotSpot)
{
    const QRect chart = RadicalChart::chartArea();
    for (int i = 0; i < RadicalChart::kCellCount; ++i) {
        const QRect cell = RadicalChart::cellBox(i);
        EXPECT_TRUE(chart.contains(cell)) << i;
        EXPECT_TRUE(RadicalChart::hotSpot(i).contains(cell)) << i;
        // Every point of the cell, corners included, hits this hot spot.
        for (const QPoint p : {cell.center(), cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
            EXPECT_EQ(RadicalChart::hotSpotAt(p), i) << i;
        for (int j = i + 1; j < RadicalChart::kCellCount; ++j)
            EXPECT_FALSE(cell.intersects(RadicalChart::cellBox(j))) << i << " " << j;
    }
}

TEST(RadicalChart, TheHigherIndexLiesOnTopWhereHotSpotsOverlap)
{
    struct Case {
        QPoint point;
        std::optional<int> hit;
    };
    const std::vector<Case> cases = {
        {{1290, 700}, 3},                       // columns 2 and 3 overlap by 45 twips
        {{200, 1140}, 20},                      // rows 0 and 1 overlap by 30 twips
        {{3700, 6100}, 209},                    // radical 190's taller hot spot under radical 210's
        {{3700, 6020}, 209}, {{5980, 700}, {}}, // the gap between columns 14 and 15
        {{6100, 6200}, {}},                     // the meaning box right of radical 214
        {{100, 700}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RadicalChart::hotSpotAt(c.point), c.hit) << c.point.x() << "," << c.point.y();
}

TEST(RadicalChart, HoverShowsTheMeaningOfTheRadicalUnderTheMouse)
{
    const auto meaningAt = [](QPoint p) {
        const auto hit = RadicalChart::hotSpotAt(p);
        return hit ? QString::fromUtf8(RadicalMeanings[*hit]) : QString();
    };
    EXPECT_EQ(meaningAt(RadicalChart::cellBox(0).center()), "one");
    EXPECT_EQ(meaningAt(RadicalChart::cellBox(1).center()), "vertical stroke");
    EXPECT_EQ(meaningAt(RadicalChart::cellBox(148).center()), "speak, say");
    EXPECT_EQ(meaningAt(RadicalChart::cellBox(213).center()), "flute");
    for (int i = 0; i < RadicalChart::kCellCount; ++i)
        EXPECT_STRNE(RadicalMeanings[i], "") << "radical " << i + 1;
    EXPECT_STREQ(RadicalMeanings[48], RadicalMeanings[131]); // both "self"
    EXPECT_STREQ(RadicalMeanings[176], "leather");
    EXPECT_STREQ(RadicalMeanings[177], "leather");
}

TEST(RadicalChart, TheTwoChartsDifferInTheTwentyOneSimplifiedCells)
{
    EXPECT_EQ(RadicalChart::traditionalForm(1), QChar(0x2F00));
    EXPECT_EQ(RadicalChart::traditionalForm(214), QChar(0x2FD5));
    EXPECT_EQ(RadicalChart::simplifiedForm(149), QChar(0x8BA0));
    EXPECT_EQ(RadicalChart::simplifiedForm(213), QChar(0x9F9F));
    const std::vector<int> simplified = {120, 147, 149, 154, 159, 167, 168, 169, 178, 181, 182,
                                         183, 184, 187, 195, 196, 199, 210, 211, 212, 213};
    std::vector<int> differing;
    for (int n = 1; n <= 214; ++n) {
        if (RadicalChart::simplifiedForm(n) != RadicalChart::traditionalForm(n))
            differing.push_back(n);
    }
    EXPECT_EQ(differing, simplified);
}

namespace {

class RadicalInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isOpen());
        // 言 names 讠 as its simplified form; 亻 comes before 人 and shares 9.0;
        // 乙 has no meaning and no reading; 人's id does not fit in 32 bits.
        add(u'言', "&H8BA0", "149.0", 7, 1000, "speech", "yan2");
        add(u'亻', "", "9.0", 2, 1001, "person (side)", "ren2");
        add(u'人', "", "9.0", 2, 5000000000LL, "man", "ren2");
        add(u'乙', "", "5.0", 1, 1003, "", "");
    }

    void add(char16_t unit, const QString& simplified, const QString& radical, int summa, qint64 id,
             const QString& meaning, const QString& pinyin)
    {
        m_characters->run("INSERT INTO chinese VALUES (?, ?, ?, ?, '', ?, ?, NULL)",
                          {numberOf(unit), id, codeOf(unit), simplified, radical, summa});
        if (!meaning.isEmpty())
            m_characters->run("INSERT INTO transl VALUES (?, ?)", {id, meaning});
        if (!pinyin.isEmpty())
            m_characters->run("INSERT INTO pinyin VALUES (?, ?)", {id, pinyin});
    }

    searchfixture::Files m_files;
    std::unique_ptr<platform::Database>& m_characters = m_files.characters;
};

} // namespace

TEST_F(RadicalInfoTest, AClickSpeaksTheRadicalInItsSimplifiedShape)
{
    struct Case {
        int radical;
        QString spoken;
    };
    const std::vector<Case> cases = {{2, "丨"}, {85, "水"}, {149, "讠"}, {9, "人"}, {100, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(RadicalInfo::spokenCharacter(c.radical, m_characters.get()), c.spoken) << c.radical;
    EXPECT_EQ(RadicalInfo::spokenCharacter(2, nullptr), "");
}

TEST_F(RadicalInfoTest, ARightPressShowsNumberStrokesFirstMeaningAndFirstReading)
{
    using L = RadicalInfo::Labels;
    struct Case {
        int radical;
        L expected;
    };
    const std::vector<Case> cases = {
        {2, L{"2", "1", "line", "gun3"}}, {85, L{"85", "4", "water", "shui3"}}, {9, L{"9", "2", "man", "ren2"}},
        {5, L{"5", "1", "", ""}},         {100, L{"100", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RadicalInfo::labels(c.radical, m_characters.get()), c.expected) << c.radical;
    EXPECT_EQ(RadicalInfo::labels(7, nullptr), (L{"7", "", "", ""}));
}
