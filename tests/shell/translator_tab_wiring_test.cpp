// The "Translator" tab inside the main window: it reads with the window's
// voice and dictionaries, its tiles follow the "Settings" tab's colours and
// Chinese font, "Save" speaks through the window's message box, and a page
// taller than the frame gets the window's scroll bar.
#include "platform/OleColor.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"
#include "widgets/ColorSwatch.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::control;

TEST(TranslatorTabWiringTest, TheTabReadsWithTheWindowsPartsAndFollowsTheSettings)
{
    testsupport::ProgramFixture f;
    f.copyFromProgramFolder({"kinesiskBIG5kod.mdb", "Zozazad.era", "vivovarivedovi.mdb"});
    shell::omvandling& w = f.windows.get<shell::omvandling>();
    w.show();
    auto* tab = control<translator::TranslatorTab>(w, "translatorTab");
    ASSERT_NE(tab->translator(), nullptr);
    auto* page = control<translator::TilePageView>(tab, "innerpict");
    auto button = [tab](const char* name) { return control<QPushButton>(tab, name); };

    control<widgets::ColorSwatch>(w, "Shape1")->setFillColor(platform::OleColor::fromQColor(QColor(0, 0, 128)));
    control<widgets::ColorSwatch>(w, "Shape2")->setFillColor(platform::OleColor::fromQColor(QColor(255, 255, 0)));
    EXPECT_EQ(page->backColor(), QColor(0, 0, 128));
    EXPECT_EQ(page->foreColor(), QColor(255, 255, 0));
    control<QLineEdit>(w, "TxtChineseFontName")->setText(QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(page->font().family(), "WenQuanYi Micro Hei");

    button("Command23")->click();
    ASSERT_FALSE(f.dialogs.boxes.isEmpty());
    EXPECT_EQ(f.dialogs.boxes.last().text, "No characters selected, nothing saved");

    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("我们学习中文，每天读一点。");
    QGuiApplication::clipboard()->setText(text);
    control<QTabWidget>(w, "SSTab1")->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        button("CmdBuild")->click();
        return tab->translator()->page().size() == text.size();
    }));
    button("CmdStartManual")->click();
    EXPECT_EQ(control<QLineEdit>(tab, "Txtpinyin")->text().isEmpty(), false);
    w.Form_Resize();
    auto* bar = control<QScrollBar>(tab, "VBar");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LT(bar->minimum(), 0);

    button("BtnSpeakStop")->click();
    tab->translator()->clickTile(0);
    button("Command23")->click();
    EXPECT_EQ(f.dialogs.boxes.last().text, "Charater/s saved");

    w.grab().save(QDir(testsupport::ProgramFixture::screenshotFolder()).filePath("main-translator-tab.png"));
}
