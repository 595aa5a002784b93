// Runs GoogleTest cases inside a QCoreApplication, for tests of the core
// libraries that need Qt's plugins (the SQLite driver) but no widgets.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
