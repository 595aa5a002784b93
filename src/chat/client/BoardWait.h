#pragma once

#include "chat/common/BoardAllowance.h"

#include <QString>

#include <functional>
#include <optional>

namespace chat::client {

// Whether the student's board is on its way, and what her board tab says of
// it. A request that went out puts the sign up; the next whole board, or
// the end of the connection, takes it down. A request sent while a board is
// arriving is answered by a board after that one (the server sent the
// arriving one before it heard the request), so the sign stays for it.
//
// The sign gives the latest time at which the teacher's computer sends the
// board, where the boards of this connection tell it; how long the board
// then takes to reach her is the link's, which the window cannot foresee.
// The server sends a board at most once an interval
// (protocol::kBoardRequestIntervalMs) and only while the board budget
// (kBoardBytesPerSecond) is not below empty, and only the boards this
// connection is sent spend from that budget while it lasts. Each of them
// left the server no later than its first bytes arrived, and while the
// budget was not below empty, so a budget reckoned from empty at each
// board's first bytes, less its bytes, is never above the server's: the
// time it gives is an upper bound, said as "at most". The rest of a board's
// arrival is the link's and is never taken for the server's holding. A
// board that came whole more than kSlowBoardMs after it is known to have
// left crossed a link that a time of the server's says little of (a class
// sharing it), so after one the sign gives no time until a board comes
// within it. What the server carried into the connection (from a reconnect,
// a restart, or new names of one address) the window cannot see, so before
// the connection's first board the sign gives no time; past the time it
// gave, it gives none either.
class BoardWait {
public:
    // Milliseconds of a steady clock (the system's by default).
    using Clock = std::function<qint64()>;
    // Added to the reckoned time for the server's timers on a busy machine.
    static constexpr qint64 kSlackMs = 1000;
    // The longest a board may take from leaving to coming whole for the
    // link to count as fast.
    static constexpr qint64 kSlowBoardMs = 1000;

    explicit BoardWait(Clock clock = {});

    // A connection opened: nothing of it is known yet.
    void opened();
    // A request went out. partlyIn: part of a board message has come in
    // already, which the server sent before it heard the request.
    void requested(bool partlyIn);
    // The first bytes of a board came (what follows them may take long).
    void boardBegan();
    // The board's two messages came, bytes as they travelled (terminator
    // included); the second makes the board whole.
    void subjectsCame(qint64 bytes);
    void repliesCame(qint64 bytes);
    // The connection ended: no board comes any more.
    void ended();

    bool isWaiting() const { return m_waiting; }
    // The subjects of a board came and its replies are still to come.
    bool isHalfIn() const { return m_subjectBytes.has_value(); }
    // The last whole board came slowly: the sign gives no time.
    bool isLinkSlow() const { return m_linkSlow; }
    // The clock's time by which the server sends the awaited board, when
    // the connection's boards tell it.
    std::optional<qint64> sentBy() const { return m_sentBy; }
    // The sign as the board tab shows it now; empty while none is up.
    QString text() const;

private:
    // When the server sends the next board, reckoned now.
    void reckonNext(qint64 now);

    Clock m_clock;
    bool m_waiting = false;
    bool m_anotherFollows = false; // the awaited board comes after the one arriving
    std::optional<qint64> m_subjectBytes;
    std::optional<qint64> m_beganAt; // the first bytes of the board arriving
    // The board budget and interval as this connection's boards tell them;
    // none before its first board.
    std::optional<common::BoardAllowance> m_reckoned;
    std::optional<qint64> m_sentBy;
    // The latest time the awaited board leaves, as reckoned: its time, or
    // the request when it goes at once (the server sends it when it hears).
    // Only what a board took past it tells of the link.
    std::optional<qint64> m_leavesBy;
    bool m_linkSlow = false;
};

} // namespace chat::client
