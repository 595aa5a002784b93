/*
 * Checks that OleColor keeps stored numbers bit for bit, negative ones included, packs red in the
 * low byte, and resolves system colors through a given palette.
 */
#include "platform/OleColor.h"

#include <QPalette>
#include <gtest/gtest.h>

using platform::OleColor;

TEST(OleColorTest, StoredNumbersRoundTripBitExact)
{
    // -2147483643 is the signed form of 0x80000005, the system color used below.
    for (std::int64_t stored : {0LL, 255LL, 0x00FF8040LL, -2147483647LL, -2147483643LL, 0x7FFFFFFFLL}) {
        EXPECT_EQ(OleColor::fromStored(stored).stored(), stored) << stored;
    }
    EXPECT_EQ(OleColor::fromRgb(0x40, 0x80, 0xFF).value(), 0x00FF8040u);
    const QColor c = OleColor(0x00FF8040u).toQColor();
    EXPECT_EQ(c, QColor(0x40, 0x80, 0xFF));
    EXPECT_TRUE(OleColor(0x80000005u).isSystemColor());
    EXPECT_FALSE(OleColor(0x00FFFFFFu).isSystemColor());
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    EXPECT_EQ(OleColor(0x80000005u).toQColor(palette), QColor(1, 2, 3));
}
