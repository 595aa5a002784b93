// The paste's reading of rich text: where the page text starts, which
// elements become characters in the bare and the trailed escape forms, runs
// of plain text, and the numbers the character database is asked for.
#include "translator/PasteParser.h"

#include "platform/ClipboardContent.h"

#include <QStringList>
#include <gtest/gtest.h>

using translator::PasteParser;

namespace {

// One parse result flattened for comparison: the code units joined into one string beside the
// decimal number each was read with, index for index. The defaulted == lets EXPECT_EQ check both
// lists at once.
struct Read {
    QString units;
    QStringList numbers; // "" for a character of plain text
    bool operator==(const Read&) const = default;
};

// Parses with the given limit, 32767 unless stated, and appends each character's unit and number,
// so a failing case shows the whole reading at once.
Read read(const QByteArray& rtf, int limit = 32767)
{
    Read r;
    for (const auto& c : PasteParser::parse(rtf, limit).characters) {
        r.units += QChar(c.unit);
        // A character with no number adds an empty string rather than nothing, which keeps the
        // number list the same length as the units.
        r.numbers += c.number ? QString::number(*c.number) : QString();
    }
    return r;
}

// gtest calls this overload to print a Read in failure messages, as "units" [n1,n2].
void PrintTo(const Read& r, std::ostream* os)
{
    *os << '"' << r.units.toStdString() << "\" [" << r.numbers.join(',').toStdString() << ']';
}

} // namespace

TEST(PasteParser, FindsTheCharactersOfEachForm)
{
    struct Case {
        const char* why;
        QByteArray rtf;
        Read expected;
    };
    // Each case names its reason, its input and the expected reading. In the range case, 65535
    // becomes −1 (65535 − 65536) and −32768 becomes unit 0x8000, while −32769, 65536 and
    // 99999999999 yield no character.
    const std::vector<Case> cases = {
        {"bare form, fallback hex escapes skipped",
         R"({\rtf1\ansi\uc2\u20013\'d6\'d0\u25991\'ce\'c4})",
         {"中文", {"20013", "25991"}}},
        {"bare form after the other bare marker",
         R"({\f0\langfenp1033 {\u20013\'3f\'3f\u25991\'3f\'3f})",
         {"中文", {"20013", "25991"}}},
        {"trailed form, blank and ? or /",
         R"({\rtf1 plain\fs24\plain\fs24\u20013 ?\u25991 /\par})",
         {"中文", {"20013", "25991"}}},
        {"trailed form without the blank", R"(plain\fs24\plain\fs24\u20013?\u25991?)", {"", {}}},
        {"trailed form: the first character is not examined", R"(plain\fs24\plain\fs24\x20013 ?)", {"中", {"20013"}}},
        {"bare form: a trailed escape is no number", R"(\uc2\u20013 ?\u25991)", {"文", {"25991"}}},
        {"negative and above 32767 name one row",
         R"(\uc2\u-27073\u38463\u20013 )",
         {"阿阿中", {"-27073", "-27073", "20013"}}},
        {"the ends of the range",
         R"(\uc2\u-32768\u65535\u-32769\u65536\u99999999999)",
         {QString(QChar(0x8000)) + QChar(0xFFFF), {"-32768", "-1"}}},
        {"escapes before the marker make nothing", R"({\u20013\'3f\uc2\u25991\'3f})", {"文", {"25991"}}},
        {"control words after the marker make nothing", R"(\uc2\uc2\ul\up3\u\u-\par})", {"", {}}},
        {"a later marker is an ordinary element",
         R"(plain\fs24\plain\fs24\u20013 ?\uc2\u25991\langfenp1033 {\u20013)",
         {"中", {"20013"}}},
        {"a plain text run", R"(\uc2\fs24 Hello  \par)", {" Hello", {"", "", "", "", "", ""}}},
        {"a run after another control word makes nothing", R"(\uc2\fs24\cf1 Hello)", {"", {}}},
        {"line breaks and braces of a run are characters",
         "\\uc2\\fs24 a}\r\n\\par",
         {" a}\r\n", {"", "", "", "", ""}}},
        {"a run that ends in a blank and ? in the trailed form",
         R"(plain\fs24\plain\fs24\fs24 a ?)",
         {" a ?", {"", "", "", ""}}},
        {"no marker", R"({\rtf1\ansi\u20013\'3f Hello})", {"", {}}},
        {"no rich text at all", "", {"", {}}},
    };
    for (const Case& c : cases) {
        // The case's reason goes into every failure message raised inside this loop iteration.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(read(c.rtf), c.expected);
    }
}

TEST(PasteParser, ReadsTheWatchersRichTextOfPlainText)
{
    // Every code unit is an escape, a character beyond U+FFFF two of them.
    const QString text = QStringLiteral("中 A") + QString::fromUcs4(U"\U00020000", 1);
    // U+20000 becomes the surrogate pair D840 and DC00, and each half's number is its signed
    // 16-bit value, for example 0xD840 = 55360 → −10176.
    const Read r = read(platform::bareRtfOf(text));
    EXPECT_EQ(r.units, text);
    EXPECT_EQ(r.numbers,
              (QStringList{"20013", "32", "65", QString::number(qint16(0xD840)), QString::number(qint16(0xDC00))}));
}

TEST(PasteParser, StopsAtTheLimitAndSaysSo)
{
    const QByteArray rtf = platform::bareRtfOf("一二三");
    // A limit of 2 on three characters keeps two and reports the cut.
    const auto cut = PasteParser::parse(rtf, 2);
    EXPECT_EQ(cut.characters.size(), 2u);
    EXPECT_TRUE(cut.truncated);
    // A limit equal to the character count keeps all of them and is not a cut.
    const auto whole = PasteParser::parse(rtf, 3);
    EXPECT_EQ(whole.characters.size(), 3u);
    EXPECT_FALSE(whole.truncated);
    EXPECT_TRUE(whole.markerFound);
    // Text with no marker in it reports that no marker was found.
    EXPECT_FALSE(PasteParser::parse("{\\rtf1 x}", 3).markerFound);
}
