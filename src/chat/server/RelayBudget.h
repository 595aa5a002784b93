#pragma once

#include <QtGlobal>

namespace chat::server {

// What one student's messages may make the server send: a bucket that
// fills at bytesPerSecond up to burst bytes, from which every byte sent
// because of the student is taken. A bucket spent below empty tells how long
// the student is not to be read, so that the bucket is back at empty when
// reading goes on: a student sends, on average, no faster than the bucket
// fills, and a burst beyond its size waits instead of being queued for the
// others. Times are milliseconds of one monotonic clock.
class RelayBudget {
public:
    RelayBudget(qint64 bytesPerSecond, qint64 burst, qint64 nowMs);

    // Takes bytes out at nowMs; the milliseconds reading should now wait
    // (0 while the bucket is not below empty).
    qint64 spend(qint64 bytes, qint64 nowMs);
    // The bytes left at nowMs; below 0 while in debt.
    qint64 balance(qint64 nowMs);
    // How much of the burst is spent at nowMs: 0 when full, 1 when empty,
    // more while in debt.
    double spentShare(qint64 nowMs) const;

private:
    void refill(qint64 nowMs);
    double balanceAt(qint64 nowMs) const;

    qint64 m_rate;
    qint64 m_burst;
    double m_balance;
    qint64 m_at;
};

} // namespace chat::server
