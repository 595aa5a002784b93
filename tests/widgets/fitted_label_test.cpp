// The one-line label that never widens its window shows a name as typed, cut
// or whole, and its tool tip shows the whole text as typed too.
#include "support/QStringPrinter.h"
#include "support/ShownText.h"

#include "widgets/FittedLabel.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using testsupport::shownAsTip;
using testsupport::shownBy;

namespace {

// The fixed text around each name. The tests pass the three parts separately and check that a cut
// text still starts with kBefore.
const QString kBefore = QStringLiteral("Sending to user: ");
const QString kAfter = QStringLiteral(" (has left: lines reach no one)");

const QStringList kNames = testsupport::typedByOthers();

// window is declared before label, so it already exists when label's initializer makes it the
// parent; the window then owns and deletes the label.
struct Placed {
    QWidget window;
    widgets::FittedLabel* label = new widgets::FittedLabel(&window);

    // The window is shown and exposed before any test runs, so the label has its real fixed width
    // when it decides whether to cut.
    explicit Placed(int width)
    {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(label);
        window.setFixedWidth(width);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST(FittedLabel, ShowsANameCutAsTypedAndWholeAsTypedInItsTip)
{
    // At 220 pixels, every name must be cut. The assertion stops the test if one is not, because
    // the tip checks mean nothing for an uncut text.
    Placed narrow(220);
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        narrow.label->setFullText(kBefore, name, kAfter);
        ASSERT_FALSE(narrow.label->toolTip().isEmpty()) << "the text was not cut";
        EXPECT_EQ(narrow.label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(shownBy(*narrow.label).startsWith(kBefore));
        EXPECT_EQ(shownAsTip(narrow.label->toolTip()), kBefore + name + kAfter);
    }
}

TEST(FittedLabel, ShowsAWholeNameAsTypedWithNoTip)
{
    // At 1600 pixels, nothing is cut, so no tip is set and the label stays under two line spacings
    // tall.
    Placed wide(1600);
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        wide.label->setFullText(kBefore, name, kAfter);
        EXPECT_TRUE(wide.label->toolTip().isEmpty());
        EXPECT_EQ(shownBy(*wide.label), kBefore + name + kAfter);
        EXPECT_LT(wide.label->sizeHint().height(), 2 * wide.label->fontMetrics().lineSpacing());
    }
}
