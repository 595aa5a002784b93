#pragma once

#include <QtGlobal>

#include <deque>
#include <optional>

namespace chat::server {

// When something happened within the last minute: counts the times given to
// add() that are less than a minute old. It holds no more times than were
// added within a minute, so a caller that adds only below its bound keeps
// it that small. Times are milliseconds of one monotonic clock.
class MinuteWindow {
public:
    static constexpr qint64 kMinuteMs = qint64{60} * 1000;

    int count(qint64 nowMs) const;
    void add(qint64 nowMs);
    // The newest time added (it may be older than a minute).
    std::optional<qint64> last() const
    {
        return m_times.empty() ? std::nullopt : std::optional<qint64>(m_times.back());
    }
    void clear() { m_times.clear(); }
    // How much of an allowance this stands for: what happened this minute.
    double spentShare(qint64 nowMs) const { return count(nowMs); }

private:
    std::deque<qint64> m_times;
};

} // namespace chat::server
