/*
 * A token bucket whose balance is refilled lazily: every public call first brings the balance up
 * to date at the given time, and only then spends from it or adds to it.
 */
#include "chat/pacing/Budget.h"

#include <algorithm>
#include <cmath>

namespace chat::pacing {

Budget::Budget(double perSecond, qint64 burst, qint64 nowMs)
    : m_rate(std::max(1e-9, perSecond))
    , m_burst(std::max<qint64>(0, burst))
    , m_balance(double(m_burst))
    , m_at(nowMs)
{
}

double Budget::balanceAt(qint64 nowMs) const
{
    // A time at or before the last refill adds nothing, and refill never moves m_at back, so a
    // clock reading out of order never drains the bucket.
    if (nowMs <= m_at)
        return m_balance;
    return std::min(double(m_burst), m_balance + double(nowMs - m_at) * m_rate / 1000.0);
}

void Budget::refill(qint64 nowMs)
{
    m_balance = balanceAt(nowMs);
    m_at = std::max(m_at, nowMs);
}

double Budget::spentShare(qint64 nowMs) const
{
    return m_burst > 0 ? (double(m_burst) - balanceAt(nowMs)) / double(m_burst) : 0.0;
}

qint64 Budget::balance(qint64 nowMs)
{
    refill(nowMs);
    return qint64(std::floor(m_balance));
}

qint64 Budget::spend(qint64 amount, qint64 nowMs)
{
    refill(nowMs);
    m_balance -= double(std::max<qint64>(0, amount));
    if (m_balance >= 0)
        return 0;
    // Example: at 1000 per second, a balance of -50 gives ceil(50 * 1000 / 1000) = 50 ms; the
    // constructor's 1e-9 floor on the rate keeps this division finite.
    return qint64(std::ceil(-m_balance * 1000.0 / m_rate));
}

bool Budget::take(qint64 nowMs)
{
    refill(nowMs);
    if (m_balance < 1)
        return false;
    m_balance -= 1;
    return true;
}

void Budget::giveBack(qint64 amount, qint64 nowMs)
{
    refill(nowMs);
    m_balance = std::min(double(m_burst), m_balance + double(std::max<qint64>(0, amount)));
}

} // namespace chat::pacing
