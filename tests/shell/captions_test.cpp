// Every control of the main window's tabs and of the splash windows inside
// its window, and every caption whole, at the fonts the program really uses.
#include "shell/MainWindowFixture.h"
#include "shell/ui/SplashWindows.h"
#include "support/CaptionChecks.h"
#include "support/Controls.h"

#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using Fixture = testsupport::MainWindowFixture;

// Each page of the SSTab1 tab widget is made current in turn and checked on its own, since only
// the current page's controls are laid out and shown; the test fails on any control cutOffControls
// reports.
TEST(CaptionsTest, EveryTabOfTheMainWindowShowsItsControlsWhole)
{
    Fixture f;
    shell::omvandling& w = f.main();
    auto* tabs = testsupport::control<QTabWidget>(w, "SSTab1");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Character 10 is a newline, so a failure prints every cut-off control, one per line, with
        // the tab's caption.
        EXPECT_EQ(testsupport::cutOffControls(&w).join(QLatin1Char(10)).toStdString(), "")
            << tabs->tabText(i).toStdString();
    }
}

// Loads one splash window through the fixture, collects its cut-off controls, then unloads it
// before returning, so each of the three is checked with the one before it already unloaded.
template <class Splash>
QStringList splashProblems(Fixture& f)
{
    Splash& splash = f.windows.get<Splash>();
    const QStringList problems = testsupport::cutOffControls(&splash);
    f.windows.unload(&splash);
    return problems;
}

TEST(CaptionsTest, TheSplashWindowsShowTheirCaptionsWhole)
{
    Fixture f;
    EXPECT_EQ(splashProblems<shell::frmStart>(f).join(QLatin1Char(10)).toStdString(), "");
    EXPECT_EQ(splashProblems<shell::frmSup>(f).join(QLatin1Char(10)).toStdString(), "");
    EXPECT_EQ(splashProblems<shell::frmSupserver>(f).join(QLatin1Char(10)).toStdString(), "");
}

// The launchers whose captions take two lines break them between words, as
// the button's width gives, and show every word whole.
TEST(CaptionsTest, TheWrappedLauncherCaptionsShowEveryWordWhole)
{
    Fixture f;
    shell::omvandling& w = f.main();
    auto* tabs = testsupport::control<QTabWidget>(w, "SSTab1");
    const struct {
        const char* button;
        const char* caption;
    } launchers[]{
        {"Command1", "Upload missing words / Download new words"},
        {"Command13", "Create stroke order animations"},
        {"Command15", "Download stroke order animations"},
    };
    for (const auto& l : launchers) {
        SCOPED_TRACE(l.button);
        auto* button = testsupport::control<QPushButton>(w, l.button);
        // The tab holding the button is made current, as a label on a hidden page would fail the
        // visibility check.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(button))
                tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        auto* label = button->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), l.caption);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(button->rect().contains(label->geometry()));
        const QFontMetrics fm(label->font());
        // Each word alone must fit the label's inner width, so a wrap can fall only between words;
        // the height the label needs at that width must then fit its inner height, so no line is
        // cut off.
        for (const QString& word : QString::fromLatin1(l.caption).split(u' '))
            EXPECT_LE(fm.horizontalAdvance(word), label->contentsRect().width()) << word.toStdString();
        EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height());
    }
}
