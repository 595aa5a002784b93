/*
 * Draws one legend sample as a white square with a single black, round-capped path. The path's
 * coordinates are fractions of `side`, so the shape keeps its proportions at any size.
 */
#include "authoring/ui/StrokeLegend.h"

#include <QPainter>
#include <QPainterPath>

namespace authoring {

QPixmap strokeSample(int row, int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen width is side / 9, never under 2 pixels: a side of 36 gives 4, and a side of 12
    // gives 2 rather than 1.33.
    painter.setPen(QPen(Qt::black, qMax(2.0, side / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double s = side;
    QPainterPath path;
    switch (row) {
    case 0: // dot
        path.moveTo(0.4 * s, 0.35 * s);
        path.lineTo(0.6 * s, 0.6 * s);
        break;
    case 1: // horizontal
        path.moveTo(0.15 * s, 0.5 * s);
        path.lineTo(0.85 * s, 0.5 * s);
        break;
    case 2: // vertical
        path.moveTo(0.5 * s, 0.15 * s);
        path.lineTo(0.5 * s, 0.85 * s);
        break;
    case 3: // left-falling
        path.moveTo(0.7 * s, 0.15 * s);
        path.quadTo(0.6 * s, 0.65 * s, 0.2 * s, 0.85 * s);
        break;
    case 4: // right-falling
        path.moveTo(0.25 * s, 0.15 * s);
        path.quadTo(0.45 * s, 0.7 * s, 0.85 * s, 0.8 * s);
        break;
    case 5: // rising
        path.moveTo(0.2 * s, 0.75 * s);
        path.lineTo(0.8 * s, 0.3 * s);
        break;
    // Any row outside 0 to 5, negative ones included, draws the hook.
    default: // hook
        path.moveTo(0.6 * s, 0.15 * s);
        path.lineTo(0.6 * s, 0.8 * s);
        path.lineTo(0.4 * s, 0.65 * s);
        break;
    }
    painter.drawPath(path);
    return picture;
}

} // namespace authoring
