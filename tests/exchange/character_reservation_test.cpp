// The radical boxes the stroke editor fills from a character's radical text.
#include "exchange/CharacterReservation.h"

#include <gtest/gtest.h>

using exchange::CharacterReservation;

TEST(CharacterReservation, RadicalShapesFromTheRadicalText)
{
    struct Case {
        const char* text;
        bool shapes;
        const char* traditional;
        const char* simplified;
    };
    const Case cases[] = {
        {"12.3", true, "八", "八"}, {"1.0", true, "一", "一"},
        {"7", false, "", ""},    // no ".": the boxes keep what they show
        {"999.1", true, "", ""}, // no such radical: empty boxes
        {"abc.1", true, "", ""},    {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto shapes = CharacterReservation::radicalShapes(QString::fromUtf8(c.text));
        ASSERT_EQ(shapes.has_value(), c.shapes) << c.text;
        if (!shapes)
            continue;
        EXPECT_EQ(shapes->traditional, QString::fromUtf8(c.traditional)) << c.text;
        EXPECT_EQ(shapes->simplified, QString::fromUtf8(c.simplified)) << c.text;
    }
}
