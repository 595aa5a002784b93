/*
 * Checks a cursor over in-memory rows: a closed one is at its end, an open one starts at the first
 * row, and moveNext fails past the last row every time.
 */
#include "dictionary/Cursor.h"

#include <gtest/gtest.h>

using namespace dictionary;

TEST(CursorOverRows, SearchMoreWalksToTheEnd)
{
    Cursor<int> cursor;
    EXPECT_FALSE(cursor.isOpen());
    EXPECT_TRUE(cursor.atEnd());
    cursor.open({10, 20});
    EXPECT_EQ(cursor.recordCount(), 2u);
    EXPECT_EQ(cursor.current(), 10);
    EXPECT_TRUE(cursor.moveNext());
    EXPECT_EQ(cursor.current(), 20);
    EXPECT_FALSE(cursor.moveNext());
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_FALSE(cursor.moveNext());
    cursor.close();
    EXPECT_FALSE(cursor.isOpen());
}
