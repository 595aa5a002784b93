#pragma once

#include "chat/pacing/Budget.h"

#include <algorithm>

namespace chat::pacing {

// What one student may draw: every drawing message ("draw", "width",
// "color", "clear") takes one piece from a bucket that fills at
// piecesPerSecond up to burst pieces. Spent below empty, it tells how long
// the student is not to be read, as the reading budget does for bytes, but
// never less than kMinHoldMs: a student at the bound is read a few pieces
// at a time, not woken for every piece. Times are milliseconds of one
// monotonic clock.
class DrawBudget {
public:
    static constexpr qint64 kMinHoldMs = 20;

    DrawBudget(qint64 piecesPerSecond, qint64 burst, qint64 nowMs) : m_pieces(double(piecesPerSecond), burst, nowMs) {}

    // Takes pieces out at nowMs; the milliseconds reading should now wait
    // (0 while the bucket is not below empty).
    qint64 spend(qint64 pieces, qint64 nowMs)
    {
        const qint64 waitMs = m_pieces.spend(pieces, nowMs);
        return waitMs > 0 ? std::max(waitMs, kMinHoldMs) : 0;
    }
    // The pieces left at nowMs; below 0 while in debt.
    qint64 balance(qint64 nowMs) { return m_pieces.balance(nowMs); }
    // How much of the burst is spent at nowMs (Budget::spentShare).
    double spentShare(qint64 nowMs) const { return m_pieces.spentShare(nowMs); }

private:
    Budget m_pieces; // the same bucket, counting pieces
};

} // namespace chat::pacing
