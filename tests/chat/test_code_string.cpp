// CodeString items, the composing buffer and the four decodings.
#include "chat/protocol/CodeBuffer.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/CodeStringDecoders.h"

#include <gtest/gtest.h>

using namespace chat::protocol;

namespace {
// The item for this character is its UTF-16 unit read as a signed 16-bit number: 0x963F is 38463,
// and 38463 - 65536 gives -27073.
const QString A = QStringLiteral("\u963F");  // -27073
const QString B = QStringLiteral("\u99E0");  // -26144
// Builds the QString from a UTF-16 literal so that the \x02 and \x03 item markers stay exactly as
// written.
QString s(const char16_t* t) { return QString::fromUtf16(t); }
} // namespace

TEST(CodeItems, ItemsAndValues)
{
    // 0x554A is below 0x8000, so its item stays positive: 21834.
    EXPECT_EQ(code::codeItem(u'\u963F'), "-27073:");
    EXPECT_EQ(code::codeItem(u'\u554A'), "21834:");
    // Tone key '3' gives the combining mark U+0306 as a hex item, and key '5' gives no item at
    // all.
    EXPECT_EQ(code::toneItem(u'3'), "&H306:");
    EXPECT_EQ(code::toneItem(u'5'), "");
    EXPECT_EQ(code::letterItem(u'n'), s(u"\x03n:"));
    // A word item starts with a blank unless the second argument is false.
    EXPECT_EQ(code::wordItem(u"ok"), s(u" \x02ok:"));
    EXPECT_EQ(code::wordItem(u"ok", false), s(u"\x02ok:"));

    EXPECT_EQ(code::itemValue(u"-27073"), u'\u963F');
    EXPECT_EQ(code::itemValue(u"&H304"), u'\u0304');
    EXPECT_EQ(code::itemValue(u"&h304"), u'\u0304');
    EXPECT_EQ(code::itemValue(u"65535"), u'\uFFFF');
    // Each of these must be rejected: empty, a bare sign, trailing junk, a hex prefix without
    // digits, a leading blank, a marked letter item, and 65536 and -32769, which lie just outside
    // the accepted values.
    for (const char16_t* bad : {u"", u"-", u"65536", u"-32769", u"12a", u"&H", u"&Hxyz", u" 1", u"\x03n"})
        EXPECT_FALSE(code::itemValue(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(CodeItems, DropLastItemTakesOneWholeItemOffAText)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
    };
    // The colon after \x03 is the letter itself, so dropping must not cut there; a word item goes
    // together with its leading blank, and an unfinished tail with no closing colon goes on its
    // own.
    const Case cases[] = {
        {u"-27073:", u""},
        {u"-27073:-26144:", u"-27073:"},
        {u"-27073:&H304:", u"-27073:"},
        {u"\x03n:\x03i:", u"\x03n:"},
        {u"-27073:\x03::", u"-27073:"},          // a typed colon
        {u"\x03::\x03::", u"\x03::"},
        {u"-27073: \x02hello:", u"-27073:"},      // a word item
        {u"-27073: \x02:", u"-27073:"},           // an empty word
        {u"\x02ok:\x02no:", u"\x02ok:"},         // board words without the blank
        {u"-27073:-261", u"-27073:"},            // an unfinished tail
    };
    for (const Case& c : cases) {
        QString text = s(c.before);
        EXPECT_TRUE(code::dropLastItem(text)) << QString::fromUtf16(c.before).toStdString();
        EXPECT_EQ(text, s(c.after)) << QString::fromUtf16(c.before).toStdString();
    }
    QString empty;
    // Dropping from an empty text reports false and leaves the text unchanged.
    EXPECT_FALSE(code::dropLastItem(empty));
}

TEST(CodeBuffer, BackspaceTakesExactlyTheLastWholeItem)
{
    CodeBuffer b;
    EXPECT_EQ(b.appendPinyinKey(u'n'), u'n');
    EXPECT_EQ(b.appendPinyinKey(u'i'), u'i');
    // The tone key returns the mark it appended, U+0306, rather than the digit.
    EXPECT_EQ(b.appendPinyinKey(u'3'), QChar(0x0306));
    EXPECT_EQ(b.text(), s(u"\x03n:\x03i:&H306:"));
    b.removeLastItem();
    EXPECT_EQ(b.text(), s(u"\x03n:\x03i:"));
    b.removeLastItem();
    EXPECT_EQ(b.text(), s(u"\x03n:"));

    b.clear();
    b.appendCharacter(u'\u963F');
    b.appendWord("hello");
    b.appendPinyinKey(u':'); // a typed colon is one letter item
    // The word item gets its leading blank because it follows a character item.
    EXPECT_EQ(b.text(), s(u"-27073: \x02hello:\x03::"));
    b.removeLastItem();
    b.removeLastItem();
    EXPECT_EQ(b.text(), "-27073:");
    b.removeLastItem();
    b.removeLastItem(); // on an empty buffer: nothing
    EXPECT_TRUE(b.isEmpty());

    b.appendWord("");
    // An empty word still writes its blank, marker and colon.
    EXPECT_EQ(b.text(), s(u" \x02:"));
}

TEST(CodeStringDecoders, Tecken)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"-27073:", A},
        {"&H304:", s(u"\u0304")},
        {s(u"-27073:\x03" u"a:"), A + "a"},
        {s(u"\x03n:\x03i:&H306:"), s(u"ni\u0306")},
        {s(u" \x02hello:-27073:"), " hello" + A},
        {s(u" \x02hello"), ""},
        {"-27073", ""},
        {"", ""},
        {"-27073:-26144:", A + B},
        {s(u"\x02Re.:\x02Hello:"), " Re. Hello"},
        {"123456789012:", ""}, // longer than eight characters: no number
    };
    for (const Case& c : cases)
        EXPECT_EQ(tecken(c.in), c.out) << c.in.toStdString();
}

TEST(CodeStringDecoders, ChatLines)
{
    // The text through the first colon passes through as the speaker's prefix, and each line ends
    // in \r\n.
    EXPECT_EQ(AppendChineseLine(u"Li :-27073:-26144:"), "Li :" + A + B + "\r\n");
    EXPECT_EQ(AppendChineseLine(u"Teacher:-27073:"), "Teacher:" + A + "\r\n");
    EXPECT_EQ(AppendChineseLine(u"Li :x:-27073:"), "Li :" + A + "\r\n"); // a non-number shows nothing

    EXPECT_EQ(AppendPinyinLine(s(u"Li :\x03m:\x03" u"a:&H300:")), s(u"Li :ma\u0300\r\n"));
    // In a pinyin line, a tone item with no letter before it and a character item both show
    // nothing.
    EXPECT_EQ(AppendPinyinLine(u"Li :&H300:"), "Li :\r\n");
    EXPECT_EQ(AppendPinyinLine(u"Li :-27073:"), "Li :\r\n");

    EXPECT_EQ(AppendMixedLine(s(u"Li :-27073: \x02ok:")), "Li :" + A + " ok\r\n");
    EXPECT_EQ(AppendMixedLine(u"Li :-27073:&H304:"), s(u"Li :\u0304\r\n"));
    EXPECT_EQ(AppendMixedLine(s(u"Li :\x03n:-27073:")), "Li :n" + A + "\r\n");

    // A text with no colon passes through whole.
    EXPECT_EQ(AppendMixedLine(u"no colon"), "no colon\r\n");
}

TEST(CodeStringDecoders, ComposedTextDecodesToWhatWasTyped)
{
    // Round trip: each kind of item appended to the buffer decodes back to what was typed, whether
    // on its own or behind a speaker's prefix.
    CodeBuffer b;
    b.appendCharacter(u'\u963F');
    b.appendPinyinKey(u'm');
    b.appendPinyinKey(u'a');
    b.appendPinyinKey(u'1');
    b.appendWord("ok");
    b.appendCharacter(u'\u99E0');
    EXPECT_EQ(tecken(b.text()), A + s(u"ma\u0304 ok") + B);
    EXPECT_EQ(AppendMixedLine(QString("Li :") + b.text()), "Li :" + A + s(u"ma\u0304 ok") + B + "\r\n");
}
