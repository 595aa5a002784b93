// The borderless web window: local pages, addresses for the desktop, dragging.
#include "shell/MainWindowFixture.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/SettingsTab.h"
#include "support/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using shell::omvandling;
using testsupport::control;
using Fixture = testsupport::MainWindowFixture;

// Command24 opens FrmWeb on the fixture's start.html. Link clicks reach the desktop through
// f.opened only for web and mail addresses.
TEST(WebWindowTest, ShowsTheLocalPageAndSendsOnlyWebAndMailAddressesToTheDesktop)
{
    Fixture f;
    omvandling& w = f.main();
    QTest::mouseClick(control<QPushButton>(w, "Command24"), Qt::LeftButton);
    // FrmWebUrl() is assignable (the drag test sets it), so the click leaves the shared address
    // pointing at start.html in the fixture folder.
    EXPECT_EQ(shell::FrmWebUrl(), f.dir.path() + "/start.html");
    shell::FrmWeb* web = f.windows.find<shell::FrmWeb>();
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->isVisible());
    QTextBrowser* browser = control<QTextBrowser>(web, "brwWebBrowser");
    EXPECT_TRUE(browser->toPlainText().contains("Where Chinese characters come from"));
    EXPECT_EQ(control<QLabel>(web, "lblCaption")->text(), "Info");

    // The other button while it is open leaves the first page on screen.
    QTest::mouseClick(control<QPushButton>(w, "Command32"), Qt::LeftButton);
    EXPECT_TRUE(browser->toPlainText().contains("Where Chinese characters come from"));
    // While the window is open, Command32 neither replaces the page nor sends anything to the
    // desktop.
    EXPECT_TRUE(f.opened.isEmpty());

    emit browser->anchorClicked(QUrl("https://example.org/page"));
    emit browser->anchorClicked(QUrl("mailto:someone@example.org"));
    emit browser->anchorClicked(QUrl("ftp://example.org/file"));
    emit browser->anchorClicked(QUrl("javascript:alert(1)"));
    // Only the https and mailto links are recorded, in click order; the ftp and javascript links
    // are dropped.
    EXPECT_EQ(f.opened, QList<QUrl>({QUrl("https://example.org/page"), QUrl("mailto:someone@example.org")}));

    QLabel* close = control<QLabel>(web, "imgClose");
    // A right click on imgClose leaves the window loaded; only the left click unloads it.
    QTest::mouseClick(close, Qt::RightButton);
    EXPECT_TRUE(f.windows.isLoaded<shell::FrmWeb>());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(f.windows.isLoaded<shell::FrmWeb>());

    QTest::mouseClick(control<QPushButton>(w, "Command32"), Qt::LeftButton);
    // With the window closed, Command32 sends the external dictionary address to the desktop,
    // making a third entry after the two links.
    ASSERT_EQ(f.opened.size(), 3);
    EXPECT_EQ(f.opened.last(), QUrl(shell::SettingsTab::externalDictionaryAddress()));
}

TEST(WebWindowTest, ALeftButtonDragMovesTheWindowAndARightButtonDragDoesNot)
{
    Fixture f;
    // The address is set before get() creates the window, as the first test's click would have
    // done.
    shell::FrmWebUrl() = f.dir.path() + "/start.html";
    shell::FrmWeb& web = f.windows.get<shell::FrmWeb>();
    web.show();
    const QPoint start = web.pos();
    // Sends a move event at a fixed local point; only the global position and the held buttons
    // vary between calls.
    auto move = [&](QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), global, Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&web, &e);
    };
    move(QPointF(100, 100), Qt::RightButton);
    move(QPointF(150, 130), Qt::RightButton);
    // Moves with the right button held never shift the window.
    EXPECT_EQ(web.pos(), start);
    move(QPointF(100, 100), Qt::LeftButton);
    move(QPointF(130, 140), Qt::LeftButton);
    // The left-button drag moves the window by the change between the two global positions: 130 −
    // 100 = 30 and 140 − 100 = 40.
    EXPECT_EQ(web.pos(), start + QPoint(30, 40));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(130, 140), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&web, &up);
    // After the release, a move with no button held leaves the window where the drag put it.
    move(QPointF(200, 200), Qt::NoButton);
    EXPECT_EQ(web.pos(), start + QPoint(30, 40));
}
