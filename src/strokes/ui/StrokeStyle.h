#pragma once

#include "strokes/StrokeData.h"
#include "strokes/StrokeTimeline.h"

#include <QColor>
#include <QRectF>

class QPainter;

// How an animation frame looks: a practice square with guide lines, the
// whole character faintly underneath, drawn strokes in ink and radical
// strokes in a colour of their own.
namespace strokes {

struct StrokeStyle {
    // The stroke units of the drawing pad's square (7000 twips at 24 per unit).
    static constexpr double kExtent = 7000.0 / 24.0;

    static QColor paper() { return QColor(0xff, 0xfc, 0xf4); }
    static QColor guide() { return QColor(0xe6, 0xd6, 0xc2); }
    static QColor ghost() { return QColor(0xea, 0xe4, 0xda); }
    static QColor ink() { return QColor(0x26, 0x2a, 0x33); }
    static QColor radical() { return QColor(0xc6, 0x28, 0x28); }
    static QColor pen() { return QColor(0xf0, 0x9a, 0x1a); }
    static QColor messageText() { return QColor(0x5a, 0x52, 0x48); }
};

// Paints one frame into `area` (made square and centred). With a message,
// the square shows the message and no strokes.
void paintStrokeFrame(QPainter& painter, const QRectF& area, const StrokeData& data, const StrokeTimeline::Frame& frame,
                      const QString& message = {});

} // namespace strokes
