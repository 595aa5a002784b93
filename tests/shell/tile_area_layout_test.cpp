/*
 * Checks TileAreaLayout::compute on one input: the area keeps its place and height, and only after
 * innerHeight grows does the bar show, its width coming off the area's width.
 */
#include "shell/TileAreaLayout.h"

#include <gtest/gtest.h>

TEST(TileAreaLayoutTest, FillsTheTabAndMakesRoomForTheBarWhenThePageOutgrowsIt)
{
    shell::TileAreaLayout::Input in{6425, 6365, 615, 10710, 8325, 255};
    shell::TileAreaLayout small = shell::TileAreaLayout::compute(in);
    EXPECT_EQ(small.left, 50);
    EXPECT_EQ(small.top, 500);
    EXPECT_EQ(small.width, 10610);
    EXPECT_EQ(small.height, 6425);
    EXPECT_FALSE(small.barVisible);

    in.innerHeight = 7100; // 60 + 7100 - 650 > 6425
    shell::TileAreaLayout big = shell::TileAreaLayout::compute(in);
    EXPECT_TRUE(big.barVisible);
    // The bar's width, the last Input field, is taken from the area; barLeft equals the narrowed
    // width, 10355.
    EXPECT_EQ(big.width, 10610 - 255);
    EXPECT_EQ(big.barLeft, 10355);
    EXPECT_EQ(big.height, 6425);
}
