// The stroke player's frames at chosen times, its replay and stop.
#include "strokes/PictureChecks.h"
#include "strokes/StrokeData.h"
#include "strokes/ui/StrokePlayer.h"
#include "strokes/ui/StrokeStyle.h"
#include "support/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace strokes;
using strokestest::colourAt;
using testsupport::control;

namespace {

// A horizontal radical stroke and a vertical one after it, on a square of
// about one pixel per stroke unit.
const QString kCross = QStringLiteral("#1PR:20,146;270,146;#3PO:146,20;146,270;");
const QSize kSquare(292, 292);

} // namespace

TEST(StrokePlayer, DrawsEachStrokeAlongItsPointsAsTimeGoesOn)
{
    StrokePlayer player;
    player.setStrokeData(*StrokeData::parse(kCross));
    const StrokeTimeline& t = player.timeline();
    const QPoint horizontalStart(60, 146), horizontalEnd(250, 146), verticalStart(146, 60), verticalEnd(146, 250);

    // Before the first stroke: the whole character is there, faintly.
    QImage frame = player.frameAt(0, kSquare);
    EXPECT_TRUE(colourAt(frame, horizontalEnd, StrokeStyle::ghost()));
    EXPECT_TRUE(colourAt(frame, verticalEnd, StrokeStyle::ghost()));
    EXPECT_TRUE(colourAt(frame, QPoint(100, 60), StrokeStyle::paper()));

    // Halfway along the first stroke: its start is drawn, in the radical's colour; its end not yet.
    frame = player.frameAt((t.strokeStart(0) + t.strokeEnd(0)) / 2, kSquare);
    EXPECT_TRUE(colourAt(frame, horizontalStart, StrokeStyle::radical()));
    EXPECT_TRUE(colourAt(frame, horizontalEnd, StrokeStyle::ghost()));
    EXPECT_TRUE(colourAt(frame, verticalStart, StrokeStyle::ghost()));

    // In the pause after it ("P"): the first stroke whole, the second not begun.
    frame = player.frameAt(t.strokeEnd(0) + 100, kSquare);
    EXPECT_TRUE(colourAt(frame, horizontalEnd, StrokeStyle::radical()));
    EXPECT_TRUE(colourAt(frame, verticalStart, StrokeStyle::ghost()));

    // Halfway along the second, a non-radical stroke: ink from the top down.
    frame = player.frameAt((t.strokeStart(1) + t.strokeEnd(1)) / 2, kSquare);
    EXPECT_TRUE(colourAt(frame, verticalStart, StrokeStyle::ink()));
    EXPECT_TRUE(colourAt(frame, verticalEnd, StrokeStyle::ghost()));

    frame = player.frameAt(player.duration(), kSquare);
    EXPECT_TRUE(colourAt(frame, verticalEnd, StrokeStyle::ink()));
    EXPECT_TRUE(colourAt(frame, horizontalEnd, StrokeStyle::radical()));

    // The same moment gives the same picture, at any size.
    EXPECT_EQ(player.frameAt(1234, kSquare), player.frameAt(1234, kSquare));
    EXPECT_TRUE(colourAt(player.frameAt(player.duration(), kSquare * 2), verticalEnd * 2, StrokeStyle::ink()));
}

TEST(StrokePlayer, ReplaysStopsAndSeeks)
{
    StrokePlayer player;
    player.setStrokeData(*StrokeData::parse(kCross));
    EXPECT_FALSE(player.isPlaying());

    player.seek(player.timeline().strokeEnd(0) + 1);
    EXPECT_EQ(control<QLabel>(player, "progressLabel")->text(), "Stroke 1 of 2");
    player.seek(player.duration());
    EXPECT_EQ(control<QLabel>(player, "progressLabel")->text(), "2 strokes");

    control<QPushButton>(player, "replayButton")->click();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.position(), player.timeline().strokeEnd(0));
    control<QPushButton>(player, "stopButton")->click();
    EXPECT_FALSE(player.isPlaying());
    const qint64 held = player.position();
    QCoreApplication::processEvents();
    EXPECT_EQ(player.position(), held);

    // A single dot plays through to its end and says so.
    player.setStrokeData(*StrokeData::parse(QStringLiteral("#2PO:120,80;")));
    QSignalSpy finished(&player, &StrokePlayer::finished);
    player.replay();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.position(), player.duration());
    EXPECT_TRUE(colourAt(player.frameAt(player.position(), kSquare), QPoint(120, 80), StrokeStyle::ink()));
}

TEST(StrokePlayer, AMessageInPlaceOfStrokes)
{
    StrokePlayer player;
    player.setStrokeData(*StrokeData::parse(kCross));
    player.showMessage(QStringLiteral("There is no stroke-order animation for this character."));
    EXPECT_TRUE(player.strokeData().isEmpty());
    EXPECT_FALSE(control<QPushButton>(player, "replayButton")->isEnabled());
    player.replay();
    EXPECT_FALSE(player.isPlaying());
    const QImage frame = player.frameAt(0, kSquare);
    EXPECT_TRUE(colourAt(frame, QPoint(250, 146), StrokeStyle::paper())); // no ghost strokes
}
