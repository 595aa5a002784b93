/*
 * Checks the colour picker's spectrum image: a grey border along the top row and the right column,
 * hues running from left to right, and colours going from white through full colour to black from
 * top to bottom.
 */
#include "widgets/ColorSpectrum.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

TEST(ColorSpectrumTest, RunsThroughTheHuesFromWhiteToBlackInsideAGreyEdge)
{
    const QImage img = widgets::ColorSpectrum::make();
    ASSERT_EQ(img.size(), QSize(143, 74));
    const QColor grey(132, 132, 132);
    for (int x = 0; x < 143; ++x)
        EXPECT_EQ(img.pixelColor(x, 0), grey) << x;
    for (int y = 0; y < 74; ++y)
        EXPECT_EQ(img.pixelColor(142, y), grey) << y;
    // Row 1 is the first row below the grey top row, and row 73 is the last row.
    EXPECT_EQ(img.pixelColor(60, 1), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(60, 73), QColor(0, 0, 0));
    // Middle row: red at both ends, then yellow, green, cyan, blue, magenta.
    const int mid = 37;
    auto hueAt = [&](int x) { return img.pixelColor(x, mid).hsvHue(); };
    EXPECT_EQ(img.pixelColor(0, mid), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(141, mid), QColor(255, 0, 0));
    // Integer division gives columns 23, 47, 70, 94 and 117, which are sixths of the 141-pixel
    // span; the 4-degree tolerance absorbs that rounding.
    EXPECT_NEAR(hueAt(141 / 6), 60, 4);
    EXPECT_NEAR(hueAt(141 / 3), 120, 4);
    EXPECT_NEAR(hueAt(141 / 2), 180, 4);
    EXPECT_NEAR(hueAt(2 * 141 / 3), 240, 4);
    EXPECT_NEAR(hueAt(5 * 141 / 6), 300, 4);
    EXPECT_EQ(img.pixelColor(100, mid).hsvSaturation(), 255);
    EXPECT_EQ(img.pixelColor(100, mid).value(), 255);
    // Paler above the middle, darker below.
    EXPECT_LT(img.pixelColor(100, 15).hsvSaturation(), 200);
    EXPECT_LT(img.pixelColor(100, 60).value(), 200);
}
