#include "chat/server/MinuteWindow.h"

#include <algorithm>

namespace chat::server {

int MinuteWindow::count(qint64 nowMs) const
{
    // The times are in the order added: the old ones stand first.
    const auto recent =
        std::find_if(m_times.begin(), m_times.end(), [nowMs](qint64 t) { return nowMs - t < kMinuteMs; });
    return int(m_times.end() - recent);
}

void MinuteWindow::add(qint64 nowMs)
{
    while (!m_times.empty() && nowMs - m_times.front() >= kMinuteMs)
        m_times.pop_front();
    m_times.push_back(nowMs);
}

} // namespace chat::server
