/*
 * Checks that radical-and-strokes text parses only as a radical from 1 to 214, a dot and digits,
 * and that a parsed pair prints back as the same text.
 */
#include "dictionary/RadicalStrokes.h"

#include <QString>
#include <gtest/gtest.h>

using namespace dictionary;

TEST(ValueForms, RadicalAndStrokesStayText)
{
    EXPECT_EQ(parseRadicalStrokes(u"9.10"), (RadicalStrokes{9, 10}));
    EXPECT_EQ(parseRadicalStrokes(u"9.1"), (RadicalStrokes{9, 1}));
    EXPECT_EQ(parseRadicalStrokes(u"214.0"), (RadicalStrokes{214, 0}));
    for (const char* bad : {"9", "0.1", "215.0", "9.", ".5", " 9.5", "9.x", "1234.1"})
        EXPECT_EQ(parseRadicalStrokes(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(radicalStrokesText({9, 10}), "9.10");
}
