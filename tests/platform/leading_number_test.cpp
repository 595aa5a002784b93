/*
 * Checks that leadingNumber reads blanks, a sign and one decimal point up to the first other
 * character. A text with no ASCII digit there gives 0.
 */
#include "platform/LeadingNumber.h"

#include <QString>
#include <gtest/gtest.h>

TEST(LeadingNumberTest, ReadsTheNumberATextStartsWith)
{
    const struct {
        const char* text;
        double value;
    } numbers[] = {
        {"  12abc", 12}, {"abc", 0},        {"-3", -3}, {"4.5", 4.5}, {"", 0},  {"+7", 7}, {".5", 0.5},
        {"1 2", 1},      {"\t-3.5x", -3.5}, {"x1", 0},  {"-", 0},     {".", 0}, {"7.", 7}, {"٣", 0},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(platform::leadingNumber(QString::fromUtf8(n.text)), n.value) << n.text;
}
