// Text from outside is shown as the characters it holds: in the label every
// window makes, in a tool tip through the one helper, and in a window title;
// on one line where it must keep to one, and a name in the order written.
#include "support/CostlyLines.h"
#include "support/QStringPrinter.h"
#include "support/ShownText.h"
#include "support/WrittenOrder.h"

#include "platform/OutsideText.h"
#include "platform/ui/PlainLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using testsupport::shownAsTip;
using testsupport::shownBy;

namespace {

const QString kPicture = testsupport::typedByOthers().first();

// Names and words as others typed them, and line breaks in them.
const QStringList kTyped =
    testsupport::typedByOthers()
    + QStringList{QStringLiteral("<b>first</b>\nsecond\n"), QStringLiteral("\n<b>after a break</b>"),
                  QStringLiteral("line\nbreaks\n\nkept")};

} // namespace

TEST(PlainTip, ShowsEveryTextAsTyped)
{
    for (const QString& typed : kTyped) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(shownAsTip(platform::plainTip(typed)), typed);
    }
}

TEST(PlainTip, LeavesATextQtShowsPlainlyAsItIs)
{
    // Ordinary names keep the plain tool tip's look (one line, no wrapping).
    for (const char* plain : {"Li Wei", "Tom & Jerry", "a < b", "a\n<b>x</b>"})
        EXPECT_EQ(platform::plainTip(QString::fromUtf8(plain)), QString::fromUtf8(plain));
}

TEST(PlainTip, WritesEveryLineBreakAsOneAndCutsWhatNoTipCouldShow)
{
    struct Row {
        QString typed;
        QString shown;
    };
    const QString longName = QStringLiteral("<b>") + QString(400, QChar(0x540D));
    const QString pairAtTheCut = QString(299, u'a') + QStringLiteral("\U0001F600<b>");
    const Row rows[] = {
        {QStringLiteral("<b>a</b>\r\nb\rc"), QStringLiteral("<b>a</b>\nb\nc")},
        {longName, longName.left(platform::kShownOutsideChars) + QChar(0x2026)},
        {pairAtTheCut, QString(299, u'a') + QChar(0x2026)}, // half a character is never shown
        {QString(), QString()},                             // no tip at all
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.left(40).toStdString());
        EXPECT_EQ(shownAsTip(platform::plainTip(row.typed)), row.shown);
    }
    EXPECT_TRUE(platform::plainTip(QString()).isEmpty());
}

// The label's format cannot be set otherwise, through the label itself.
template <typename Label>
concept FormatSettable = requires(Label& label)
{
    label.setTextFormat(Qt::RichText);
};
static_assert(!FormatSettable<platform::PlainLabel>);
static_assert(FormatSettable<QLabel>);

TEST(PlainLabel, ShowsEveryTextAsTypedAndNoPictureGrowsIt)
{
    platform::PlainLabel made;
    platform::PlainLabel captioned(kPicture);
    EXPECT_EQ(made.textFormat(), Qt::PlainText);
    EXPECT_EQ(shownBy(captioned), kPicture);
    const int line = made.fontMetrics().lineSpacing();
    for (const QString& typed : kTyped) {
        SCOPED_TRACE(typed.toStdString());
        made.setText(typed);
        EXPECT_EQ(made.textFormat(), Qt::PlainText);
        EXPECT_EQ(shownBy(made), typed);
        // As high as its lines of text, whatever a picture in it says.
        EXPECT_LE(made.sizeHint().height(), line * (typed.count(u'\n') + 1) + line / 2);
    }
}

TEST(PlainTitle, ShowsTheModifiedMarkAsTyped)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("[*]"));
    window.setWindowModified(true);
    window.winId(); // made, so it has a window handle
    for (const char* typed : {"a[*]b", "[*][*] x [*]", "[*]", "Li Wei", "<b>Bo</b> & [*"}) {
        SCOPED_TRACE(typed);
        window.setWindowTitle(platform::plainTitle(QString::fromUtf8(typed)));
        EXPECT_EQ(window.windowHandle()->title(), QString::fromUtf8(typed));
    }
}

// ---- text on one line, names in the order written

namespace {

// The characters that break a line or start a block somewhere Qt lays text out.
const QStringList kBreaks{QStringLiteral("\n"),      QStringLiteral("\r"),      QStringLiteral("\r\n"),
                          QStringLiteral("\v"),      QStringLiteral("\f"),      QStringLiteral(u"\u0085"),
                          QStringLiteral(u"\u2028"), QStringLiteral(u"\u2029"), QStringLiteral(u"\uFDD0"),
                          QStringLiteral(u"\uFDD1")};

// The blocks and lines a text box draws the text as, on a line as wide as it needs.
std::pair<int, int> blocksAndLines(const QString& text)
{
    QTextDocument document;
    document.setTextWidth(1e6);
    document.setPlainText(text);
    int lines = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        document.documentLayout()->blockBoundingRect(b);
        lines += b.layout()->lineCount();
    }
    return {document.blockCount(), lines};
}

const QString kHebrew = QStringLiteral(u"\u05D9\u05DC\u05D3\u05D4");
const QString kShalom = QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD");
const QString kArabic = QStringLiteral(u"\u0645\u0631\u064A\u0645");

} // namespace

TEST(OnOneLine, EachBreakIsOneMark)
{
    for (const QString& b : kBreaks) {
        SCOPED_TRACE(QString::number(b.back().unicode(), 16).toStdString());
        EXPECT_EQ(platform::onOneLine(QStringLiteral("a") + b + QStringLiteral("b")),
                  QStringLiteral("a") + platform::kBreakMark + QStringLiteral("b"));
        // The program's own lines end where they did; nothing else ends one.
        const QString own = platform::withLineEndsOnly(QStringLiteral("a") + b + QStringLiteral("b"));
        EXPECT_EQ(own, b.contains(u'\r') || b.contains(u'\n') ? QStringLiteral("a\nb")
                                                              : QStringLiteral("a") + platform::kBreakMark + "b");
    }
    EXPECT_EQ(platform::onOneLine(u"\r\n\r\r\n\n"), QString(4, platform::kBreakMark));
    EXPECT_EQ(platform::onOneLine(u"Li Wei \u4F60\t!"), QStringLiteral(u"Li Wei \u4F60\t!"));
}

// Whatever character of the Basic Multilingual Plane stands in a text, on
// one line it draws as one block of one line.
TEST(OnOneLine, NoCharacterBreaksTheLine)
{
    QString every;
    for (char32_t c = 1; c <= 0xFFFF; ++c)
        if (!QChar::isSurrogate(c))
            every += QChar(char16_t(c));
    EXPECT_GT(blocksAndLines(every).first, 1) << "the text itself breaks";
    EXPECT_EQ(blocksAndLines(platform::onOneLine(every)), std::pair(1, 1));
}

// A name shown alone reads left to right in the order written; a name of
// left-to-right letters is given back as it is.
TEST(ShownName, ReadsInTheOrderWrittenWhateverLettersBeginOrEndIt)
{
    const QFont font;
    for (const QString& plain :
         {QStringLiteral("Li Wei"), QStringLiteral(u"\u674E\u4F1F"), QStringLiteral("Tom & Jerry")})
        EXPECT_EQ(platform::shownName(plain), plain);
    const QString names[] = {
        kHebrew + QStringLiteral(" Li Wei"),        QStringLiteral("Mei ") + kHebrew, kArabic + QStringLiteral(" Bo"),
        kHebrew + QStringLiteral(u" \u2069Li Wei"), // a stray end of an isolate
        QStringLiteral(u"\u202EBo ") + kHebrew,     // a right-to-left override
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QString why;
        EXPECT_TRUE(testsupport::wordsInWrittenOrder(platform::shownName(name), font, &why)) << why.toStdString();
    }
}

// A name, its ":" and what was said, laid out left to right as a pane lays
// out its lines: every glyph of the name before the ":", every glyph of what
// was said after it, whatever letters meet there.
TEST(ShownName, ThePartsOfALineStayInTheirOrder)
{
    struct Row {
        QString name;
        QString said;
    };
    const Row rows[] = {
        {QStringLiteral("Mei ") + kHebrew, kShalom + QStringLiteral(" everyone")},
        {kHebrew + QStringLiteral(" 12"), QStringLiteral("34 ") + kShalom},
        {kArabic, kArabic + QStringLiteral(u"\u2069 ") + kShalom}, // a stray end of an isolate
        {QStringLiteral("Li Wei"), QStringLiteral(u"\u202E") + kShalom + QStringLiteral(" ok")},
        {kHebrew + QStringLiteral(u"\u2067"), kShalom}, // an isolate the name never closes
    };
    for (const Row& row : rows) {
        const QString name = platform::shownName(row.name);
        const QString line = name + QStringLiteral(" :") + platform::shownSaid(row.said);
        SCOPED_TRACE(line.toStdString());
        QTextLayout layout(line, QFont());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const int colon = int(name.size()) + 1;
        QString why;
        EXPECT_TRUE(testsupport::partsInWrittenOrder(
            layout, line, {{0, int(name.size())}, {colon, colon + 1}, {colon + 1, int(line.size())}}, &why))
            << why.toStdString();
    }
}

// ---- what a pane lays out

namespace {

using testsupport::codePoints;

// The most code points one character holds, and the most characters that
// stand together with no break between them.
std::pair<int, int> longestCharacterAndStretch(const QString& text)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int longest = 0;
    int stretch = 0;
    int unbroken = 0;
    qsizetype from = 0;
    for (qsizetype to = characters.toNextBoundary(); to >= 0; to = characters.toNextBoundary()) {
        breaks.setPosition(from);
        unbroken = from > 0 && breaks.isAtBoundary() ? 1 : unbroken + 1;
        stretch = std::max(stretch, unbroken);
        longest = std::max(longest, int(text.mid(from, to - from).toUcs4().size()));
        from = to;
    }
    return {longest, stretch};
}

QString withoutBreakChances(QString text)
{
    return text.remove(platform::kBreakChance);
}

} // namespace

// Lines as people write them, in many scripts, are laid out as they are.
TEST(BoundedForLayout, LeavesHonestLinesAsTheyAre)
{
    const QString lines[] = {
        QStringLiteral("Li Wei :hello class, see you tomorrow\n"),
        QStringLiteral(u"\u674E\u4F1F :\u4F60\u597D\uFF0C\u6211\u4EEC\u4ECA\u5929\u5B66\u4E60\u4E2D\u6587\u3002"),
        QStringLiteral(u"\u2068\u05E9\u05DC\u05D5\u05DD \u05DC\u05DB\u05D5\u05DC\u05DD\u2069"),
        kArabic + QStringLiteral(u" \u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645"),
        QStringLiteral(u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E"),
        QStringLiteral(u"\u1EB9\u0300 \u1ECD\u0300 Yor\u00F9b\u00E1"),      // Yoruba, marks apart
        QStringLiteral(u"Vi\u1EC7t Nam, ti\u00EA\u0301ng vi\u00EA\u0323t"), // stacked marks
        QStringLiteral(u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E07\u0E48\u0E32\u0E22"),
        QStringLiteral(u"\uD55C\uAD6D\uC5B4 \u1100\u1161\u11A8"), // Hangul, and jamo of one syllable
        // A family with skin tones, a flag of tags, a kiss: joined emoji.
        codePoints({0x1F468, 0x1F3FB, 0x200D, 0x1F469, 0x1F3FB, 0x200D, 0x1F467, 0x1F3FB, 0x200D, 0x1F466, 0x1F3FB}),
        codePoints({0x1F3F4, 0xE0067, 0xE0062, 0xE0073, 0xE0063, 0xE0074, 0xE007F}),
        QStringLiteral("a") + codePoints({0x0301}, 30),               // as many marks as are shown
        QStringLiteral("Rindfleischetikettierungs\u00FCberwachungs"), // a long word of 40
        QString(2000, u' '),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(platform::boundedForLayout(line), line);
    }
}

// Each kind of line that would cost a pane more than its length: no
// character in it holds more than its base, 30 marks and a joiner or two,
// no stretch goes on unbroken; what is kept reads as written, and the marks
// not drawn are marked.
TEST(BoundedForLayout, BoundsWhatALineCostsAndMarksWhatIsNotDrawn)
{
    const QString a = QStringLiteral("a");
    const QString cut = QString(platform::kMarksCut);
    struct Row {
        const char* name;
        QString line;
        QString kept; // the line as shown, break chances left out
    };
    const Row rows[] = {
        {"AcuteMarks", a + codePoints({0x0301}, 5000) + "b", a + codePoints({0x0301}, 30) + cut + "b"},
        {"CyrillicMillionsSigns", a + codePoints({0x0489}, 5000), a + codePoints({0x0489}, 30) + cut},
        {"MarksOfEightClasses", a + codePoints({0x0301, 0x0316, 0x0334, 0x0345, 0x05B0, 0x093C, 0x094D, 0x0E38}, 600),
         (a + codePoints({0x0301, 0x0316, 0x0334, 0x0345, 0x05B0, 0x093C, 0x094D, 0x0E38}, 4)).left(31) + cut},
        {"SpacingMarks", codePoints({0x0915}) + codePoints({0x093E}, 5000),
         codePoints({0x0915}) + codePoints({0x093E}, 30) + cut},
        {"MarksAfterABlankAndAfterTheName",
         QStringLiteral("Kim :") + codePoints({0x0301}, 40) + " x" + codePoints({0x0301}, 31),
         QStringLiteral("Kim :") + codePoints({0x0301}, 30) + cut + " x" + codePoints({0x0301}, 30) + cut},
        {"OneLongWord", QStringLiteral("abcdefghij").repeated(1000), QStringLiteral("abcdefghij").repeated(1000)},
        {"HebrewAndLatinInTurn", codePoints({0x05D0, 'a'}, 3000), codePoints({0x05D0, 'a'}, 3000)},
        {"EmojiJoined", codePoints({0x1F468}) + codePoints({0x200D, 0x1F468}, 3000),
         codePoints({0x1F468}) + codePoints({0x200D, 0x1F468}, 3000)},
        {"JamoOfOneSyllable", codePoints({0x1100}, 5000), codePoints({0x1100}, 5000)},
        {"IsolatesOpened", codePoints({0x2067, 'a'}, 3000), codePoints({0x2067, 'a'}, 3000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString shown = platform::boundedForLayout(row.line);
        EXPECT_EQ(withoutBreakChances(shown), row.kept);
        const auto [longest, stretch] = longestCharacterAndStretch(shown);
        EXPECT_LE(longest, 1 + platform::kShownMarks + 2);
        EXPECT_LE(stretch, platform::kUnbrokenChars + 1);
    }
}

// A break chance goes only where the writer's line had none, never inside a
// character, and a long line of words takes none.
TEST(BoundedForLayout, BreaksALongWordOnlyBetweenCharacters)
{
    const QString word = QStringLiteral(u"e\u0301").repeated(100); // "é" of two code points
    const QString shown = platform::boundedForLayout(QStringLiteral("Kim :") + word + QStringLiteral(" ok"));
    EXPECT_EQ(shown.count(platform::kBreakChance), 2);
    for (qsizetype at = shown.indexOf(platform::kBreakChance); at >= 0;
         at = shown.indexOf(platform::kBreakChance, at + 1))
        EXPECT_EQ(shown.at(at + 1), u'e');
    const QString words = QStringLiteral("abcd ").repeated(2000);
    EXPECT_EQ(platform::boundedForLayout(words), words);
}
