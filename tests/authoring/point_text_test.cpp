/*
 * Checks that padUnit divides a pixel position by 1.6 and rounds halves to even: 20 gives 12.5 and
 * so 12, 12 gives 7.5 and so 8, and 0.8 gives 0.5 and so 0; pointText joins two such units with a
 * comma.
 */
#include "authoring/PointText.h"

#include <gtest/gtest.h>

using namespace authoring;

TEST(PadPoints, DivideByOnePointSixRoundingHalvesToEven)
{
    struct {
        double pixel;
        int unit;
    } cases[] = {
        {0, 0}, {4, 2}, {12, 8}, {20, 12}, {100, 62}, {200, 125}, {466, 291}, {0.8, 0}, {-4, -2}, {-12, -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padUnit(c.pixel), c.unit) << c.pixel;
    EXPECT_EQ(pointText(100, 200), "62,125");
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
}
