/*
 * Feeds the service's errors into a MinuteTally whose text-form kinds follow ServiceErrors::Kind
 * in order, so that note's int(kind) picks the matching kind. Each text is squeezed to one bounded
 * line first. startFlushing starts the timed flushing thread on its first call only.
 */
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
        {QStringLiteral("a change could not be made: "), MinuteTally::Form::Text},
        {QStringLiteral("stored rows were not served: "), MinuteTally::Form::Text},
    };
}

QString oneLine(const QString& text)
{
    QString line = text.simplified();
    // Cut to kTextChars in all, the last three being dots: a 300-char text becomes its first 237
    // chars plus "...", 240.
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
}

void ServiceErrors::flush()
{
    m_tally.flush();
}

void ServiceErrors::startFlushing(std::chrono::milliseconds every)
{
    if (!m_flusher)
        m_flusher = std::make_unique<FlushingThread>(every, [this] { flush(); });
}

} // namespace service
