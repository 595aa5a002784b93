/*
 * Paints one animation frame onto any painter. The largest centred square is fitted into the area
 * and mapped onto stroke units through kExtent. Then come the guides, every stroke faintly, the
 * finished strokes in ink or the radical colour, and the partial stroke with a dot at its last
 * point. drawStroke is the one place a stroke is drawn, so a stroke whose points all coincide
 * becomes a disc in each layer. A message is drawn in place of all of this.
 */
#include "strokes/ui/StrokeStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace strokes {

namespace {

QPainterPath pathOf(const QPolygonF& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.front());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

QPolygonF polygonOf(const std::vector<QPoint>& points)
{
    QPolygonF polygon;
    for (const QPoint& p : points)
        polygon << QPointF(p);
    return polygon;
}

void drawStroke(QPainter& painter, const QPolygonF& points, const QColor& colour, double width)
{
    if (points.isEmpty())
        return;
    // Also true for a stroke of a single point.
    if (std::all_of(points.begin(), points.end(), [&](const QPointF& p) { return p == points.front(); })) {
        // A dot: a path of no length draws nothing, so a disc of the pen's width.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(points.front(), width / 2, width / 2);
        return;
    }
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // The brush may still be set from a previous dot, and drawPath would then fill the area the
    // path encloses.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pathOf(points));
}

void paintGuides(QPainter& painter, double extent)
{
    // Guides sit 3% in from the edge: with the extent of about 291.7 units, the inset is 8.75
    // units.
    const double inset = extent * 0.03;
    const QRectF box(inset, inset, extent - 2 * inset, extent - 2 * inset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(StrokeStyle::guide(), extent / 220.0));
    painter.drawRect(box);
    QPen dashed(StrokeStyle::guide(), extent / 320.0, Qt::DashLine);
    painter.setPen(dashed);
    // A dashed centre cross and both diagonals.
    painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
    painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
}

} // namespace

void paintStrokeFrame(QPainter& painter, const QRectF& area, const StrokeData& data, const StrokeTimeline::Frame& frame,
                      const QString& message)
{
    // An area of 300×200 at the origin gives a side of 200 and the square (50, 0, 200, 200).
    const double side = std::min(area.width(), area.height());
    const QRectF square(area.center().x() - side / 2, area.center().y() - side / 2, side, side);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(square, StrokeStyle::paper());
    // Keeps thick strokes and points that lie outside the square from spilling into the rest of
    // the area.
    painter.setClipRect(square);
    painter.translate(square.topLeft());
    // From here on, coordinates are stroke units: 0 to kExtent spans the square's side.
    painter.scale(side / StrokeStyle::kExtent, side / StrokeStyle::kExtent);
    const double extent = StrokeStyle::kExtent;

    if (!message.isEmpty()) {
        // The message is laid out in the area's own coordinates, not in stroke units. The clip was
        // set before the transform, so it stays the square.
        painter.resetTransform();
        QFont font = painter.font();
        // A 440-pixel side gives 20-pixel text; below 242 pixels the size stays at 11.
        font.setPixelSize(std::max(11, int(side / 22)));
        painter.setFont(font);
        painter.setPen(StrokeStyle::messageText());
        const QRectF box = square.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, message);
        // Matches the save above, so the caller's painter state comes back on this early return
        // too.
        painter.restore();
        return;
    }

    paintGuides(painter, extent);
    // 4.8% of the extent, exactly 14 units.
    const double width = extent * 0.048;
    const auto& strokes = data.strokes();
    // The faint layer goes down first, so drawn strokes cover their own shadows.
    for (const Stroke& stroke : strokes)
        drawStroke(painter, polygonOf(stroke.points), StrokeStyle::ghost(), width);
    // Also bounded by the stroke count, so a frame that does not match the data cannot index past
    // it.
    for (int i = 0; i < frame.finished && i < int(strokes.size()); ++i)
        drawStroke(painter, polygonOf(strokes[size_t(i)].points),
                   strokes[size_t(i)].header.isRadical() ? StrokeStyle::radical() : StrokeStyle::ink(), width);
    // The tip needs the partial's last point, so an empty partial draws nothing.
    if (frame.drawing >= 0 && frame.drawing < int(strokes.size()) && !frame.partial.isEmpty()) {
        const Stroke& stroke = strokes[size_t(frame.drawing)];
        drawStroke(painter, frame.partial, stroke.header.isRadical() ? StrokeStyle::radical() : StrokeStyle::ink(),
                   width);
        // The pen's tip, so the eye follows the direction of the stroke.
        painter.setPen(Qt::NoPen);
        painter.setBrush(StrokeStyle::pen());
        // The radius is 0.42 of the width, about 5.9 units, just under the stroke's half-width of
        // 7.
        painter.drawEllipse(frame.partial.back(), width * 0.42, width * 0.42);
    }
    painter.restore();
}

} // namespace strokes
