// Text from outside is shown as the characters it holds: in the label every
// window makes, in a tool tip through the one helper, and in a window title;
// on one line where it must keep to one, and a name in the order written.
#include "support/QStringPrinter.h"
#include "support/ShownText.h"
#include "support/WrittenOrder.h"

#include "platform/OutsideText.h"
#include "platform/ui/PlainLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextBlock>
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
