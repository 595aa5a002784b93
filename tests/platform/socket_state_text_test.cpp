/*
 * Checks that SocketStateText gives a fixed "State = ..." label for the state numbers 0, 2, 3, 7
 * and 9, and an empty string for 10 and -1.
 */
#include "platform/SocketStateText.h"

#include <gtest/gtest.h>

TEST(SocketStateTextTest, NamesTheTenStatesOnly)
{
    EXPECT_EQ(platform::SocketStateText(0), "State = Connection Closed");
    EXPECT_EQ(platform::SocketStateText(2), "State = Socket Listening");
    EXPECT_EQ(platform::SocketStateText(3), "State = ConnectionPending");
    EXPECT_EQ(platform::SocketStateText(7), "State = Connected");
    EXPECT_EQ(platform::SocketStateText(9), "State = Socket Error");
    EXPECT_EQ(platform::SocketStateText(10), "");
    EXPECT_EQ(platform::SocketStateText(-1), "");
}
