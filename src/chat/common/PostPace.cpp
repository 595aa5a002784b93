/*
 * Refuses a student's board post while kMaxBoardPostsPerMinute posts have been sent within the
 * last kSpanMs. The refusal gives, in whole seconds, how long until the oldest of them leaves the
 * window. posted records each send at the clock's time.
 */
#include "chat/common/PostPace.h"

#include "chat/protocol/Limits.h"

#include <QDeadlineTimer>

namespace chat::common {

PostPace::PostPace(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDeadlineTimer::current().deadline(); };
}

QString PostPace::refusal(const QString& button) const
{
    const qint64 now = m_clock();
    if (m_sent.count(now) < protocol::kMaxBoardPostsPerMinute)
        return {};
    // The wait is rounded up: 1200 ms left reads "2 seconds".
    const qint64 seconds = (*m_sent.oldest(now) + kSpanMs - now + 999) / 1000;
    return QStringLiteral("At most %1 board posts a minute; wait a little. The post is kept: press \"%2\" again in "
                          "%3.")
        .arg(protocol::kMaxBoardPostsPerMinute)
        .arg(button, seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds));
}

void PostPace::posted()
{
    m_sent.add(m_clock());
}

} // namespace chat::common
