#pragma once

#include <QtGlobal>

#include <deque>
#include <optional>

namespace chat::pacing {

// When something happened within the last span (a minute unless told):
// counts the times given to add() that are younger than the span. It holds
// no more times than were added within a span, so a caller that adds only
// below its bound keeps it that small. The server counts what a student
// does with it, and a student's window its own posts against the server's
// rate. Times are milliseconds of one monotonic clock.
class TimeWindow {
public:
    static constexpr qint64 kMinuteMs = qint64{60} * 1000;

    explicit TimeWindow(qint64 spanMs = kMinuteMs) : m_spanMs(spanMs) {}

    int count(qint64 nowMs) const;
    void add(qint64 nowMs);
    // The oldest time still within the span at nowMs.
    std::optional<qint64> oldest(qint64 nowMs) const;
    // The newest time added (it may be older than the span).
    std::optional<qint64> last() const
    {
        return m_times.empty() ? std::nullopt : std::optional<qint64>(m_times.back());
    }
    void clear() { m_times.clear(); }
    // How much of an allowance this stands for: what happened this span.
    double spentShare(qint64 nowMs) const { return count(nowMs); }

private:
    // The first time younger than the span; the times stand oldest first.
    std::deque<qint64>::const_iterator firstRecent(qint64 nowMs) const;

    qint64 m_spanMs;
    std::deque<qint64> m_times;
};

} // namespace chat::pacing
