#pragma once

#include <QCoreApplication>
#include <QtTest>

#include <type_traits>

// The main of a Qt Test program without windows, set up as QTEST_GUILESS_MAIN
// does. Application is QCoreApplication, or QGuiApplication for a program that
// needs fonts or pictures; that one runs headless unless the caller chose a
// platform, so it too runs on its own from the build folder.
namespace testsupport {

template <class TestObject, class Application = QCoreApplication>
int runCore(int argc, char** argv)
{
    if constexpr (!std::is_same_v<Application, QCoreApplication>) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace testsupport
