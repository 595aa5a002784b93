#include "ConnectionTable.h"

#include <algorithm>
#include <tuple>

namespace service {

ConnectionTable::ConnectionTable(unsigned perAddress, unsigned closingPerAddress, std::chrono::milliseconds silentAfter)
    : m_perAddress(std::max(perAddress, 1u))
    , m_closingPerAddress(std::max(closingPerAddress, 1u))
    , m_silentAfter(silentAfter)
{
}

ConnectionTable::Admission ConnectionTable::add(quint64 key, const QString& share, const Unread& unread,
                                                Clock::time_point now)
{
    Admission admission;
    Share& mine = m_byShare[share];
    if (mine.counted.size() >= m_perAddress) {
        // The one least likely to be an honest request under way goes: a
        // client sends its whole header as soon as it connects, a connection
        // kept open is waiting for its program's next click, and a body may
        // be an upload over a slow link. One that has only just connected
        // may not have sent yet, a body only just begun is on its way, and
        // one whose bytes wait unread is a request that has just come: they
        // stay. The socket is asked only of those in line to go.
        struct Candidate {
            int rank;
            quint64 since;
            quint64 key;
            bool operator<(const Candidate& o) const { return std::tie(rank, since) < std::tie(o.rank, o.since); }
        };
        std::vector<Candidate> candidates;
        for (const quint64 k : mine.counted) {
            const Entry& e = m_entries.at(k);
            if ((e.phase == Phase::Header || e.phase == Phase::Body) && now - e.began < m_silentAfter)
                continue;
            if (e.phase != Phase::Served)
                candidates.push_back({e.phase == Phase::Header ? 0 : e.phase == Phase::Idle ? 1 : 2, e.since, k});
        }
        std::sort(candidates.begin(), candidates.end());
        const auto best = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return m_entries.at(c.key).phase == Phase::Body || !unread(c.key);
        });
        if (best != candidates.end()) {
            admission.givesWay = best->key;
            admission.phase = m_entries.at(best->key).phase;
            admission.cut = startClosing(mine, best->key);
        } else {
            admission.overLimit = true;
        }
    }
    m_entries[key] = {share, Phase::Header, ++m_clock, now};
    mine.counted.push_back(key);
    ++m_counted;
    if (admission.overLimit)
        admission.cut = startClosing(mine, key);
    return admission;
}

quint64 ConnectionTable::startClosing(Share& share, quint64 key)
{
    quint64 cut = 0;
    if (share.closing.size() >= m_closingPerAddress) {
        cut = share.closing.front();
        share.closing.erase(share.closing.begin());
        m_entries.erase(cut);
    }
    share.counted.erase(std::find(share.counted.begin(), share.counted.end(), key));
    --m_counted;
    share.closing.push_back(key);
    m_entries.at(key).phase = Phase::Closing;
    return cut;
}

void ConnectionTable::enter(quint64 key, Phase phase, Clock::time_point now)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.phase == Phase::Closing)
        return;
    it->second.phase = phase;
    it->second.since = ++m_clock;
    it->second.began = now;
}

void ConnectionTable::remove(quint64 key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    const auto share = m_byShare.find(it->second.share);
    std::vector<quint64>& keys = it->second.phase == Phase::Closing ? share->second.closing : share->second.counted;
    keys.erase(std::find(keys.begin(), keys.end(), key));
    if (it->second.phase != Phase::Closing)
        --m_counted;
    if (share->second.counted.empty() && share->second.closing.empty())
        m_byShare.erase(share);
    m_entries.erase(it);
}

unsigned ConnectionTable::count(const QString& share) const
{
    const auto it = m_byShare.find(share);
    return it == m_byShare.end() ? 0 : unsigned(it->second.counted.size());
}

unsigned ConnectionTable::closing(const QString& share) const
{
    const auto it = m_byShare.find(share);
    return it == m_byShare.end() ? 0 : unsigned(it->second.closing.size());
}

} // namespace service
