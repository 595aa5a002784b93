// The stroke pad under the mouse: points recorded, ink left, the picture kept.
#include "authoring/StrokeDraft.h"
#include "authoring/ui/StrokePad.h"
#include "strokes/PictureChecks.h"
#include "strokes/StrokeData.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace authoring;
using namespace strokes;
using strokestest::colourAt;

namespace {

void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(StrokePad, PressesRecordPointsDragsLeaveInk)
{
    StrokePad pad;
    QListWidget list;
    pad.setPointList(&list);
    QSignalSpy readout(&pad, &StrokePad::readoutChanged);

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
    EXPECT_TRUE(colourAt(pad.ink(), QPoint(150, 200), StrokePad::inkColour()));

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
