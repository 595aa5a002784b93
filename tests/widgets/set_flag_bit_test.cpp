/*
 * Checks that SetFlagBit ORs in the bit for check states 1 and 2 and masks it out for 0. For
 * example, 11 with bit 64 set gives 75, and -1 with bit 1 cleared gives -2.
 */
#include "widgets/SetFlagBit.h"

#include <gtest/gtest.h>

TEST(SetFlagBitTest, SetsTheBitWhenCheckedAndClearsItOtherwise)
{
    const struct {
        const char* name;
        int checked, flags, bit, result;
    } cases[] = {
        {"set punctuation", 1, 11, 64, 75},
        {"clear punctuation", 0, 75, 64, 11},
        {"clear a bit not set", 0, 11, 4, 11},
        {"set a bit already set", 1, 11, 2, 11},
        {"greyed counts as checked", 2, 10, 1, 11},
        {"clear async", 0, 11, 1, 10},
        {"sign bit kept", 0, -1, 1, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(widgets::SetFlagBit(c.checked, c.flags, c.bit), c.result) << c.name;
}
