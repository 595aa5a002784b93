// The pad's recording of presses, moves and releases.
#include "authoring/PadRecorder.h"

#include <QLineF>
#include <gtest/gtest.h>

using namespace authoring;

TEST(PadPoints, PressRecordsMoveInksReleaseEnds)
{
    PadRecorder pad;
    // A move before any press moves the cross-hair and draws nothing.
    auto move = pad.move(QPointF(100, 200));
    EXPECT_EQ(move.readout, "100,200");
    EXPECT_EQ(move.hair, QPointF(100, 200));
    EXPECT_FALSE(move.ink);

    const auto press = pad.press(QPointF(100, 200));
    EXPECT_EQ(press.point, "62,125");
    EXPECT_EQ(press.ink.length(), 0.0);
    EXPECT_TRUE(pad.isDown());

    move = pad.move(QPointF(150.5, 210));
    ASSERT_TRUE(move.ink);
    EXPECT_EQ(*move.ink, QLineF(QPointF(100, 200), QPointF(150.5, 210)));
    EXPECT_EQ(move.readout, "150.5,210");
    // Outside the pad while the button is held: still ink, negative read-out.
    move = pad.move(QPointF(-3, 500.5));
    ASSERT_TRUE(move.ink);
    EXPECT_EQ(move.ink->p1(), QPointF(150.5, 210));
    EXPECT_EQ(move.readout, "-3,500.5");
    EXPECT_EQ(pad.lastInk(), QPointF(-3, 500)); // y kept as a whole number, halves to even

    pad.release();
    EXPECT_FALSE(pad.isDown());
    EXPECT_FALSE(pad.move(QPointF(10, 10)).ink);
}
