#pragma once

#include <QtGlobal>

namespace chat::pacing {

// A bucket that fills at a rate up to a burst, from which what is paced is
// taken: the bytes one student's messages make the server send, the pieces
// it draws, the connections and new names of an address. A bucket spent
// below empty tells how long the spender is to wait, so that the bucket is
// back at empty when it goes on: it spends, on average, no faster than the
// bucket fills, and a burst beyond its size waits instead of being queued
// for the others. Times are milliseconds of one monotonic clock.
class Budget {
public:
    Budget(double perSecond, qint64 burst, qint64 nowMs);

    // Takes amount out at nowMs; the milliseconds the spender should now
    // wait (0 while the bucket is not below empty).
    qint64 spend(qint64 amount, qint64 nowMs);
    // Takes one out when one is there at nowMs; false (nothing taken) when
    // the bucket holds less.
    bool take(qint64 nowMs);
    // Puts amount back, up to the burst.
    void giveBack(qint64 amount, qint64 nowMs);
    // What is left at nowMs; below 0 while in debt.
    qint64 balance(qint64 nowMs);
    // How much of the burst is spent at nowMs: 0 when full, 1 when empty,
    // more while in debt.
    double spentShare(qint64 nowMs) const;

private:
    void refill(qint64 nowMs);
    double balanceAt(qint64 nowMs) const;

    double m_rate; // per second
    qint64 m_burst;
    double m_balance;
    qint64 m_at;
};

} // namespace chat::pacing
