#pragma once

#include <QApplication>
#include <QtTest>

// The main of a Qt Test program with windows, set up as QTEST_MAIN does but
// headless unless the caller chose a platform, so the program runs on its
// own from the build folder just as under CTest.
namespace testsupport {

template <class TestObject>
int runHeadless(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace testsupport
