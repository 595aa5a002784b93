/*
 * Checks the conversions between a UTF-16 code unit, its "&H" hex code, its signed 16-bit number
 * and a word made of joined codes. Malformed codes, out-of-range numbers and broken words must
 * give no value.
 */
#include "dictionary/CharacterCode.h"

#include <QString>
#include <gtest/gtest.h>

using namespace dictionary;

TEST(ValueForms, CodesNumbersAndWords)
{
    // codeOf always writes four lowercase hex digits, padding with zeros, so 0x41 becomes
    // "&H0041".
    EXPECT_EQ(codeOf(0x4E00), "&H4e00");
    EXPECT_EQ(codeOf(0x41), "&H0041");
    // Either case is accepted for the prefix letter and the digits, but only exactly four hex
    // digits after a leading "&H". Three or five digits, a prefix at the end, or a non-hex digit
    // all give nullopt.
    struct {
        const char* code;
        std::optional<char16_t> unit;
    } codes[] = {
        {"&H4e00", 0x4E00},      {"&H4E00", 0x4E00},        {"&h963f", 0x963F},       {"&HFFFF", 0xFFFF},
        {"&H4e0", std::nullopt}, {"&H4e000", std::nullopt}, {"4e00&H", std::nullopt}, {"&H4g00", std::nullopt},
    };
    for (const auto& c : codes)
        EXPECT_EQ(unitOfCode(QString::fromLatin1(c.code)), c.unit) << c.code;

    // The number is the unit read as signed 16 bits: 0x963F is 38463, and 38463 − 65536 gives
    // −27073. 0x4E00 lies below 0x8000 and keeps its value 19968.
    EXPECT_EQ(numberOf(0x963F), -27073);
    EXPECT_EQ(numberOf(0x4E00), 19968);
    EXPECT_EQ(unitOfNumber(-27073), char16_t(0x963F));
    EXPECT_EQ(unitOfNumber(65535), char16_t(0xFFFF));
    // unitOfNumber takes both readings, from −32768 up to 65535; 65536 and −32769 fall outside
    // that range.
    EXPECT_EQ(unitOfNumber(65536), std::nullopt);
    EXPECT_EQ(unitOfNumber(-32769), std::nullopt);

    // A character beyond U+FFFF travels as its two code units and comes back whole.
    const QString text = QString::fromUtf8("你\xF0\xB0\xBB\x9E");
    const QString word = wordOf(text);
    EXPECT_EQ(word, "&H4f60&Hd883&Hdede");
    EXPECT_EQ(codesOfWord(word), (QStringList{"&H4f60", "&Hd883", "&Hdede"}));
    EXPECT_EQ(textOfWord(word), text);
    // codesOfWord splits at each "&H" without checking lengths, while textOfWord drops the short
    // "&H59" and keeps only the first character.
    EXPECT_EQ(codesOfWord(u"&H4f60&H59"), (QStringList{"&H4f60", "&H59"}));
    EXPECT_EQ(textOfWord(u"&H4f60&H59"), QString::fromUtf8("你"));
    // As code units, only a clean run of codes.
    EXPECT_EQ(unitsOfWord(word), std::u16string(u"你\xd883\xdede"));
    EXPECT_EQ(unitsOfWord(u"&H4F60&h597D"), std::u16string(u"你好"));
    // An empty word, a short or non-hex code, or text that does not start with "&H" makes the
    // whole conversion fail.
    for (const char16_t* odd : {u"", u"&H4f60&H59", u"&H4f60&Hxx00", u"4f60&H"})
        EXPECT_EQ(unitsOfWord(odd), std::nullopt);
}
