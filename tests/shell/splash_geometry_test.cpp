/*
 * Checks the splash window's geometry helpers without showing any window. One test checks the list
 * of sizes the splash grows through. The other checks the top-left corner that centers the splash
 * on a given screen size. The expected numbers fit a design size of 7544 by 4410.
 */
#include "shell/SplashGeometry.h"

#include <gtest/gtest.h>

// The widths step by 10 from 1, so the 755th and last step is 1 + 10 × 754 = 7541. The step after
// it, 7551, would pass the 7544 design width.
TEST(SplashGeometryTest, GrowsInTenTwipStepsToJustUnderTheDesignWidth)
{
    const auto steps = shell::SplashGeometry::growSteps();
    ASSERT_EQ(steps.size(), 755u);
    EXPECT_DOUBLE_EQ(steps.front().width(), 1);
    // Each height is 0.65 of its width. For example, 7541 × 0.65 = 4901.65.
    EXPECT_NEAR(steps.front().height(), 0.65, 1e-6);
    EXPECT_DOUBLE_EQ(steps[1].width(), 11);
    EXPECT_DOUBLE_EQ(steps.back().width(), 7541);
    EXPECT_NEAR(steps.back().height(), 4901.65, 1e-3);
}

TEST(SplashGeometryTest, CentresByHalfTheDesignSizeAndNeverClamps)
{
    struct Case {
        double w, h, left, top;
    };
    // The corner is (screen − design) / 2 with no clamping. For example, (15360 − 7544) / 2 = 3908
    // and (4800 − 7544) / 2 = −1372, so a screen smaller than the design gives negative corners.
    for (const Case& c : {Case{15360, 11520, 3908, 3555}, Case{7545, 4410, 0.5, 0}, Case{4800, 3600, -1372, -405}}) {
        const QPointF p = shell::SplashGeometry::centerSplash(c.w, c.h);
        EXPECT_DOUBLE_EQ(p.x(), c.left) << c.w;
        EXPECT_DOUBLE_EQ(p.y(), c.top) << c.h;
    }
}
