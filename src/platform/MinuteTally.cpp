/*
 * Rate-limits log lines per kind. note counts each event into its Tally under the mutex and, when
 * the kind is due, builds the line there but calls the writer only after unlocking. flush,
 * flushAll and the destructor do the same for many kinds through take and writeAll. A kind is due
 * when it has pending events and has either never written or last wrote a minute or more ago, so
 * its first event writes at once.
 */
#include "platform/MinuteTally.h"

#include <algorithm>
#include <utility>

namespace platform {

MinuteTally::MinuteTally(std::vector<Kind> kinds, Write write, Now now)
    : m_write(std::move(write))
    , m_now(std::move(now))
{
    // Each Kind moves into its own Tally in list order, so a kind's index is its position in the
    // list.
    m_kinds.reserve(kinds.size());
    for (Kind& k : kinds) {
        m_kinds.emplace_back();
        m_kinds.back().kind = std::move(k);
    }
}

MinuteTally::~MinuteTally()
{
    flushAll();
}

MinuteTally::Clock::time_point MinuteTally::now() const
{
    return m_now ? m_now() : Clock::now();
}

bool MinuteTally::due(const Tally& tally, Clock::time_point at) const
{
    return tally.pending > 0 && (!tally.written || at - *tally.written >= kMinute);
}

QString MinuteTally::line(Tally& tally, Clock::time_point at)
{
    // Building a line resets the pending count and stamps the write time, so a line is built only
    // when it will be written.
    const quint64 n = std::exchange(tally.pending, 0);
    tally.written = at;
    // Seconds round up and are at least 1: events 0.2 s apart give 1 s, and a first event written
    // at once also gives 1.
    const qint64 seconds =
        std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(at - tally.firstPending).count());
    const QString& what = tally.kind.what;
    if (tally.kind.form == Form::Text)
        return n == 1 ? what + tally.detail
                      : QStringLiteral("%1%2 (%3 such lines in the last %4 s)")
                            .arg(what, tally.detail)
                            .arg(n)
                            .arg(seconds);
    const FrequentAddresses::Top top = tally.addresses.top();
    tally.addresses.clear();
    // The address table is cleared with each line, so the top address covers only the events of
    // this line.
    const QString address = top.address.isEmpty() ? QStringLiteral("an address not known") : top.address;
    QString text;
    if (n == 1) {
        text = QStringLiteral("%1: 1, from %2; more are counted and written once a minute").arg(what, address);
    } else {
        // An exact count shows alone; when an evicted entry's error makes it uncertain, only its
        // lower bound is shown.
        const QString caused =
            top.atLeast == top.atMost ? QString::number(top.atLeast) : QStringLiteral("at least %1").arg(top.atLeast);
        text = QStringLiteral("%1: %2 in the last %3 s, most from %4 (%5)")
                   .arg(what)
                   .arg(n)
                   .arg(seconds)
                   .arg(address, top.address.isEmpty() ? QStringLiteral("-") : caused);
    }
    if (!tally.detail.isEmpty())
        text += QStringLiteral("; the last: ") + tally.detail;
    return text;
}

void MinuteTally::count(int kind, const QString& address, const QString& detail)
{
    note(kind, address, detail, 1);
}

void MinuteTally::countUnaddressed(int kind, quint64 times)
{
    if (times > 0)
        note(kind, {}, {}, times);
}

void MinuteTally::note(int kind, const QString& address, const QString& detail, quint64 times)
{
    Q_ASSERT(kind >= 0 && kind < kinds());
    // The line is built under the lock but written after it, so the writer runs without the
    // tally's lock held.
    std::optional<QString> due;
    {
        const std::lock_guard lock(m_mutex);
        const Clock::time_point at = now();
        Tally& tally = m_kinds[size_t(kind)];
        if (!address.isEmpty())
            tally.addresses.add(address);
        if (!detail.isEmpty())
            tally.detail = detail;
        // firstPending marks the start of the span that the next line reports.
        if (tally.pending == 0)
            tally.firstPending = at;
        tally.pending += times;
        tally.total += times;
        if (this->due(tally, at))
            due = line(tally, at);
    }
    if (due)
        m_write(kind, *due);
}

void MinuteTally::setDetail(int kind, const QString& detail)
{
    Q_ASSERT(kind >= 0 && kind < kinds());
    const std::lock_guard lock(m_mutex);
    m_kinds[size_t(kind)].detail = detail;
}

MinuteTally::Lines MinuteTally::take(bool all)
{
    Lines lines;
    const std::lock_guard lock(m_mutex);
    const Clock::time_point at = now();
    for (size_t k = 0; k < m_kinds.size(); ++k)
        if (Tally& t = m_kinds[k]; all ? t.pending > 0 : due(t, at))
            lines.emplace_back(int(k), line(t, at));
    return lines;
}

void MinuteTally::writeAll(const Lines& lines) const
{
    for (const auto& [kind, l] : lines)
        m_write(kind, l);
}

void MinuteTally::flush()
{
    writeAll(take(false));
}

void MinuteTally::flushAll()
{
    writeAll(take(true));
}

std::optional<MinuteTally::Clock::time_point> MinuteTally::nextDue() const
{
    std::optional<Clock::time_point> next;
    const std::lock_guard lock(m_mutex);
    for (const Tally& t : m_kinds) {
        if (t.pending == 0)
            continue;
        // A kind never written is due at once, from its first pending event.
        const Clock::time_point at = t.written ? *t.written + kMinute : t.firstPending;
        if (!next || at < *next)
            next = at;
    }
    return next;
}

quint64 MinuteTally::total(int kind) const
{
    Q_ASSERT(kind >= 0 && kind < kinds());
    const std::lock_guard lock(m_mutex);
    return m_kinds[size_t(kind)].total;
}

} // namespace platform
