// The main window going into the tray and coming back, and its resize.
#include "platform/ui/TwipsLayout.h"
#include "shell/MainWindowFixture.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"

#include <QFrame>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using shell::omvandling;
using Fixture = testsupport::MainWindowFixture;

TEST(TrayTest, MinimiseHidesIntoTheTrayAndTheIconBringsTheWindowBackAsItWas)
{
    Fixture f;
    omvandling& w = f.main();
    ASSERT_NE(f.tray, nullptr);
    EXPECT_EQ(f.tray->adds, 1);
    EXPECT_TRUE(f.tray->isShown());
    EXPECT_EQ(w.SSTab1->currentIndex(), 0); // the first layout returns to "Dictionary"

    w.SSTab1->setCurrentIndex(5);
    w.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);

    f.tray->clickRight();
    EXPECT_FALSE(w.isVisible());
    f.tray->clickLeft();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.SSTab1->currentIndex(), 5);
    EXPECT_EQ(w.LastState, 0);
    f.tray->clickLeft(); // a double click's second release changes nothing
    EXPECT_TRUE(w.isVisible());

    w.close();
    EXPECT_EQ(f.tray->removes, 1);
}

TEST(TrayTest, WithoutATrayTheWindowMinimisesAndComesBackOnTheTranslatorTab)
{
    Fixture f(false);
    omvandling& w = f.main();
    EXPECT_FALSE(f.tray->isShown());
    w.setWindowState(Qt::WindowMinimized);
    QTest::qWait(20);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    w.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);
    EXPECT_EQ(w.LastState, 0);
}

TEST(TrayTest, TheResizeLaysOutTheTileAreaAndShowsTheBarOnlyWhenThePageOutgrowsIt)
{
    Fixture f;
    omvandling& w = f.main();
    EXPECT_FALSE(w.translatorTab->VBar->isVisibleTo(&w));
    const int areaHeight = w.translatorTab->OuterPict->height();
    const int areaWidth = w.translatorTab->OuterPict->width();
    w.translatorTab->innerpict->resize(w.translatorTab->innerpict->width(), areaHeight * 3);
    w.Form_Resize();
    EXPECT_TRUE(w.translatorTab->VBar->isVisibleTo(&w));
    EXPECT_EQ(w.translatorTab->OuterPict->width(), areaWidth - w.translatorTab->VBar->width());
    // The bar stands at the area's width from the window's left edge, over the area's last 50 twips.
    EXPECT_NEAR(w.translatorTab->VBar->x() + platform::twipsToPixels(&w, 50),
                w.translatorTab->OuterPict->x() + w.translatorTab->OuterPict->width(), 1);
    // The bar's value is the picture's top, from 0 down to minus its overhang.
    EXPECT_EQ(w.translatorTab->VBar->maximum(), 0);
    EXPECT_LT(w.translatorTab->VBar->minimum(), 0);
    w.translatorTab->VBar->setValue(w.translatorTab->VBar->minimum());
    EXPECT_LT(w.translatorTab->innerpict->y(), -areaHeight);
    EXPECT_EQ(w.SSTab1->currentIndex(), 2); // after the first layout the tab stays
}
