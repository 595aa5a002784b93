#include "input/CharacterIndex.h"
#include "shell/ui/ChineseEditorTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(ChineseEditorTabTest, TheThreeBoxesWriteIntoTheDocument)
{
    input::CharacterIndex index;
    index.LoadSimplifiedTables();
    shell::ChineseEditorTab tab(index);
    tab.show();

    QTest::keyClicks(tab.Txtenter, "de");
    EXPECT_EQ(tab.Txtenter->text(), "de");
    EXPECT_TRUE(tab.KinaLabel->text().startsWith(QString::fromUtf8("  1 的 2 地 ")));
    QTest::keyClick(tab.Txtenter, Qt::Key_2);
    EXPECT_EQ(tab.TextBox3->toPlainText(), QString::fromUtf8("地"));
    EXPECT_EQ(tab.Txtenter->text(), "");
    EXPECT_EQ(tab.KinaLabel->text(), "");
    QTest::keyClick(tab.Txtenter, Qt::Key_Comma);
    EXPECT_EQ(tab.TextBox3->toPlainText(), QString::fromUtf8("地，"));
    EXPECT_EQ(tab.Txtenter->text(), "");

    QTest::keyClicks(tab.TextBox9, "ma3");
    EXPECT_EQ(tab.TextBox9->text(), QString::fromUtf8("mă"));
    QTest::keyClick(tab.TextBox9, Qt::Key_Return);
    EXPECT_EQ(tab.TextBox3->toPlainText(), QString::fromUtf8("地， mă"));
    EXPECT_EQ(tab.TextBox9->text(), "");

    QTest::keyClicks(tab.Text1, "horse");
    QTest::keyClick(tab.Text1, Qt::Key_Return);
    EXPECT_EQ(tab.TextBox3->toPlainText(), QString::fromUtf8("地， mă horse"));
    QTest::keyClick(tab.Text1, Qt::Key_Backspace);
    EXPECT_EQ(tab.TextBox3->toPlainText(), QString::fromUtf8("地， mă hors"));

    int hidden = 0;
    tab.setHideWindow([&] { ++hidden; });
    QTest::keyClick(tab.Txtenter, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(index.TraditionalLoaded());
    QTest::keyClick(tab.Txtenter, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(hidden, 1);
}
