// The tile page: indexes outside the page read as the empty end tile and
// change nothing, the 32,767-tile limit, and where tiles stand and how far a
// long page scrolls.
#include "translator/TileLayout.h"
#include "translator/TilePage.h"

#include <gtest/gtest.h>

using namespace translator;

TEST(TilePage, EveryIndexIsChecked)
{
    TilePage page;
    page.append({QChar(u'中'), {"&H4e2d", "&H4e2d", "20013"}});
    page.append({QChar(u'A'), {"0", "&H0041", "65"}});
    for (const int outside : {-1, 2, 3, 40000}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(page.tile(outside), nullptr);
        EXPECT_EQ(page.codesAt(outside), TileCodes{});
        EXPECT_TRUE(page.captionAt(outside).isNull());
        page.setMark(outside, TileMark::Marked);
        EXPECT_FALSE(page.isMarked(outside));
    }
    EXPECT_TRUE(page.marked().isEmpty());
    page.setMark(1, TileMark::Marked);
    EXPECT_EQ(page.marked(), QList<int>{1});
    page.whitenAll();
    EXPECT_EQ(page.tile(0)->mark, TileMark::Idle);
    EXPECT_TRUE(page.marked().isEmpty());
}

TEST(TilePage, HoldsAtMost32767Tiles)
{
    TilePage page;
    for (int i = 0; i < TilePage::kMaxTiles; ++i)
        ASSERT_TRUE(page.append({QChar(u'一'), {}}));
    EXPECT_TRUE(page.isFull());
    EXPECT_FALSE(page.append({QChar(u'二'), {}}));
    EXPECT_EQ(page.size(), 32767);
    EXPECT_EQ(page.captionAt(32766), QChar(u'一'));
}

TEST(TileLayout, RowsOfWholeTiles)
{
    struct Case {
        int width;
        int index;
        QPoint position;
    };
    // 17 tiles a row at the tab's width (10,560 twips): tile 16 ends the row.
    const std::vector<Case> cases = {
        {10560, 0, {0, 0}},       {10560, 16, {9840, 0}}, {10560, 17, {0, 615}},
        {10560, 35, {615, 1230}}, {300, 1, {0, 615}}, // narrower than a tile: one a row
        {1230, 3, {615, 615}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " twips, tile " << c.index);
        EXPECT_EQ(TileLayout(c.width).position(c.index), c.position);
    }
    const TileLayout tab(10560);
    EXPECT_EQ(tab.tilesPerRow(), 17);
    EXPECT_EQ(tab.pageHeight(0), 615);
    EXPECT_EQ(tab.pageHeight(17), 615);
    EXPECT_EQ(tab.pageHeight(18), 1230);
    EXPECT_EQ(tab.topShowingRow(35), -1230);
}

TEST(TileLayout, TheLastRowOfAFullPageCanBeReached)
{
    const TileLayout tab(10560);
    const qint64 frame = 4000;
    const qint64 height = tab.pageHeight(TilePage::kMaxTiles);
    EXPECT_EQ(height, 1928 * 615); // far beyond a 16-bit range
    const ScrollRange range = scrollRangeFor(frame, height);
    EXPECT_EQ(range, (ScrollRange{0, frame - height, 4000, 800}));
    // At the bottom of the bar the last row stands at the bottom of the frame.
    const qint64 lastRowTop = -tab.topShowingRow(TilePage::kMaxTiles - 1);
    EXPECT_EQ(range.maximum + lastRowTop, frame - 615);

    // A page that fits: the range is positive and the bar is not needed.
    EXPECT_GT(scrollRangeFor(frame, tab.pageHeight(17)).maximum, 0);
    // The one-row strip: one row per page, a fifth of a row per arrow click.
    EXPECT_EQ(scrollRangeFor(615, 1845), (ScrollRange{0, -1230, 615, 123}));
}
