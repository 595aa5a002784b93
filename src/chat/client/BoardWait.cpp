#include "chat/client/BoardWait.h"

#include "chat/protocol/Limits.h"

#include <QDeadlineTimer>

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
}

void BoardWait::ended()
{
    m_waiting = false;
    m_anotherFollows = false;
    m_subjectBytes.reset();
    m_sentBy.reset();
}

void BoardWait::requested(bool partlyIn)
{
    if (partlyIn || isHalfIn()) {
        // The awaited board comes after the one arriving: its time is told
        // once that one is in.
        m_waiting = true;
        m_anotherFollows = true;
        m_sentBy.reset();
        return;
    }
    if (m_waiting)
        return; // the awaited board is the same, and so is its time
    m_waiting = true;
    reckonNext(m_clock());
}

void BoardWait::subjectsCame(qint64 bytes)
{
    m_subjectBytes = bytes;
}

void BoardWait::repliesCame(qint64 bytes)
{
    const qint64 now = m_clock();
    const qint64 board = m_subjectBytes.value_or(0) + bytes;
    m_subjectBytes.reset();
    if (!m_reckoned) {
        // From empty: all that the connection's first board tells.
        m_reckoned.emplace();
        m_reckoned->boardBytes.spend(protocol::kBoardBurstBytes, now);
    } else if (const qint64 balance = m_reckoned->boardBytes.balance(now); balance < 0) {
        // It was sent, so the budget was not below empty then.
        m_reckoned->boardBytes.giveBack(-balance, now);
    }
    m_reckoned->boards.add(now);
    m_reckoned->boardBytes.spend(board, now);

    if (!m_anotherFollows) {
        m_waiting = false;
        m_sentBy.reset();
        return;
    }
    m_anotherFollows = false;
    if (m_waiting)
        reckonNext(now);
}

void BoardWait::reckonNext(qint64 now)
{
    m_sentBy.reset();
    if (!m_reckoned)
        return;
    // A board that goes at once needs no time.
    if (const qint64 wait = m_reckoned->boardWaitMs(now, protocol::kBoardRequestIntervalMs); wait > 0)
        m_sentBy = now + wait + kSlackMs;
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
    return sign
           + QStringLiteral(": sent in at most %1.")
                 .arg(seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds));
}

} // namespace chat::client
