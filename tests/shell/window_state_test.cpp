// The main window going into the tray and coming back, and its resize.
#include "platform/ui/TwipsLayout.h"
#include "shell/MainWindowFixture.h"
#include "support/Controls.h"
#include "translator/ui/TilePageView.h"

#include <QFrame>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using shell::omvandling;
using testsupport::control;
using Fixture = testsupport::MainWindowFixture;

TEST(TrayTest, MinimiseHidesIntoTheTrayAndTheIconBringsTheWindowBackAsItWas)
{
    Fixture f;
    omvandling& w = f.main();
    auto* tabs = control<QTabWidget>(w, "SSTab1");
    ASSERT_NE(f.tray, nullptr);
    EXPECT_EQ(f.tray->adds, 1);
    EXPECT_TRUE(f.tray->isShown());
    EXPECT_EQ(tabs->currentIndex(), 0); // the first layout returns to "Dictionary"

    tabs->setCurrentIndex(5);
    w.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);

    f.tray->clickRight();
    EXPECT_FALSE(w.isVisible());
    f.tray->clickLeft();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(tabs->currentIndex(), 5);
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
    auto* tabs = control<QTabWidget>(w, "SSTab1");
    EXPECT_FALSE(f.tray->isShown());
    w.setWindowState(Qt::WindowMinimized);
    // With a tray the window would hide in a call it queues; one queued after it has run once that one has.
    bool queuedAfter = false;
    QTimer::singleShot(0, &w, [&queuedAfter] { queuedAfter = true; });
    ASSERT_TRUE(QTest::qWaitFor([&queuedAfter] { return queuedAfter; }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    w.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(w.LastState, 0);
}

TEST(TrayTest, TheResizeLaysOutTheTileAreaAndShowsTheBarOnlyWhenThePageOutgrowsIt)
{
    Fixture f;
    omvandling& w = f.main();
    auto* tabs = control<QTabWidget>(w, "SSTab1");
    auto* area = control<QFrame>(w, "OuterPict");
    auto* page = control<translator::TilePageView>(w, "innerpict");
    auto* bar = control<QScrollBar>(w, "VBar");
    EXPECT_FALSE(bar->isVisibleTo(&w));
    const int areaHeight = area->height();
    const int areaWidth = area->width();
    page->resize(page->width(), areaHeight * 3);
    w.Form_Resize();
    EXPECT_TRUE(bar->isVisibleTo(&w));
    EXPECT_EQ(area->width(), areaWidth - bar->width());
    // The bar stands at the area's width from the window's left edge, over the area's last 50 twips.
    EXPECT_NEAR(bar->x() + platform::twipsToPixels(&w, 50), area->x() + area->width(), 1);
    // The bar's value is the picture's top, from 0 down to minus its overhang.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_LT(bar->minimum(), 0);
    bar->setValue(bar->minimum());
    EXPECT_LT(page->y(), -areaHeight);
    EXPECT_EQ(tabs->currentIndex(), 2); // after the first layout the tab stays
}
