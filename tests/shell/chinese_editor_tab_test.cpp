/*
 * Types into the Chinese editor tab's three boxes with key clicks and checks the shared document
 * after each. Letters in the Chinese box list numbered candidates, and a digit writes the chosen
 * one and clears both box and list; a comma writes a full-width comma; the pinyin box shows a tone
 * number as its mark; Return moves the pinyin or English text into the document, spaced from what
 * is already there.
 */
#include "input/CharacterIndex.h"
#include "shell/ui/ChineseEditorTab.h"
#include "support/Controls.h"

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
    auto* chinese = testsupport::control<QLineEdit>(tab, "Txtenter");
    auto* pinyin = testsupport::control<QLineEdit>(tab, "TextBox9");
    auto* english = testsupport::control<QLineEdit>(tab, "Text1");
    const auto* document = testsupport::control<QPlainTextEdit>(tab, "TextBox3");
    const auto* candidates = testsupport::control<QLabel>(tab, "KinaLabel");

    QTest::keyClicks(chinese, "de");
    EXPECT_EQ(chinese->text(), "de");
    EXPECT_TRUE(candidates->text().startsWith(QString::fromUtf8("  1 的 2 地 ")));
    QTest::keyClick(chinese, Qt::Key_2);
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("地"));
    EXPECT_EQ(chinese->text(), "");
    EXPECT_EQ(candidates->text(), "");
    QTest::keyClick(chinese, Qt::Key_Comma);
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("地，"));
    EXPECT_EQ(chinese->text(), "");

    QTest::keyClicks(pinyin, "ma3");
    EXPECT_EQ(pinyin->text(), QString::fromUtf8("mă"));
    QTest::keyClick(pinyin, Qt::Key_Return);
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("地， mă"));
    EXPECT_EQ(pinyin->text(), "");

    QTest::keyClicks(english, "horse");
    QTest::keyClick(english, Qt::Key_Return);
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("地， mă horse"));
    // The English box is empty after Return, so Backspace takes the document's last character.
    QTest::keyClick(english, Qt::Key_Backspace);
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("地， mă hors"));

    int hidden = 0;
    tab.setHideWindow([&] { ++hidden; });
    // The first Ctrl+Space loads the traditional tables; only the second calls the hide callback.
    QTest::keyClick(chinese, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(index.TraditionalLoaded());
    QTest::keyClick(chinese, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(hidden, 1);
}
