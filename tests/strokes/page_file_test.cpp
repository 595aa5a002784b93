/*
 * Checks that writePageFile saves a page as strokes.html in the given folder with one "\r\n"
 * added, that readPageFile returns it, and that a missing folder fails with an error.
 */
#include "strokes/AnimationPage.h"
#include "strokes/PageFile.h"
#include "strokes/StrokeSamples.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace strokes;
using strokestest::kTwoStrokes;

TEST(AnimationPageText, PageFileHoldsThePageAndOneLineEnd)
{
    QTemporaryDir dir;
    const QString page = AnimationPage::wrap(kTwoStrokes);
    ASSERT_TRUE(writePageFile(dir.path(), page));
    QFile file(dir.filePath("strokes.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), page.toUtf8() + "\r\n");
    file.close();
    EXPECT_EQ(readPageFile(dir.path()), page + "\r\n");

    // An empty page leaves a zero-byte file, so the line end is only added after some text.
    ASSERT_TRUE(writePageFile(dir.path(), QString()));
    EXPECT_EQ(QFile(dir.filePath("strokes.html")).size(), 0);

    QString error;
    EXPECT_FALSE(writePageFile(dir.filePath("no-such-folder"), page, &error));
    EXPECT_FALSE(error.isEmpty());
}
