// The stroke list: strict reading and writing back byte for byte.
#include "strokes/StrokeData.h"
#include "strokes/StrokeSamples.h"

#include <gtest/gtest.h>

using namespace strokes;
using strokestest::kTwoStrokes;

// Parsing then calling text() must give back the input unchanged, so the parser may not normalise
// anything it accepts.
TEST(StrokeDataText, ReadsAndWritesBackByteForByte)
{
    const auto data = StrokeData::parse(kTwoStrokes);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->strokes().size(), 2u);
    // A stroke's header is three characters, for example '1' (direction digit), 'P' (flow) and 'R'
    // (part), and its points follow in order; part 'R' makes isRadical true and 'O' makes it
    // false.
    EXPECT_EQ(data->strokes()[0], (Stroke{{'1', 'P', 'R'}, {QPoint(19, 40), QPoint(170, 38)}}));
    EXPECT_EQ(data->strokes()[1], (Stroke{{'3', 'P', 'O'}, {QPoint(95, 12), QPoint(96, 230)}}));
    EXPECT_TRUE(data->strokes()[0].header.isRadical());
    EXPECT_FALSE(data->strokes()[1].header.isRadical());

    // Texts the parser must accept: strokes with no points, negative numbers, and numbers up to
    // six digits.
    const char* wellFormed[] = {
        "",
        "#1PR:19,40;170,38;#3PO:95,12;96,230;",
        "#1PR:#3PR:12,4;", // a stroke closed without points
        "#2NO:0,0;",
        "#8NR:",             // the last stroke has no point yet
        "#4PR:-3,5;10,-20;", // hand-typed points may be negative
        "#7PO:291,291;0,100;",
        "#6NO:999999,1;",
    };
    for (const char* text : wellFormed) {
        QString error;
        const auto parsed = StrokeData::parse(QString::fromLatin1(text), &error);
        ASSERT_TRUE(parsed) << text << ": " << error.toStdString();
        EXPECT_EQ(parsed->text(), QString::fromLatin1(text));
    }
}

// Each malformed text must be refused with an error that starts with "Stroke " and contains the
// phrase given for that case, so the message tells where the text went wrong.
TEST(StrokeDataText, RefusesMalformedTextSayingWhere)
{
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"1PR:1,2;", "must start with \"#\""},
        {" #1PR:1,2;", "must start with \"#\""},
        {"#1PR:1,2; ", "whole number"},
        {"#", "ends inside the stroke's header"},
        {"#1P", "ends inside the stroke's header"},
        {"#XPR:1,2;", "direction must be one digit"},
        {"#1QR:1,2;", "flow must be \"P\" or \"N\""},
        {"#1pR:1,2;", "flow must be \"P\" or \"N\""},
        {"#1PX:1,2;", "part must be \"R\" or \"O\""},
        {"#1PR1,2;", "\":\" should follow the stroke's header"},
        {"#1PR:1,2", "ends where \";\" should follow"},
        {"#1PR:1;2;", "\",\" should follow the point's x, not \";\""},
        {"#1PR:1 ,2;", "\",\" should follow the point's x"},
        {"#1PR:1,,2;", "point's y must be a whole number"},
        {"#1PR:,2;", "point's x must be a whole number"},
        {"#1PR:01,2;", "leading zero"},
        {"#1PR:1,-0;", "\"-0\""},
        {"#1PR:1234567,2;", "more than 6 digits"},
        {"#1PR:1.5,2;", "\",\" should follow the point's x, not \".\""},
        {"#1PR:1,2;'</applet><script>", "x must be a whole number, not \"'\""},
        {"#1PR:1,2;\r\n", "U+000D"},
    };
    // EXPECT rather than ASSERT, so one failing case still lets the rest run and report.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(StrokeData::parse(QString::fromLatin1(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << c.text << " -> " << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Stroke "))) << error.toStdString();
    }
    // Text of only '#' characters, one over kMaxTextLength, must fail with the length message
    // rather than a syntax message about the first stroke.
    QString error;
    EXPECT_FALSE(StrokeData::parse(QString(StrokeData::kMaxTextLength + 1, QLatin1Char('#')), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("longer than")));
}
