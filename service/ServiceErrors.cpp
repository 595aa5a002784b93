#include "ServiceErrors.h"

#include "ServiceLog.h"

namespace service {

namespace {

constexpr const char* kWhat[ServiceErrors::kKinds] = {
    "a reading could not start",
    "a reading failed after it began",
};

QString oneLine(const QString& text)
{
    QString line = text.simplified();
    if (line.size() > ServiceErrors::kTextChars)
        line = line.left(ServiceErrors::kTextChars - 3) + QStringLiteral("...");
    return line;
}

} // namespace

ServiceErrors::ServiceErrors(Write write, Now now)
    : m_write(write ? std::move(write) : [](const QString& line) { qCWarning(lcService).noquote() << line; })
    , m_now(std::move(now))
{
}

ServiceErrors::~ServiceErrors()
{
    for (const QString& l : takeDue(true))
        m_write(l);
}

ServiceErrors::Clock::time_point ServiceErrors::now() const
{
    return m_now ? m_now() : Clock::now();
}

bool ServiceErrors::due(const Tally& tally, Clock::time_point at)
{
    return tally.pending > 0 && (!tally.written || at - *tally.written >= kMinute);
}

QString ServiceErrors::line(Tally& tally, int kind, Clock::time_point at)
{
    const quint64 n = std::exchange(tally.pending, 0);
    tally.written = at;
    if (n == 1)
        return QStringLiteral("%1: %2").arg(QLatin1String(kWhat[kind]), tally.text);
    const qint64 seconds =
        std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(at - tally.firstPending).count());
    return QStringLiteral("%1: %2 in the last %3 s, the last: %4")
        .arg(QLatin1String(kWhat[kind]))
        .arg(n)
        .arg(seconds)
        .arg(tally.text);
}

void ServiceErrors::note(Kind kind, const QString& text)
{
    std::optional<QString> due;
    {
        const std::lock_guard lock(m_mutex);
        const Clock::time_point at = now();
        Tally& tally = m_kinds[size_t(kind)];
        if (tally.pending++ == 0)
            tally.firstPending = at;
        tally.text = oneLine(text);
        if (ServiceErrors::due(tally, at))
            due = line(tally, int(kind), at);
        planLocked();
    }
    if (due)
        m_write(*due);
}

std::vector<QString> ServiceErrors::takeDue(bool all)
{
    std::vector<QString> lines;
    const std::lock_guard lock(m_mutex);
    const Clock::time_point at = now();
    for (int k = 0; k < kKinds; ++k)
        if (Tally& t = m_kinds[size_t(k)]; all ? t.pending > 0 : due(t, at))
            lines.push_back(line(t, k, at));
    planLocked();
    return lines;
}

void ServiceErrors::planLocked()
{
    Clock::time_point next = Clock::time_point::max();
    for (const Tally& t : m_kinds)
        if (t.pending > 0 && t.written)
            next = std::min(next, *t.written + kMinute);
    m_nextDue = next.time_since_epoch().count();
}

void ServiceErrors::flush()
{
    if (now().time_since_epoch().count() < m_nextDue.load(std::memory_order_relaxed))
        return;
    for (const QString& l : takeDue(false))
        m_write(l);
}

} // namespace service
