#pragma once

#include "chat/common/BoardAllowance.h"
#include "chat/pacing/Budget.h"
#include "chat/pacing/HoldingBudget.h"
#include "chat/pacing/TimeWindow.h"
#include "chat/protocol/Limits.h"

#include <tuple>

namespace chat::server {

// What one student has spent of what the server lets a student make it do.
// Its connection holds it; when the connection ends, it waits in the
// address's ledger (AddressLedger) for a minute under the student's name,
// and the next join under that name from that address takes it over, so a
// student who reconnects goes on where it was and a script that reconnects
// starts nothing afresh. Every budget here counts by the minute or refills
// by the second, so a minute in the ledger is as long as any of them
// remembers.
//
// Every member is a copyable value that tells how much of it is spent
// (spentShare(nowMs): what happened within the minute, or the part of a
// burst used), from which the ledger picks the most spent allowance. One
// more budget is carried across reconnects with the rest by a member below
// and its name in spent(); the ledger and the connections need nothing
// more.
struct Allowance {
    Allowance() = default;
    Allowance(const pacing::Budget& relayBudget, const pacing::HoldingBudget& drawBudget,
              const pacing::HoldingBudget& readBudget = {protocol::kReadBytesPerSecond, protocol::kReadBurstBytes, 0})
        : relay(relayBudget)
        , drawing(drawBudget)
        , reading(readBudget)
    {
    }

    // The bytes its messages made the server send (StudentConnection::charge).
    pacing::Budget relay{protocol::kRelayBytesPerSecond, protocol::kRelayBurstBytes, 0};
    // The pieces it drew: strokes, pen widths and colours, clears
    // (StudentConnection::chargeDrawing).
    pacing::HoldingBudget drawing{protocol::kDrawPiecesPerSecond, protocol::kDrawBurstPieces, 0};
    // What reading and handling every message it sent cost
    // (StudentConnection, protocol::kReadBytesPerSecond).
    pacing::HoldingBudget reading{protocol::kReadBytesPerSecond, protocol::kReadBurstBytes, 0};
    // Renames, refused ones included (Dispatcher).
    pacing::TimeWindow names;
    // When the teacher was shown that a name was refused: once a minute.
    pacing::TimeWindow nameRefusalsShown;
    // Its board posts and boards, kept by the board's own pace
    // (the classroom's BoardService).
    common::BoardAllowance board;

    // How much of the allowance is spent at nowMs, summed over its budgets.
    double spent(qint64 nowMs) const
    {
        return std::apply([nowMs](const auto&... budget) { return (budget.spentShare(nowMs) + ...); },
                          std::tie(relay, drawing, reading, names, nameRefusalsShown, board));
    }
};

} // namespace chat::server
