#include "ServiceErrors.h"

#include "ServiceLog.h"

namespace service {

namespace {

std::vector<platform::MinuteTally::Kind> kinds()
{
    using platform::MinuteTally;
    return {
        {QStringLiteral("a reading could not start: "), MinuteTally::Form::Text},
        {QStringLiteral("a reading failed after it began: "), MinuteTally::Form::Text},
    };
}

QString oneLine(const QString& text)
{
    QString line = text.simplified();
    if (line.size() > ServiceErrors::kTextChars)
        line = line.left(ServiceErrors::kTextChars - 3) + QStringLiteral("...");
    return line;
}

} // namespace

ServiceErrors::ServiceErrors(Write write, platform::MinuteTally::Now now)
    : m_tally(kinds(), countedLines(std::move(write)), std::move(now))
{
}

void ServiceErrors::note(Kind kind, const QString& text)
{
    m_tally.count(int(kind), {}, oneLine(text));
    plan();
}

void ServiceErrors::flush()
{
    if (m_tally.now().time_since_epoch().count() < m_nextDue.load(std::memory_order_relaxed))
        return;
    m_tally.flush();
    plan();
}

void ServiceErrors::plan()
{
    m_nextDue = m_tally.nextDue().value_or(Clock::time_point::max()).time_since_epoch().count();
}

} // namespace service
