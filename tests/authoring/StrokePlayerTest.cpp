// The stroke player's frames at chosen times, its replay and stop, and the
// drawing pad under the mouse.
#include "authoring/DrawingPad.h"
#include "authoring/StrokeDraft.h"
#include "authoring/StrokePlayer.h"
#include "authoring/StrokeStyle.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace authoring;

namespace {

// A horizontal radical stroke and a vertical one after it, on a square of
// about one pixel per stroke unit.
const QString kCross = QStringLiteral("#1PR:20,146;270,146;#3PO:146,20;146,270;");
const QSize kSquare(292, 292);

bool near(QColor seen, QColor wanted)
{
    return std::abs(seen.red() - wanted.red()) < 12 && std::abs(seen.green() - wanted.green()) < 12
           && std::abs(seen.blue() - wanted.blue()) < 12;
}

::testing::AssertionResult colourAt(const QImage& image, QPoint at, QColor wanted)
{
    const QColor seen = image.pixelColor(at);
    if (near(seen, wanted))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " " << seen.name().toStdString()
                                         << " instead of " << wanted.name().toStdString();
}

void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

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
    EXPECT_EQ(player.progressLabel->text(), "Stroke 1 of 2");
    player.seek(player.duration());
    EXPECT_EQ(player.progressLabel->text(), "2 strokes");

    player.replayButton->click();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.position(), player.timeline().strokeEnd(0));
    player.stopButton->click();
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
    EXPECT_FALSE(player.replayButton->isEnabled());
    player.replay();
    EXPECT_FALSE(player.isPlaying());
    const QImage frame = player.frameAt(0, kSquare);
    EXPECT_TRUE(colourAt(frame, QPoint(250, 146), StrokeStyle::paper())); // no ghost strokes
}

TEST(DrawingPad, PressesRecordPointsDragsLeaveInk)
{
    DrawingPad pad;
    QListWidget list;
    pad.setPointList(&list);
    QSignalSpy readout(&pad, &DrawingPad::readoutChanged);

    // Disabled when made: nothing is recorded.
    mouse(&pad, QEvent::MouseButtonPress, QPointF(100, 200), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(list.count(), 0);

    pad.setEnabled(true);
    // A move before any press: cross-hair and read-out, no ink.
    mouse(&pad, QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(readout.last().at(0).toString(), "30,30");
    EXPECT_EQ(pad.hair(), QPointF(30, 30));
    EXPECT_EQ(pad.ink().pixelColor(30, 30).alpha(), 0);

    // The right button records and inks like the left one.
    mouse(&pad, QEvent::MouseButtonPress, QPointF(100, 200), Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "62,125");
    mouse(&pad, QEvent::MouseMove, QPointF(200, 200), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(readout.last().at(0).toString(), "200,200");
    mouse(&pad, QEvent::MouseButtonRelease, QPointF(200, 200), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(list.count(), 1); // the drag recorded nothing
    EXPECT_TRUE(colourAt(pad.ink(), QPoint(150, 200), DrawingPad::inkColour()));

    // After the release, moves draw nothing.
    mouse(&pad, QEvent::MouseMove, QPointF(200, 300), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(pad.ink().pixelColor(200, 260).alpha(), 0);

    // Presses at 4, 12 and 20 pixels; the list and the draft make the stroke.
    for (int x : {4, 12, 20})
        mouse(&pad, QEvent::MouseButtonPress, QPointF(x, x), Qt::LeftButton, Qt::LeftButton),
            mouse(&pad, QEvent::MouseButtonRelease, QPointF(x, x), Qt::LeftButton, Qt::NoButton);
    StrokeDraft draft;
    draft.openStroke(DirectionCode::kSouthEast, kPauseFlow, kNonRadicalPart);
    QStringList points;
    for (int i = 0; i < list.count(); ++i)
        points << list.item(i)->text();
    draft.closeStroke(points);
    EXPECT_EQ(draft.strokeData(), "#2PO:62,125;2,2;8,8;12,12;");

    // Clearing removes every stroke's ink and keeps the picture.
    QPixmap picture(50, 50);
    picture.fill(Qt::blue);
    pad.setPicture(picture);
    pad.clearInk();
    EXPECT_EQ(pad.ink().pixelColor(150, 200).alpha(), 0);
    EXPECT_FALSE(pad.picture().isNull());
}
