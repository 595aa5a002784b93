/*
 * Checks twip conversions at 96 dpi, where 1440 twips make 96 pixels, or 15 twips per pixel. Also
 * checks that dpiOf reads a device's resolution and gives 96 for null.
 */
#include "platform/Twips.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(TwipsTest, FifteenPerPixelAt96Dpi)
{
    EXPECT_DOUBLE_EQ(platform::Twips::toPixels(1440), 96.0);
    // 7545 / 15 = 503 exactly.
    EXPECT_EQ(platform::Twips::toPixelsRounded(7545), 503);
    EXPECT_DOUBLE_EQ(platform::Twips::fromPixels(100, 144), 1000.0);
}

TEST(TwipsTest, LaysOutAtTheDevicesDpiOr96WhenItHasNone)
{
    EXPECT_DOUBLE_EQ(platform::Twips::dpiOf(nullptr), 96.0);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.setDotsPerMeterX(5669); // 144 dpi
    EXPECT_DOUBLE_EQ(platform::Twips::dpiOf(&picture), 144.0);
    // 1000 twips at 144 dpi: 1000 * 144 / 1440 = 100.
    EXPECT_EQ(platform::Twips::toPixelsRounded(1000, platform::Twips::dpiOf(&picture)), 100);
}
