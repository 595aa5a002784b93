// Starts the program the way its entry does, on a real X display, and looks
// at the main window as a user would.
#include "platform/Database.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/SplashWindows.h"
#include "shell/ui/Startup.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"
#include "support/WindowShots.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

TEST(StartupSmokeTest, SplashHandsOverToTheMainWindowWhichSavesOnClose)
{
    testsupport::ProgramFixture f(shell::defaultSpeechFactory());
    platform::WindowRegistry& windows = f.windows;

    // Main is the program's own entry, run on the fixture's context. The splash window must be
    // loaded as soon as it returns.
    shell::Main(f.context);
    ASSERT_TRUE(windows.isLoaded<shell::frmStart>());
    // The main window gets up to twenty seconds to be loaded and visible.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.isLoaded<shell::omvandling>() && windows.get<shell::omvandling>().isVisible(); }, 20000));
    // After the main window shows, the splash must unload within five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windows.isLoaded<shell::frmStart>(); }, 5000));
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());

    shell::omvandling& main = windows.get<shell::omvandling>();
    const QString shots = testsupport::ProgramFixture::screenshotFolder();
    auto* tabs = testsupport::control<QTabWidget>(main, "SSTab1");
    // Tab 0 and tab 5 are saved as main-window-tab0.png and main-window-tab5.png.
    for (int tab : {0, 5}) {
        tabs->setCurrentIndex(tab);
        const QImage shot =
            testsupport::shotWhen(main, [&](const QImage&) { return tabs->currentWidget()->isVisible(); });
        EXPECT_FALSE(shot.isNull());
        shot.save(QDir(shots).filePath(QStringLiteral("main-window-tab%1.png").arg(tab)));
    }

    main.close();
    // Closing the main window must leave no window loaded in the registry.
    EXPECT_TRUE(windows.loaded().empty());
    auto db = platform::Database::open(f.dir.filePath("Ownsettings.mdb"), nullptr);
    ASSERT_NE(db, nullptr);
    QSqlQuery q = db->run("SELECT count(*), max(simplified) FROM Settings");
    ASSERT_TRUE(q.next());
    // A count of 1 shows the close left exactly one row in Settings.
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), -1);
}
