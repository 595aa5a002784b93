// The separate help window, as the other windows show it.
#include "shell/MainWindowFixture.h"
#include "shell/ui/FrmHelp.h"
#include "support/Controls.h"
#include "windows/HelpWindow.h"

#include <QAction>
#include <QTextEdit>
#include <gtest/gtest.h>

using Fixture = testsupport::MainWindowFixture;
using testsupport::control;
using testsupport::helpText;

TEST(HelpTest, TheHelpWindowShowsTheFileItIsGivenAndReturnCloses)
{
    Fixture f;
    // ShowHelpWindow loads the named file into the window's r1 view and shows the window.
    windows::ShowHelpWindow(f.context, "\\server.rtf");
    auto* help = dynamic_cast<shell::FrmHelp*>(f.windows.find<windows::HelpWindow>());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(helpText(control<QTextEdit>(help, "r1")).startsWith("Chat server and chat client"));
    // A second call reuses the same window and replaces its text.
    windows::ShowHelpWindow(f.context, "\\strokes.rtf");
    EXPECT_EQ(f.windows.find<windows::HelpWindow>(), help);
    EXPECT_TRUE(helpText(control<QTextEdit>(help, "r1")).startsWith("Creating stroke order animations"));
    QAction* ret = help->findChild<QAction*>("Exit");
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->text(), "Return");
    // Triggering the Exit action, labelled Return, unloads the window rather than only hiding it.
    ret->trigger();
    EXPECT_FALSE(f.windows.isLoaded<windows::HelpWindow>());
}
