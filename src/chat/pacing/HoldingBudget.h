#pragma once

#include "chat/pacing/Budget.h"

#include <algorithm>

namespace chat::pacing {

// A budget that holds a student's reading when spent: what one student may
// draw (a piece for every "draw", "width", "color" and "clear") or what
// reading her messages may cost (bytes). A bucket fills at a rate up to a
// burst; spent below empty, it tells how long the student is not to be
// read, but never less than kMinHoldMs: a student at the bound is read a
// few messages at a time, not woken for every one. Times are milliseconds
// of one monotonic clock.
class HoldingBudget {
public:
    static constexpr qint64 kMinHoldMs = 20;

    HoldingBudget(qint64 perSecond, qint64 burst, qint64 nowMs) : m_bucket(double(perSecond), burst, nowMs) {}

    // Takes amount out at nowMs; the milliseconds reading should now wait
    // (0 while the bucket is not below empty).
    qint64 spend(qint64 amount, qint64 nowMs)
    {
        const qint64 waitMs = m_bucket.spend(amount, nowMs);
        return waitMs > 0 ? std::max(waitMs, kMinHoldMs) : 0;
    }
    // What is left at nowMs; below 0 while in debt.
    qint64 balance(qint64 nowMs) { return m_bucket.balance(nowMs); }
    // How much of the burst is spent at nowMs (Budget::spentShare).
    double spentShare(qint64 nowMs) const { return m_bucket.spentShare(nowMs); }

private:
    Budget m_bucket;
};

} // namespace chat::pacing
