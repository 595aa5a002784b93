#pragma once

#include <QCoreApplication>
#include <QtTest>

#include <type_traits>

// The main of a Qt Test program, set up as QTEST_MAIN and QTEST_GUILESS_MAIN
// do. Application is QCoreApplication, QGuiApplication for a program that
// needs fonts or pictures, or QApplication (see runHeadless); with a screen
// the program runs headless unless the caller chose a platform, so it runs on
// its own from the build folder just as under CTest.
namespace testsupport {

template <class TestObject, class Application = QCoreApplication>
int runQtTest(int argc, char** argv)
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
