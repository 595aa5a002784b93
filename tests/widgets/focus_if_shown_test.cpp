// A box takes the focus only where the user can see it.
#include "shell/MainWindowFixture.h"
#include "shell/ui/SettingsTab.h"
#include "widgets/FocusIfShown.h"

#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using shell::omvandling;
using Fixture = testsupport::MainWindowFixture;

TEST(FocusTest, ABoxTakesTheFocusOnlyWhenItsTabAndWindowAreShown)
{
    Fixture f;
    omvandling& w = f.main();
    QLineEdit* host = w.settingsTab->Text2;
    w.SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(widgets::focusIfShown(host)); // its tab is not shown
    EXPECT_NE(w.focusWidget(), host);
    w.SSTab1->setCurrentIndex(5);
    EXPECT_TRUE(widgets::focusIfShown(host));
    EXPECT_EQ(w.focusWidget(), host);
    w.hide(); // in the tray
    EXPECT_FALSE(widgets::focusIfShown(w.settingsTab->TxtChineseSize));
    EXPECT_FALSE(widgets::focusIfShown(nullptr));
}
