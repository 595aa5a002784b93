#pragma once

#include "chat/pacing/Budget.h"
#include "chat/pacing/TimeWindow.h"
#include "chat/protocol/Limits.h"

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

    // How much of it is spent at nowMs: what happened within the minute,
    // and the part of the board budget's burst used.
    double spentShare(qint64 nowMs) const
    {
        return posts.spentShare(nowMs) + boards.spentShare(nowMs) + boardBytes.spentShare(nowMs)
               + postRefusalsShown.spentShare(nowMs) + postRateTold.spentShare(nowMs);
    }
};

} // namespace chat::common
