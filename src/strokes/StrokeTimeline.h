#pragma once

#include "strokes/StrokeData.h"

#include <QPolygonF>
#include <vector>

// When each stroke of an animation is drawn: the pen moves along a stroke's
// points at an even pace, waits after a stroke marked "P" and goes straight
// on after one marked "N". A frame is a pure function of the time, so the
// animation can be drawn at any moment without waiting for it.
namespace strokes {

struct StrokePace {
    double unitsPerSecond = 170;   // pen speed in stroke units
    qint64 shortestStrokeMs = 260; // a dot or a very short stroke still shows
    qint64 longestStrokeMs = 4000; // typed points far off the square do not stall the play
    qint64 pauseMs = 420;          // after a stroke marked "P"
    qint64 leadInMs = 350;         // before the first stroke
};

class StrokeTimeline {
public:
    struct Frame {
        int finished = 0;  // strokes drawn whole
        int drawing = -1;  // the stroke being drawn, or -1
        QPolygonF partial; // its points up to the pen
        bool done = false; // every stroke drawn
    };

    explicit StrokeTimeline(const StrokeData& data, StrokePace pace = {});

    qint64 duration() const { return m_duration; }
    qint64 strokeStart(int index) const { return m_spans[size_t(index)].start; }
    qint64 strokeEnd(int index) const { return m_spans[size_t(index)].end; }
    int strokeCount() const { return int(m_spans.size()); }

    Frame frameAt(qint64 ms) const;

private:
    struct Span {
        qint64 start = 0;
        qint64 end = 0;
        double length = 0;
    };
    StrokeData m_data;
    std::vector<Span> m_spans;
    qint64 m_duration = 0;
};

} // namespace strokes
