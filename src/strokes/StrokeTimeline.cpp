/*
 * Times a stroke list for animation: the constructor gives each stroke a start and end in
 * milliseconds from its traced length and the pace, and frameAt() uses those spans to count
 * finished strokes and cut the one being drawn.
 */
#include "strokes/StrokeTimeline.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace strokes {

namespace {

double pathLength(const std::vector<QPoint>& points)
{
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += QLineF(points[i - 1], points[i]).length();
    return length;
}

// The points of a stroke up to `distance` along it.
QPolygonF partialPath(const std::vector<QPoint>& points, double distance)
{
    QPolygonF path;
    if (points.empty())
        return path;
    path << QPointF(points.front());
    // Spends the distance segment by segment and interpolates on the one where it runs out: for
    // (0,0),(10,0),(10,10) and 15 it gives (0,0),(10,0),(10,5).
    double left = distance;
    for (size_t i = 1; i < points.size(); ++i) {
        const QLineF segment(points[i - 1], points[i]);
        const double length = segment.length();
        if (left >= length) {
            path << QPointF(points[i]);
            left -= length;
            continue;
        }
        if (left > 0)
            path << segment.pointAt(left / length);
        break;
    }
    return path;
}

} // namespace

StrokeTimeline::StrokeTimeline(const StrokeData& data, StrokePace pace) : m_data(data)
{
    // Lead-in counts only when there are strokes; drawing time is length over speed, so 150 units
    // at 300 per second gives 500 ms before clamping; a stroke without points takes no time and no
    // pause, and a last pause adds no duration.
    qint64 clock = data.isEmpty() ? 0 : pace.leadInMs;
    for (const Stroke& stroke : data.strokes()) {
        Span span;
        span.start = clock;
        span.length = pathLength(stroke.points);
        qint64 drawing = 0;
        if (!stroke.points.empty())
            drawing = std::clamp(qint64(std::llround(span.length / pace.unitsPerSecond * 1000.0)),
                                 pace.shortestStrokeMs, pace.longestStrokeMs);
        span.end = span.start + drawing;
        clock = span.end;
        if (!stroke.points.empty() && stroke.header.pauses())
            clock += pace.pauseMs;
        m_spans.push_back(span);
    }
    m_duration = m_spans.empty() ? 0 : m_spans.back().end;
}

StrokeTimeline::Frame StrokeTimeline::frameAt(qint64 ms) const
{
    Frame frame;
    const auto& strokes = m_data.strokes();
    for (size_t i = 0; i < m_spans.size(); ++i) {
        const Span& span = m_spans[i];
        if (ms >= span.end && !(span.end == span.start && ms < span.start)) {
            frame.finished = int(i) + 1;
            continue;
        }
        // Here ms lies in [start, end), so end exceeds start and the fraction stays between 0 and
        // 1.
        if (ms >= span.start) {
            frame.drawing = int(i);
            const double fraction = double(ms - span.start) / double(span.end - span.start);
            frame.partial = partialPath(strokes[i].points, fraction * span.length);
        }
        break;
    }
    frame.done = frame.finished == int(m_spans.size());
    return frame;
}

} // namespace strokes
