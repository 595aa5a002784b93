// The "Help" tab: its topic tree and the files its topics show.
#include "shell/MainWindowFixture.h"
#include "shell/ui/HelpTab.h"
#include "support/Controls.h"

#include <QFile>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using shell::omvandling;
using Fixture = testsupport::MainWindowFixture;
using testsupport::helpText;
using testsupport::node;

// The tab opens on the welcome text. Its tree has one root with eight children, and the Dictionary
// node starts expanded.
TEST(HelpTest, TopicsShowTheirFilesGroupsChangeNothingAndAMissingFileSaysSo)
{
    Fixture f;
    omvandling& w = f.main();
    auto* help = testsupport::control<shell::HelpTab>(w, "helpTab");
    const QTextEdit* view = testsupport::control<QTextEdit>(help, "Rhelp");
    EXPECT_TRUE(helpText(view).contains("Welcome to Velmora"));
    QTreeWidget* tree = testsupport::control<QTreeWidget>(help, "HelpTree");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 8);
    EXPECT_TRUE(node(tree, "Dictionary")->isExpanded());
    // A node's UserRole data can differ from its shown text.
    EXPECT_EQ(node(tree, "How to use Chinese editor")->data(0, Qt::UserRole).toString(), "How to use editor");

    help->nodeClick(node(tree, "English search"));
    EXPECT_TRUE(helpText(view).startsWith("English search"));
    // Clicking the group nodes Dictionary and Help leaves the shown text unchanged.
    help->nodeClick(node(tree, "Dictionary"));
    help->nodeClick(node(tree, "Help"));
    EXPECT_TRUE(helpText(view).startsWith("English search"));

    // When a topic's file has been deleted, the view shows a message that names the file instead.
    QFile::remove(f.dir.filePath("settings.rtf"));
    help->nodeClick(node(tree, "Choose settings"));
    EXPECT_EQ(helpText(view), "The help file \"settings.rtf\" is missing.");
}
