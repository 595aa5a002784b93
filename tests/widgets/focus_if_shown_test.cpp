// A box takes the focus only where the user can see it.
#include "shell/MainWindowFixture.h"
#include "support/Controls.h"
#include "widgets/FocusIfShown.h"

#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using shell::omvandling;
using testsupport::control;
using Fixture = testsupport::MainWindowFixture;

TEST(FocusTest, ABoxTakesTheFocusOnlyWhenItsTabAndWindowAreShown)
{
    Fixture f;
    omvandling& w = f.main();
    QLineEdit* host = control<QLineEdit>(w, "Text2");
    auto* tabs = control<QTabWidget>(w, "SSTab1");
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(widgets::focusIfShown(host)); // its tab is not shown
    EXPECT_NE(w.focusWidget(), host);
    tabs->setCurrentIndex(5);
    EXPECT_TRUE(widgets::focusIfShown(host));
    EXPECT_EQ(w.focusWidget(), host);
    w.hide(); // in the tray
    EXPECT_FALSE(widgets::focusIfShown(control<QLineEdit>(w, "TxtChineseSize")));
    EXPECT_FALSE(widgets::focusIfShown(nullptr));
}
