/*
 * Takes the stamps of downloaded rows one call per row and keeps the newest readable one and the
 * one before it. whole() gives the newest and cut() the one before, which is lost for good once a
 * stamp is unreadable or goes back.
 */
#include "exchange/UploadCursor.h"

#include "exchange/ExchangeTimes.h"

namespace exchange {

void UploadCursor::seen(const QString& stamp)
{
    seen(ExchangeTimes::read(stamp));
}

void UploadCursor::seen(const std::optional<QDateTime>& time)
{
    // Rows stamped there come last, so the rest are in order.
    if (time && ExchangeTimes::inHorizon(*time))
        return;
    if (!time) {
        m_inOrder = false;
        return;
    }
    // Equal stamps, from rows sharing a second, change nothing: 10:00, 10:01, 10:01 leave newest
    // 10:01 and before 10:00.
    if (!m_newest || *time > *m_newest) {
        m_before = m_newest;
        m_newest = time;
    } else if (*time < *m_newest) {
        m_inOrder = false;
    }
}

std::optional<QString> UploadCursor::whole() const
{
    return m_newest ? std::optional<QString>(ExchangeTimes::text(*m_newest)) : std::nullopt;
}

std::optional<QString> UploadCursor::cut() const
{
    return m_inOrder && m_before ? std::optional<QString>(ExchangeTimes::text(*m_before)) : std::nullopt;
}

} // namespace exchange
