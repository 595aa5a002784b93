/*
 * Checks the status text for several socket state codes, and checks that the codes past either
 * end, 10 and -1, give an empty string.
 */
#include "widgets/SocketStateText.h"

#include <gtest/gtest.h>

TEST(SocketStateTextTest, NamesTheTenStatesOnly)
{
    EXPECT_EQ(widgets::SocketStateText(0), "State = Connection Closed");
    EXPECT_EQ(widgets::SocketStateText(2), "State = Socket Listening");
    EXPECT_EQ(widgets::SocketStateText(3), "State = ConnectionPending");
    EXPECT_EQ(widgets::SocketStateText(7), "State = Connected");
    EXPECT_EQ(widgets::SocketStateText(9), "State = Socket Error");
    EXPECT_EQ(widgets::SocketStateText(10), "");
    EXPECT_EQ(widgets::SocketStateText(-1), "");
}
