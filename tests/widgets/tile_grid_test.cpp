/*
 * Checks that TileGrid::cover returns one more column and row than fit whole in the area, and zero
 * of both when a tile side is zero.
 */
#include "widgets/TileGrid.h"

#include <gtest/gtest.h>

TEST(TileGridTest, CoversTheAreaAndOneMore)
{
    struct Case {
        double areaW, areaH, tileW, tileH;
        int columns, rows;
    };
    // Expected counts are floor(area/tile)+1: 3000/1000 gives 4 rows, and an exact 6570/1095 still
    // gives 7 columns.
    for (const Case& c : {Case{7000, 3000, 1095, 1000, 7, 4}, Case{6570, 1, 1095, 1000, 7, 1}, Case{0, 0, 10, 10, 1, 1},
                          Case{100, 100, 0, 10, 0, 0}, Case{100, 100, 10, 0, 0, 0}}) {
        const auto grid = widgets::TileGrid::cover(c.areaW, c.areaH, c.tileW, c.tileH);
        EXPECT_EQ(grid.columns, c.columns) << c.areaW << "/" << c.tileW;
        EXPECT_EQ(grid.rows, c.rows) << c.areaH << "/" << c.tileH;
    }
}
