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

TEST(CaptionsTest, EveryTabOfTheMainWindowShowsItsControlsWhole)
{
    Fixture f;
    shell::omvandling& w = f.main();
    auto* tabs = testsupport::control<QTabWidget>(w, "SSTab1");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::cutOffControls(&w).join(QLatin1Char(10)).toStdString(), "")
            << tabs->tabText(i).toStdString();
    }
}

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
