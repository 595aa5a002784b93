// Text from outside is shown as the characters it holds: in the label every
// window makes, in a tool tip through the one helper, and in a window title.
#include "support/QStringPrinter.h"
#include "support/ShownText.h"

#include "platform/OutsideText.h"
#include "platform/ui/PlainLabel.h"

#include <QFontMetrics>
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
