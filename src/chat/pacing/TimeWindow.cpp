/*
 * Keeps the added times oldest first in a deque. Reads scan for the first time within the span,
 * and add drops expired times only from the front.
 */
#include "chat/pacing/TimeWindow.h"

#include <algorithm>

namespace chat::pacing {

std::deque<qint64>::const_iterator TimeWindow::firstRecent(qint64 nowMs) const
{
    // Younger is strict: with a 60000 ms span, a time of 0 no longer counts at 60000.
    return std::find_if(m_times.begin(), m_times.end(), [&](qint64 t) { return nowMs - t < m_spanMs; });
}

int TimeWindow::count(qint64 nowMs) const
{
    return int(m_times.end() - firstRecent(nowMs));
}

std::optional<qint64> TimeWindow::oldest(qint64 nowMs) const
{
    const auto recent = firstRecent(nowMs);
    return recent == m_times.end() ? std::nullopt : std::optional<qint64>(*recent);
}

void TimeWindow::add(qint64 nowMs)
{
    while (!m_times.empty() && nowMs - m_times.front() >= m_spanMs)
        m_times.pop_front();
    m_times.push_back(nowMs);
}

} // namespace chat::pacing
