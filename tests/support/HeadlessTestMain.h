#pragma once

#include "support/QtTestMain.h"

#include <QApplication>

// The main of a Qt Test program with windows: a QApplication, headless unless
// the caller chose a platform.
namespace testsupport {

template <class TestObject>
int runHeadless(int argc, char** argv)
{
    return runQtTest<TestObject, QApplication>(argc, argv);
}

} // namespace testsupport
