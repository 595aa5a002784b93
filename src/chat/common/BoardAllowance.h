#pragma once

#include "chat/pacing/Budget.h"
#include "chat/pacing/TimeWindow.h"
#include "chat/protocol/Limits.h"

#include <algorithm>

namespace chat::common {

// What one student has spent of the board's pace, as the server counts it:
// posts tried (stored or refused) and whole boards sent, each a minute's
// worth, the bytes of those boards (protocol::kBoardBytesPerSecond), and
// when it was last told of a refused post and of posting too often. It goes
// with the rest of the student's allowance across renames and reconnects,
// so neither starts a new count.
struct BoardAllowance {
    pacing::TimeWindow posts;
    pacing::TimeWindow boards;
    pacing::Budget boardBytes{double(protocol::kBoardBytesPerSecond), protocol::kBoardBurstBytes, 0};
    pacing::TimeWindow postRefusalsShown;
    pacing::TimeWindow postRateTold;

    // How long a board request waits at nowMs: until intervalMs have passed
    // since the last board and the board budget is back at empty. The
    // server holds a request to it; a student's window reckons with it.
    qint64 boardWaitMs(qint64 nowMs, qint64 intervalMs)
    {
        const auto last = boards.last();
        const qint64 interval = last ? *last + intervalMs - nowMs : 0;
        return std::max(interval, boardBytes.spend(0, nowMs));
    }

    // How much of it is spent at nowMs: what happened within the minute,
    // and the part of the board budget's burst used.
    double spentShare(qint64 nowMs) const
    {
        return posts.spentShare(nowMs) + boards.spentShare(nowMs) + boardBytes.spentShare(nowMs)
               + postRefusalsShown.spentShare(nowMs) + postRateTold.spentShare(nowMs);
    }
};

} // namespace chat::common
