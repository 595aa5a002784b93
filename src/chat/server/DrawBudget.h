#pragma once

#include "chat/server/RelayBudget.h"

#include <algorithm>

namespace chat::server {

// What one student may draw: every drawing message ("draw", "width",
// "color", "clear") takes one piece from a bucket that fills at
// piecesPerSecond up to burst pieces. Spent below empty, it tells how long
// the student is not to be read, as the relay budget does for bytes, but
// never less than kMinHoldMs: a student at the bound is read a few pieces
// at a time, not woken for every piece. Times are milliseconds of one
// monotonic clock.
class DrawBudget {
public:
    static constexpr qint64 kMinHoldMs = 20;

    DrawBudget(qint64 piecesPerSecond, qint64 burst, qint64 nowMs) : m_pieces(piecesPerSecond, burst, nowMs) {}

    // Takes pieces out at nowMs; the milliseconds reading should now wait
    // (0 while the bucket is not below empty).
    qint64 spend(qint64 pieces, qint64 nowMs)
    {
        const qint64 waitMs = m_pieces.spend(pieces, nowMs);
        return waitMs > 0 ? std::max(waitMs, kMinHoldMs) : 0;
    }
    // The pieces left at nowMs; below 0 while in debt.
    qint64 balance(qint64 nowMs) { return m_pieces.balance(nowMs); }

private:
    RelayBudget m_pieces; // the same bucket, counting pieces
};

} // namespace chat::server
