/*
 * Builds the parts every connection shares from one HttpLimits. It keeps weak pointers from
 * connection keys to their answer streams, so the map never keeps an ended answer alive. streams()
 * hands back those still alive for stopping to end.
 */
#include "ServingContext.h"

#include "AnswerStream.h"
#include "ThreadDatabase.h"

namespace service {

ServingContext::ServingContext(const GetDataService& answers, HttpLimits bounds)
    : service(answers)
    , limits(bounds)
    , closings(bounds)
    , workers(bounds.answersAtOnce, bounds.answersPerAddress, bounds.queuedRequests,
              [] { ThreadDatabase::closeThisThread(); })
    , watchdog(closings)
    , table(bounds.connectionsPerAddress, bounds.closingPerAddress, bounds.silentAfter, bounds.connectedTogether)
{
    closings.startFlushing();
}

void ServingContext::keepStream(quint64 key, const std::shared_ptr<AnswerStream>& stream)
{
    const std::lock_guard lock(m_streamsMutex);
    // A second stream kept under the same key replaces the first.
    m_streams[key] = stream;
}

void ServingContext::dropStream(quint64 key)
{
    const std::lock_guard lock(m_streamsMutex);
    m_streams.erase(key);
}

std::vector<std::shared_ptr<AnswerStream>> ServingContext::streams()
{
    std::vector<std::shared_ptr<AnswerStream>> live;
    const std::lock_guard lock(m_streamsMutex);
    // A destroyed stream is skipped, but its entry stays until dropStream. The returned owning
    // copies let the caller act on each stream after the lock is released.
    for (const auto& [key, stream] : m_streams)
        if (auto s = stream.lock())
            live.push_back(std::move(s));
    return live;
}

} // namespace service
