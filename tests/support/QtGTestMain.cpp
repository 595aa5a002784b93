// Runs GoogleTest cases inside a QApplication, so tests can make widgets,
// timers and sockets.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Run on its own, without a display or the test runner's settings, the
    // program still starts: headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
