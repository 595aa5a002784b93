#include "ConnectionTable.h"

#include <algorithm>
#include <tuple>

namespace service {

ConnectionTable::ConnectionTable(unsigned perAddress) : m_perAddress(std::max(perAddress, 1u)) {}

ConnectionTable::Admission ConnectionTable::add(quint64 key, const QString& share, const Unread& unread)
{
    Admission admission;
    std::vector<quint64>& keys = m_byShare[share];
    if (keys.size() >= m_perAddress) {
        // The one least likely to be an honest request under way goes: a
        // client sends its whole header as soon as it connects, a connection
        // kept open is waiting for its program's next click, and a body may
        // be an upload over a slow link. One whose bytes wait unread is a
        // request that has just come, and stays; the socket is asked only of
        // those in line to go.
        struct Candidate {
            int rank;
            quint64 since;
            quint64 key;
            bool operator<(const Candidate& o) const { return std::tie(rank, since) < std::tie(o.rank, o.since); }
        };
        std::vector<Candidate> candidates;
        for (const quint64 k : keys) {
            const Entry& e = m_entries.at(k);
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
            keys.erase(std::find(keys.begin(), keys.end(), best->key));
            m_entries.erase(best->key);
        }
        // Those being served still fill the share (and one gave way that was
        // past it itself).
        admission.overLimit = keys.size() >= m_perAddress;
    }
    keys.push_back(key);
    m_entries[key] = {share, Phase::Header, ++m_clock};
    return admission;
}

void ConnectionTable::enter(quint64 key, Phase phase)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    it->second.phase = phase;
    it->second.since = ++m_clock;
}

void ConnectionTable::remove(quint64 key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    const auto share = m_byShare.find(it->second.share);
    std::vector<quint64>& keys = share->second;
    keys.erase(std::find(keys.begin(), keys.end(), key));
    if (keys.empty())
        m_byShare.erase(share);
    m_entries.erase(it);
}

unsigned ConnectionTable::count(const QString& share) const
{
    const auto it = m_byShare.find(share);
    return it == m_byShare.end() ? 0 : unsigned(it->second.size());
}

} // namespace service
