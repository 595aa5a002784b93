/*
 * Checks TraditionalRadicalCode and SimplifiedRadicalCode for radicals 1 to 214. Each gives "&H"
 * and four hex digits. The traditional code is the unified character that the Kangxi Radicals
 * block decomposes to, the simplified code differs only on rows in kSimplifiedShapes, and numbers
 * outside 1 to 214 give an empty string.
 */
#include "input/RadicalCodes.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <map>
#include <ostream>

using input::SimplifiedRadicalCode;
using input::TraditionalRadicalCode;

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The case of the hexadecimal digits carries no meaning.
QString digitsLower(const QString& text)
{
    // Keeps the "&H" prefix and lower-cases only the digits, so "&H4EBA" and "&H4eba" compare
    // equal.
    return text.left(2) + text.mid(2).toLower();
}

QString codeOf(char32_t c)
{
    // Four lower-case hex digits, zero-padded: 0x2E85 gives "&H2e85"; every code compared here is
    // at most 0xFFFF.
    return QStringLiteral("&H%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

// Radicals with their own simplified shape, and that shape.
const std::map<int, char32_t> kSimplifiedShapes = {
    {9, 0x2E85},   {120, 0x2EB0}, {147, 0x2EC5}, {148, 0x2EC6}, {149, 0x2EC8}, {154, 0x2EC9}, {159, 0x2ECB},
    {162, 0x2ECC}, {167, 0x2ED0}, {168, 0x2ED3}, {169, 0x2ED4}, {178, 0x2ED9}, {181, 0x2EDA}, {182, 0x2EDB},
    {183, 0x2EDC}, {184, 0x2EE0}, {187, 0x2EE2}, {195, 0x2EE5}, {196, 0x2EE6}, {197, 0x2EE7}, {199, 0x2EE8},
    {201, 0x2EE9}, {205, 0x2EEA}, {210, 0x2EEC}, {211, 0x2EEE}, {212, 0x2EF0}, {213, 0x9F9F},
};

TEST(RadicalCodes, TraditionalRowsAreTheKangxiRadicalsUnifiedForms)
{
    for (int n = 1; n <= 214; ++n) {
        // Unicode's compatibility mapping of the Kangxi Radicals block.
        const QString decomposition = QChar(char16_t(0x2F00 + n - 1)).decomposition();
        // Each of these characters must decompose to exactly one character.
        ASSERT_EQ(decomposition.size(), 1) << n;
        EXPECT_EQ(digitsLower(TraditionalRadicalCode(n)), codeOf(decomposition.at(0).unicode())) << n;
    }
}

TEST(RadicalCodes, SimplifiedRowsDifferOnlyWhereASimplifiedShapeExists)
{
    for (int n = 1; n <= 214; ++n) {
        const auto shape = kSimplifiedShapes.find(n);
        // A row with no entry in the map must match the traditional code.
        const QString expected =
            shape == kSimplifiedShapes.end() ? digitsLower(TraditionalRadicalCode(n)) : codeOf(shape->second);
        EXPECT_EQ(digitsLower(SimplifiedRadicalCode(n)), expected) << n;
    }
}

TEST(RadicalCodes, TellingRows)
{
    // These rows are compared without digitsLower, so their digits must come back lower-case
    // exactly.
    EXPECT_EQ(TraditionalRadicalCode(1), QStringLiteral("&H4e00"));
    EXPECT_EQ(SimplifiedRadicalCode(1), QStringLiteral("&H4e00"));
    EXPECT_EQ(TraditionalRadicalCode(9), QStringLiteral("&H4eba"));
    EXPECT_EQ(SimplifiedRadicalCode(9), QStringLiteral("&H2e85"));
    EXPECT_EQ(TraditionalRadicalCode(213), QStringLiteral("&H9f9c"));
    EXPECT_EQ(SimplifiedRadicalCode(213), QStringLiteral("&H9f9f"));
    EXPECT_EQ(TraditionalRadicalCode(214), QStringLiteral("&H9fa0"));
    EXPECT_EQ(SimplifiedRadicalCode(214), QStringLiteral("&H9fa0"));
    EXPECT_EQ(digitsLower(SimplifiedRadicalCode(37)), QStringLiteral("&H5927"));
    EXPECT_EQ(digitsLower(SimplifiedRadicalCode(59)), QStringLiteral("&H5f61"));
    EXPECT_EQ(digitsLower(SimplifiedRadicalCode(70)), QStringLiteral("&H65b9"));
}

TEST(RadicalCodes, EveryResultReadsAsAHanCode)
{
    for (int n = 1; n <= 214; ++n) {
        for (const QString& text : {TraditionalRadicalCode(n), SimplifiedRadicalCode(n)}) {
            // Six characters: "&H" and four hex digits, which must parse as base 16 within 0x2E80
            // to 0x9FFF.
            ASSERT_EQ(text.size(), 6) << n;
            ASSERT_TRUE(text.startsWith(QStringLiteral("&H"))) << n;
            bool ok = false;
            const uint code = text.mid(2).toUInt(&ok, 16);
            EXPECT_TRUE(ok && code >= 0x2E80 && code <= 0x9FFF) << n;
        }
    }
}

TEST(RadicalCodes, NumbersOutsideTheListGiveNothing)
{
    // Zero, negatives and anything above 214, up to 32767, give an empty string.
    for (int n : {0, -1, 215, 32767}) {
        EXPECT_TRUE(TraditionalRadicalCode(n).isEmpty()) << n;
        EXPECT_TRUE(SimplifiedRadicalCode(n).isEmpty()) << n;
    }
}

} // namespace
