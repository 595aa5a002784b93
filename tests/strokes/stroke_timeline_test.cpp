// The timing of an animation: strokes after each other, pauses after "P".
#include "strokes/StrokeData.h"
#include "strokes/StrokeTimeline.h"

#include <gtest/gtest.h>

using namespace strokes;

TEST(Timeline, StrokesFollowEachOtherWithPausesOnlyAfterP)
{
    const auto data = StrokeData::parse(QStringLiteral("#1PR:0,0;170,0;#3NO:0,0;0,85;#2PO:5,5;"));
    ASSERT_TRUE(data);
    const StrokePace pace; // 170 units per second
    const StrokeTimeline timeline(*data, pace);
    ASSERT_EQ(timeline.strokeCount(), 3);
    EXPECT_EQ(timeline.strokeStart(0), pace.leadInMs);
    EXPECT_EQ(timeline.strokeEnd(0), pace.leadInMs + 1000);
    EXPECT_EQ(timeline.strokeStart(1), timeline.strokeEnd(0) + pace.pauseMs); // "P": a pause
    EXPECT_EQ(timeline.strokeEnd(1), timeline.strokeStart(1) + 500);
    EXPECT_EQ(timeline.strokeStart(2), timeline.strokeEnd(1));                         // "N": straight on
    EXPECT_EQ(timeline.strokeEnd(2), timeline.strokeStart(2) + pace.shortestStrokeMs); // a dot
    EXPECT_EQ(timeline.duration(), timeline.strokeEnd(2));

    auto frame = timeline.frameAt(0);
    EXPECT_EQ(frame.finished, 0);
    EXPECT_EQ(frame.drawing, -1);
    EXPECT_FALSE(frame.done);

    frame = timeline.frameAt(pace.leadInMs + 250); // a quarter of the first stroke
    EXPECT_EQ(frame.drawing, 0);
    ASSERT_EQ(frame.partial.size(), 2);
    EXPECT_NEAR(frame.partial.back().x(), 42.5, 1e-9);

    frame = timeline.frameAt(timeline.strokeEnd(0) + pace.pauseMs / 2); // in the pause
    EXPECT_EQ(frame.finished, 1);
    EXPECT_EQ(frame.drawing, -1);

    frame = timeline.frameAt(timeline.strokeStart(1) + 250);
    EXPECT_EQ(frame.drawing, 1);
    EXPECT_NEAR(frame.partial.back().y(), 42.5, 1e-9);

    frame = timeline.frameAt(timeline.duration());
    EXPECT_EQ(frame.finished, 3);
    EXPECT_TRUE(frame.done);
    EXPECT_TRUE(timeline.frameAt(timeline.duration() + 100000).done);

    // Along several points, in order.
    const auto bent = StrokeData::parse(QStringLiteral("#6PR:0,0;100,0;100,100;"));
    const StrokeTimeline corner(*bent);
    const qint64 pastCorner = corner.strokeStart(0) + qint64(150 * 1000 / pace.unitsPerSecond);
    const auto turning = corner.frameAt(pastCorner);
    ASSERT_EQ(turning.partial.size(), 3);
    EXPECT_EQ(turning.partial[1], QPointF(100, 0));
    EXPECT_NEAR(turning.partial[2].y(), 50, 0.5);

    // Points far off the square still play in a bounded time.
    const StrokeTimeline far(*StrokeData::parse(QStringLiteral("#1PR:-999999,0;999999,0;")));
    EXPECT_EQ(far.duration(), pace.leadInMs + pace.longestStrokeMs);

    // Nothing to play: no time at all.
    EXPECT_EQ(StrokeTimeline(StrokeData()).duration(), 0);
    EXPECT_TRUE(StrokeTimeline(StrokeData()).frameAt(0).done);
}
