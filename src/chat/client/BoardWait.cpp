#include "chat/client/BoardWait.h"

#include "chat/protocol/Limits.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace chat::client {

BoardWait::BoardWait(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDeadlineTimer::current().deadline(); };
}

void BoardWait::opened()
{
    ended();
    m_reckoned.reset();
    m_linkSlow = false;
}

void BoardWait::ended()
{
    m_waiting = false;
    m_anotherFollows = false;
    m_subjectBytes.reset();
    m_beganAt.reset();
    m_sentBy.reset();
    m_leavesBy.reset();
}

void BoardWait::requested(bool partlyIn)
{
    if (partlyIn)
        boardBegan();
    if (partlyIn || isHalfIn()) {
        // The awaited board comes after the one arriving: its time is told
        // once that one is in.
        m_waiting = true;
        m_anotherFollows = true;
        m_sentBy.reset();
        m_leavesBy.reset();
        return;
    }
    if (m_waiting)
        return; // the awaited board is the same, and so is its time
    m_waiting = true;
    reckonNext(m_clock());
}

void BoardWait::boardBegan()
{
    if (!m_beganAt)
        m_beganAt = m_clock();
}

void BoardWait::subjectsCame(qint64 bytes)
{
    boardBegan();
    m_subjectBytes = bytes;
}

void BoardWait::repliesCame(qint64 bytes)
{
    const qint64 now = m_clock();
    // It left the server no later than its first bytes came; the rest of
    // its way is the link's.
    const qint64 left = m_beganAt.value_or(now);
    const qint64 board = m_subjectBytes.value_or(0) + bytes;
    m_subjectBytes.reset();
    m_beganAt.reset();
    m_linkSlow = now - std::min(left, m_leavesBy.value_or(left)) > kSlowBoardMs;
    if (!m_reckoned) {
        // From empty: all that the connection's first board tells.
        m_reckoned.emplace();
        m_reckoned->boardBytes.spend(protocol::kBoardBurstBytes, left);
    } else if (const qint64 balance = m_reckoned->boardBytes.balance(left); balance < 0) {
        // It was sent, so the budget was not below empty then.
        m_reckoned->boardBytes.giveBack(-balance, left);
    }
    m_reckoned->boards.add(left);
    m_reckoned->boardBytes.spend(board, left);

    if (!m_anotherFollows) {
        m_waiting = false;
        m_sentBy.reset();
        m_leavesBy.reset();
        return;
    }
    m_anotherFollows = false;
    if (m_waiting)
        reckonNext(now);
}

void BoardWait::reckonNext(qint64 now)
{
    m_sentBy.reset();
    m_leavesBy.reset();
    if (!m_reckoned)
        return;
    // A board that goes at once needs no time.
    const qint64 wait = m_reckoned->boardWaitMs(now, protocol::kBoardRequestIntervalMs);
    m_leavesBy = wait > 0 ? now + wait + kSlackMs : now;
    // Behind a slow link the server's time says little of when hers comes.
    if (wait > 0 && !m_linkSlow)
        m_sentBy = m_leavesBy;
}

QString BoardWait::text() const
{
    if (!m_waiting)
        return {};
    const QString sign = QStringLiteral("Your board is on its way");
    const qint64 left = m_sentBy ? *m_sentBy - m_clock() : 0;
    if (left <= 0)
        return sign + u'.';
    const qint64 seconds = (left + 999) / 1000;
    // When the teacher's computer sends it, not when it reaches her.
    return sign
           + QStringLiteral(": leaves in at most %1.")
                 .arg(seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds));
}

} // namespace chat::client
