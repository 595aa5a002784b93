// CodeString items, the composing buffer, the four decodings and the pane
// lines made of what they decode.
#include "chat/protocol/CodeBuffer.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/CodeStringDecoders.h"
#include "chat/protocol/Framer.h"
#include "chat/protocol/PaneLine.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <random>

using namespace chat::protocol;

namespace {
// The numbers are the code items of these two characters. A unit at or above 0x8000 is written as
// its signed 16-bit value, so 0x963F (38463) becomes 38463 − 65536 = −27073.
const QString kA = QStringLiteral("\u963F"); // -27073
const QString kB = QStringLiteral("\u99E0"); // -26144
// Builds a QString from UTF-16 literals that hold control marks. These literals are split wherever
// a hex escape is followed by a letter or digit, since "\x03a" would read as a single escape.
QString s(const char16_t* t)
{
    return QString::fromUtf16(t);
}
// Repeats a piece n times to build the long inputs of the hostile-text test.
QString times(int n, QStringView piece)
{
    return piece.toString().repeated(n);
}
} // namespace

// A code item is the decimal value plus ":". Tone digit 3 gives the combining mark U+0306 in hex,
// and digit 5 gives no item at all. itemValue accepts both the signed and unsigned 16-bit
// spellings and either case of "&H". It rejects empty, out-of-range, trailing, spaced or marked
// text.
TEST(CodeItems, ItemsAndValues)
{
    EXPECT_EQ(code::codeItem(u'\u963F'), "-27073:");
    EXPECT_EQ(code::codeItem(u'\u554A'), "21834:");
    EXPECT_EQ(code::toneItem(u'3'), "&H306:");
    EXPECT_EQ(code::toneItem(u'5'), "");
    EXPECT_EQ(code::letterItem(u'n'), s(u"\x03n:"));
    EXPECT_EQ(code::wordItem(u"ok"), s(u" \x02ok:"));
    EXPECT_EQ(code::wordItem(u"ok", false), s(u"\x02ok:"));

    EXPECT_EQ(code::itemValue(u"-27073"), u'\u963F');
    EXPECT_EQ(code::itemValue(u"&H304"), u'\u0304');
    EXPECT_EQ(code::itemValue(u"&h304"), u'\u0304');
    EXPECT_EQ(code::itemValue(u"65535"), u'\uFFFF');
    for (const char16_t* bad : {u"", u"-", u"65536", u"-32769", u"12a", u"&H", u"&Hxyz", u" 1", u"\x03n"})
        EXPECT_FALSE(code::itemValue(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(CodeItems, AWordWithAColonOrControlCharacterArrivesAsWritten)
{
    // A colon cuts the word: "\x02at 10" is closed by it, the colon itself follows as code item
    // 58, and the digits after it go as letter items.
    EXPECT_EQ(code::wordItem(u"at 10:30", false), s(u"\x02"
                                                    u"at 10:58:\x03"
                                                    u"3:\x03"
                                                    u"0:"));
    // A word item shows a blank and the word, to the board's tecken and to
    // multi chat's line alike, and so does a word that starts with ":" or
    // a control character: each reader reads what the writer's box showed.
    const QString cases[] = {
        QStringLiteral("Homework: page 12"),
        QStringLiteral("at 10:30"),
        QStringLiteral(":)"),
        QStringLiteral("::"),
        QStringLiteral(": note"),
        QStringLiteral("a::b:"),
        QStringLiteral("tab\there"),
        QStringLiteral("smile \U0001F600:ok"),
        QStringLiteral("\x02\x03:&H304:-27073:"),
    };
    for (const QString& w : cases) {
        // Whether or not the item carries its own blank, tecken shows one blank before the word.
        EXPECT_EQ(tecken(code::wordItem(w, false)), u' ' + w) << w.toStdString();
        EXPECT_EQ(AppendMixedLine(QStringLiteral("Li :") + code::wordItem(w)),
                  QStringLiteral("Li : ") + w + QStringLiteral("\r\n"))
            << w.toStdString();
        // Several words in a row keep their blanks, and Backspace still
        // takes whole items off.
        EXPECT_EQ(AppendMixedLine(QStringLiteral("Li :") + code::wordItem(w) + code::wordItem(w)),
                  QStringLiteral("Li : ") + w + u' ' + w + QStringLiteral("\r\n"))
            << w.toStdString();
        // Dropping the code item must not eat into the word, even when the word's letter items
        // hold colons.
        QString typed = code::wordItem(w, false) + code::codeItem(u'\u963F');
        ASSERT_TRUE(code::dropLastItem(typed));
        EXPECT_EQ(typed, code::wordItem(w, false));
    }
}

TEST(CodeItems, DropLastItemTakesOneWholeItemOffAText)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
    };
    // Each case removes exactly one item from the end. An unfinished tail with no closing colon
    // counts as one item, and a letter item holding a typed colon goes whole.
    const Case cases[] = {
        {u"-27073:", u""},
        {u"-27073:-26144:", u"-27073:"},
        {u"-27073:&H304:", u"-27073:"},
        {u"\x03n:\x03i:", u"\x03n:"},
        {u"-27073:\x03::", u"-27073:"}, // a typed colon
        {u"\x03::\x03::", u"\x03::"},
        {u"-27073: \x02hello:", u"-27073:"}, // a word item
        {u"-27073: \x02:", u"-27073:"},      // an empty word
        {u"\x02ok:\x02no:", u"\x02ok:"},     // board words without the blank
        {u"-27073:-261", u"-27073:"},        // an unfinished tail
    };
    for (const Case& c : cases) {
        QString text = s(c.before);
        EXPECT_TRUE(code::dropLastItem(text)) << QString::fromUtf16(c.before).toStdString();
        EXPECT_EQ(text, s(c.after)) << QString::fromUtf16(c.before).toStdString();
    }
    // On empty text dropLastItem reports false and leaves the text as it is.
    QString empty;
    EXPECT_FALSE(code::dropLastItem(empty));
}

TEST(CodeBuffer, BackspaceTakesExactlyTheLastWholeItem)
{
    CodeBuffer b;
    // appendPinyinKey returns what the key adds: a letter returns itself, and a tone digit returns
    // its combining mark (3 gives U+0306).
    EXPECT_EQ(b.appendPinyinKey(u'n'), u'n');
    EXPECT_EQ(b.appendPinyinKey(u'i'), u'i');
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
    EXPECT_EQ(b.text(), s(u"-27073: \x02hello:\x03::"));
    b.removeLastItem();
    b.removeLastItem();
    EXPECT_EQ(b.text(), "-27073:");
    b.removeLastItem();
    b.removeLastItem(); // on an empty buffer: nothing
    EXPECT_TRUE(b.isEmpty());

    // An empty word still writes its blank, mark and colon, so Backspace has one item to take.
    b.appendWord("");
    EXPECT_EQ(b.text(), s(u" \x02:"));
}

TEST(CodeStringDecoders, Tecken)
{
    struct Case {
        QString in, out;
    };
    // A code item counts only once its colon arrives, and a word only once its closing colon does.
    // A board word without the blank still reads with one.
    const Case cases[] = {
        {"-27073:", kA},
        {"&H304:", s(u"\u0304")},
        {s(u"-27073:\x03"
           u"a:"),
         kA + "a"},
        {s(u"\x03n:\x03i:&H306:"), s(u"ni\u0306")},
        {s(u" \x02hello:-27073:"), " hello" + kA},
        {s(u" \x02hello"), ""},
        {"-27073", ""},
        {"", ""},
        {"-27073:-26144:", kA + kB},
        {s(u"\x02Re.:\x02Hello:"), " Re. Hello"},
        {"123456789012:", ""}, // longer than eight characters: no number
    };
    for (const Case& c : cases)
        EXPECT_EQ(tecken(c.in), c.out) << c.in.toStdString();
}

TEST(CodeStringDecoders, ChatLines)
{
    // The name, up to and including the line's first colon, passes through. Each following item is
    // decoded, and one that is not a number is dropped, as "x" is here.
    EXPECT_EQ(AppendChineseLine(u"Li :-27073:-26144:"), "Li :" + kA + kB + "\r\n");
    EXPECT_EQ(AppendChineseLine(u"Teacher:-27073:"), "Teacher:" + kA + "\r\n");
    EXPECT_EQ(AppendChineseLine(u"Li :x:-27073:"), "Li :" + kA + "\r\n"); // a non-number shows nothing

    EXPECT_EQ(AppendPinyinLine(s(u"Li :\x03m:\x03"
                                 u"a:&H300:")),
              s(u"Li :ma\u0300\r\n"));
    // The pinyin reader shows letter and tone items. A code item gives nothing, and so does this
    // tone item standing alone.
    EXPECT_EQ(AppendPinyinLine(u"Li :&H300:"), "Li :\r\n");
    EXPECT_EQ(AppendPinyinLine(u"Li :-27073:"), "Li :\r\n");

    EXPECT_EQ(AppendMixedLine(s(u"Li :-27073: \x02ok:")), "Li :" + kA + " ok\r\n");
    // A colon followed by "&H" closes no item, so the code item before the tone runs into it and
    // fails to read. Only the tone is shown.
    EXPECT_EQ(AppendMixedLine(u"Li :-27073:&H304:"), s(u"Li :\u0304\r\n"));
    EXPECT_EQ(AppendMixedLine(s(u"Li :\x03n:-27073:")), "Li :n" + kA + "\r\n");

    // With no colon there is no name to split off; the text is kept and the line end is added.
    EXPECT_EQ(AppendMixedLine(u"no colon"), "no colon\r\n");
}

TEST(CodeStringDecoders, ComposedTextDecodesToWhatWasTyped)
{
    CodeBuffer b;
    b.appendCharacter(u'\u963F');
    b.appendPinyinKey(u'm');
    b.appendPinyinKey(u'a');
    b.appendPinyinKey(u'1');
    b.appendWord("ok");
    b.appendCharacter(u'\u99E0');
    // Tone digit 1 gives U+0304 after "ma", and the word keeps its blank between the two
    // characters.
    EXPECT_EQ(tecken(b.text()), kA + s(u"ma\u0304 ok") + kB);
    EXPECT_EQ(AppendMixedLine(QString("Li :") + b.text()), "Li :" + kA + s(u"ma\u0304 ok") + kB + "\r\n");
}

TEST(CodeStringDecoders, AWordIsReadOnce)
{
    // Marks inside a word are its text; they start no further copy of it.
    EXPECT_EQ(tecken(s(u" \x02"
                       u"a\x02"
                       u"b:")),
              s(u" a\x02"
                u"b"));
    // Only the first mark starts the word; the two after it are its text up to the colon.
    EXPECT_EQ(tecken(s(u"\x02\x02\x02:")), s(u" \x02\x02"));
    EXPECT_EQ(AppendMixedLine(s(u"M: \x02"
                                u"a\x02"
                                u"b:")),
              s(u"M: a\x02"
                u"b\r\n"));
    // The word here is a single mark, and the code item after it decodes as usual.
    EXPECT_EQ(AppendMixedLine(s(u"M:\x02\x02:-27073:")), s(u"M: \x02") + kA + "\r\n");
    // A word without its ":" still shows nothing, and what follows it decodes.
    EXPECT_EQ(tecken(s(u"\x02"
                       u"ab\x03x")),
              "x");
    EXPECT_EQ(AppendMixedLine(s(u"M:\x02"
                                u"ab\x03x")),
              "M:x\r\n");
}

TEST(CodeStringDecoders, HostileTextDecodesToNoMoreThanItCarries)
{
    // A multichat line a student can send: under the framer's limit, and
    // every STX once made the receiver copy the rest of the line again.
    const QByteArray wire = "\x01multichat;M:" + QByteArray(65000, '\x02') + ":\r\n";
    Framer framer;
    QList<Message> messages;
    ASSERT_TRUE(framer.feed(wire, messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_LE(AppendMixedLine(QString::fromUtf8(messages[0].argument)).size(), messages[0].text.size());

    struct Case {
        const char* name;
        QString text;
    };
    // Each case repeats a pattern that a decoder might reread from every position. tecken may not
    // grow the text, and each line decoder may add only its two-character line end.
    const Case cases[] = {
        {"word marks, then one colon", "M:" + times(65000, u"\x02") + ":"},
        {"word marks, no colon", "M:" + times(65000, u"\x02")},
        {"blank and mark pairs", "M:" + times(30000, u" \x02") + ":"},
        {"word and letter marks", "M:" + times(30000, u"\x02\x03") + ":"},
        {"letter marks", "M:" + times(65000, u"\x03")},
        {"colons", times(65000, u":")},
        {"tone items", "M:" + times(10000, u":&H304") + ":"},
        {"lower-case tone items", "M:" + times(10000, u":&h304") + ":"},
        {"code items", "M:" + times(10000, u"-27073:")},
        {"marks between code items", "M:"
                                         + times(10000, u"\x02"
                                                        u"12:")},
    };
    for (const Case& c : cases) {
        EXPECT_LE(tecken(c.text).size(), c.text.size()) << c.name;
        EXPECT_LE(AppendChineseLine(c.text).size(), c.text.size() + 2) << c.name;
        EXPECT_LE(AppendPinyinLine(c.text).size(), c.text.size() + 2) << c.name;
        EXPECT_LE(AppendMixedLine(c.text).size(), c.text.size() + 2) << c.name;
    }
}

namespace {

// The rules of tecken and AppendMixedLine applied at every position exactly
// as they read, whatever it costs: for text the windows compose (no marks
// inside a word) the decoders must give the same.
QString teckenAsRead(QStringView t)
{
    QString out;
    const qsizetype n = t.size();
    auto value = [&](QStringView item) {
        if (const auto v = code::itemValue(item))
            out.append(QChar(*v));
    };
    auto after = [&](qsizetype i) {
        if (i + 1 < n)
            out.append(t[i + 1]);
    };
    for (qsizetype i = 0; i < n; ++i) {
        // The first item has no colon before it, so it is read from the start up to the first
        // colon. indexOf is recomputed on every pass, which makes this reference quadratic.
        if (i == t.indexOf(u':'))
            value(t.first(i));
        // Any other colon starts a code item unless a letter item or a lower-case tone item
        // follows it. An upper-case "&H" item takes this path and reads up to its own colon.
        if (t[i] == u':' && t.mid(i + 1, 1) != u"\x03" && t.mid(i + 1, 2) != u"&h") {
            const qsizetype next = t.mid(i + 1, 8).indexOf(u':');
            // The item runs to the next colon within eight characters. If there is none, those
            // eight characters are tried as they stand, and itemValue rejects anything that is not
            // a number.
            value(t.mid(i + 1, next < 0 ? 8 : next));
        }
        // A lower-case tone item is read as exactly five characters, whether a colon follows or
        // not.
        if (t.mid(i, 3) == u":&h")
            value(t.mid(i + 1, 5));
        // A word mark shows a blank and everything up to the next colon, and nothing when no colon
        // follows. A mark inside that text would start another copy, so only composed text, which
        // has none, is compared.
        if (t[i] == code::kWordMark && t.indexOf(u':', i + 1) >= 0)
            out += u' ' + t.mid(i + 1, t.indexOf(u':', i + 1) - i - 1).toString();
        // A letter mark shows the character after it, if there is one.
        if (t[i] == code::kLetterMark)
            after(i);
    }
    return out;
}

QString mixedLineAsRead(QStringView a)
{
    // With no colon, colon is −1, so the name is empty and reading starts at index 0.
    const qsizetype colon = a.indexOf(u':');
    QString out = a.first(colon + 1).toString();
    qsizetype start = colon + 1;
    for (qsizetype k = colon + 1; k < a.size(); ++k) {
        // Each colon not followed by "&H" closes the item begun at start.
        if (a[k] == u':' && a.mid(k + 1, 2) != u"&H") {
            // After a letter mark, start can lie beyond k, so the length is clamped to zero and
            // the empty item reads as nothing. For "\x03::", start lands past the typed colon, and
            // both colons close empty items.
            if (const auto v = code::itemValue(a.mid(start, std::max<qsizetype>(0, k - start))))
                out.append(QChar(*v));
            start = k + 1;
        }
        if (a.mid(k, 3) == u":&H") {
            if (const auto v = code::itemValue(a.mid(k + 1, 5)))
                out.append(QChar(*v));
        }
        if (a[k] == code::kWordMark && a.indexOf(u':', k + 1) >= 0)
            out += u' ' + a.mid(k + 1, a.indexOf(u':', k + 1) - k - 1).toString();
        if (a[k] == code::kLetterMark) {
            if (k + 1 < a.size())
                out.append(a[k + 1]);
            // Moving start past the letter keeps it from being read as part of a number when its
            // closing colon arrives.
            start = k + 2;
        }
    }
    return out + "\r\n";
}

} // namespace

TEST(CodeStringDecoders, ComposedTextDecodesAsTheRulesRead)
{
    // Words and typed letters drawn from what a keyboard gives, colons,
    // digits and "&H" included, so items run into each other.
    const QString keys = QStringLiteral("ab:&H&h-0123456789 x.");
    // A fixed seed makes every failure repeat with the same text, which the assertion prints.
    std::mt19937 rng(31);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 20000; ++round) {
        CodeBuffer b;
        for (int items = pick(10); items > 0; --items) {
            switch (pick(4)) {
            // Half the characters come from a range starting at 0x4E00 and half from all 16-bit
            // units, so code items of both signs occur.
            case 0: b.appendCharacter(char16_t(pick(2) ? 0x4E00 + pick(0x5200) : pick(0x10000))); break;
            case 1: b.appendPinyinKey(keys[pick(keys.size())]); break;
            case 2: b.appendPinyinKey(QChar(u'1' + pick(4))); break;
            default: {
                QString word;
                for (int n = pick(6); n > 0; --n)
                    word += keys[pick(keys.size())];
                // Words have up to five keys, with or without their leading blank.
                b.appendWord(word, pick(2));
            }
            }
        }
        const QString text = b.text();
        // ASSERT stops at the first mismatch, so a single failing text is reported.
        ASSERT_EQ(tecken(text), teckenAsRead(text)) << text.toStdString();
        ASSERT_EQ(AppendMixedLine("Li :" + text), mixedLineAsRead(QString("Li :") + text)) << text.toStdString();
    }
}

// A decoded or received line as a pane shows it: a break decoded from its
// codes or sent in its text is a mark, the line's own end stays, and a name
// or text that holds right-to-left letters is set apart.
TEST(PaneLines, OneLineEachWithItsNameFirst)
{
    // These are the code items for "T", ":" and "x", which decode to "T:x" after the break.
    const QString teacher = code::codeItem(u'T') + code::codeItem(u':') + code::codeItem(u'x');
    const QString hebrew = s(u"\u05D9\u05DC\u05D3\u05D4");
    const QString lri = s(u"\u2066"), fsi = s(u"\u2068"), pdi = s(u"\u2069");
    struct Case {
        const char* name;
        QString line;
        QString shown;
    };
    // A decoded line feed or carriage return, and the sent U+2028, U+2029, U+FDD0 and U+FDD1, each
    // show as ¶. The raw kA in the second case is not a number and shows nothing. A line keeps its
    // own end, a bare "\r" included, and a line without one gets "\r\n". A name holding
    // right-to-left letters is wrapped in LRI…PDI, and its text in FSI…PDI.
    const Case cases[] = {
        {"a plain line", "Li :hello\r\n", "Li :hello\r\n"},
        {"a line feed decoded", AppendChineseLine(QString("Li :") + kA + ":10:" + teacher), s(u"Li :\u00B6T:x\r\n")},
        {"a carriage return decoded", AppendMixedLine(QString("Li :13:") + teacher), s(u"Li :\u00B6T:x\r\n")},
        {"a tone item of a line feed",
         AppendPinyinLine(s(u"Li :\x03"
                            u"a:&H00A:\x03"
                            u"T:")),
         s(u"Li :a\u00B6T\r\n")},
        {"separators sent", s(u"Li :a\u2028b\u2029c\uFDD0d\uFDD1e\r\n"), s(u"Li :a\u00B6b\u00B6c\u00B6d\u00B6e\r\n")},
        {"the teacher's own Chinese line", s(u"Teacher:\u4F60\r"), s(u"Teacher:\u4F60\r")},
        {"no end of its own", "Li :hi", "Li :hi\r\n"},
        {"no colon", s(u"no\u2029colon\r\n"), s(u"no\u00B6colon\r\n")},
        {"right-to-left letters", "Mei " + hebrew + " :" + hebrew + "\r\n",
         lri + "Mei " + hebrew + pdi + " :" + fsi + hebrew + pdi + "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paneLine(c.line), c.shown) << c.name;

    // The four-part form joins name, separator and text, then ends with the given end alone, here
    // "\r".
    EXPECT_EQ(paneLine(u"Li", u" - ", s(u"a\u2029b"), u"\r"), s(u"Li - a\u00B6b\r"));
    // Only the name is isolated; the fixed phrase follows it, and the line end is added.
    EXPECT_EQ(joinLine(hebrew + " Li", u" Has joined Brushtalk"),
              lri + hebrew + " Li" + pdi + " Has joined Brushtalk\r\n");
    EXPECT_EQ(renameLine(hebrew + " Is now known as Bo..."), lri + hebrew + pdi + " Is now known as Bo...\r\n");
    EXPECT_EQ(renameLine(u"Teacher2"), "Teacher2...\r\n"); // the teacher's own: her new name alone
}
