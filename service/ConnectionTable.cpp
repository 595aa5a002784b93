#include "ConnectionTable.h"

#include <algorithm>
#include <tuple>

namespace service {

ConnectionTable::ConnectionTable(unsigned perAddress, unsigned closingPerAddress, std::chrono::milliseconds silentAfter,
                                 std::chrono::milliseconds connectedTogether)
    : m_perAddress(std::max(perAddress, 1u))
    , m_closingPerAddress(std::max(closingPerAddress, 1u))
    , m_silentAfter(silentAfter)
    , m_connectedTogether(connectedTogether)
{
}

quint64 ConnectionTable::givingWay(const Share& share, const Sending& sending, Clock::time_point silentSince,
                                   Clock::time_point now) const
{
    // The one least likely to be an honest request under way goes: a client
    // sends its whole header as soon as it connects, a connection kept open
    // is waiting for its program's next click, and a body may be an upload
    // over a slow link. One that has only just connected may not have sent
    // yet, a body only just begun is on its way, and one whose bytes wait
    // unread is a request that has just come: they stay. The socket is
    // asked only of those in line to go.
    struct Candidate {
        int rank;
        quint64 since;
        quint64 key;
        bool operator<(const Candidate& o) const { return std::tie(rank, since) < std::tie(o.rank, o.since); }
    };
    std::vector<Candidate> candidates;
    for (const quint64 k : share.counted) {
        const Entry& e = m_entries.at(k);
        if ((e.phase == Phase::Header && e.began > silentSince)
            || (e.phase == Phase::Body && now - e.began < m_silentAfter))
            continue;
        if (e.phase != Phase::Served)
            candidates.push_back({e.phase == Phase::Header ? 0 : e.phase == Phase::Idle ? 1 : 2, e.since, k});
    }
    std::sort(candidates.begin(), candidates.end());
    const auto best = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return m_entries.at(c.key).phase == Phase::Body || !sending(c.key);
    });
    return best == candidates.end() ? 0 : best->key;
}

ConnectionTable::Admission ConnectionTable::add(quint64 key, const QString& share, const Sending& sending,
                                                Clock::time_point now)
{
    Admission admission;
    Share& mine = m_byShare[share];
    if (mine.counted.size() >= m_perAddress) {
        // The newcomer has sent nothing yet either: one of its address's
        // that has sent nothing goes only once it has had time to.
        if (const quint64 giver = givingWay(mine, sending, now - m_silentAfter, now)) {
            admission.givesWay = giver;
            admission.phase = m_entries.at(giver).phase;
            admission.cut = startClosing(mine, giver, sending);
        } else {
            admission.overLimit = true;
        }
    }
    m_entries[key] = {share, Phase::Header, ++m_clock, now};
    mine.counted.push_back(key);
    ++m_counted;
    if (admission.overLimit)
        admission.cut = startClosing(mine, key, sending);
    return admission;
}

ConnectionTable::Admission ConnectionTable::readmit(quint64 key, const Sending& sending, Clock::time_point now)
{
    Admission admission;
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.phase != Phase::Closing) {
        admission.overLimit = true;
        return admission;
    }
    Share& mine = m_byShare.at(it->second.share);
    if (mine.counted.size() >= m_perAddress) {
        // Its request has come, so one that has sent nothing since before
        // it connected gives way to it, however young: a flood that renews
        // its connections faster than `m_silentAfter` keeps none of its
        // address's newcomers out. One that connected with it, in the same
        // burst, may not have sent yet either.
        const quint64 giver = givingWay(mine, sending, it->second.began - m_connectedTogether, now);
        if (!giver) {
            admission.overLimit = true;
            return admission;
        }
        admission.givesWay = giver;
        admission.phase = m_entries.at(giver).phase;
    }
    // Out of the closing ones first, so that the one giving way takes its
    // place there without cutting another.
    mine.closing.erase(std::find(mine.closing.begin(), mine.closing.end(), key));
    if (admission.givesWay)
        startClosing(mine, admission.givesWay, sending);
    it->second = {it->second.share, Phase::Header, ++m_clock, now};
    mine.counted.push_back(key);
    ++m_counted;
    return admission;
}

quint64 ConnectionTable::roomIn(const Share& share, const Sending& sending, Clock::time_point now) const
{
    // Closing ones have been told, or have asked nothing; the oldest has had
    // the longest to read what it was told.
    for (const quint64 k : share.closing)
        if (!sending(k))
            return k;
    // Then one that has sent nothing for long (the oldest), or one kept open
    // after its answer (the longest), as in the share.
    std::pair<int, quint64> best{2, 0};
    quint64 chosen = 0;
    for (const quint64 k : share.counted) {
        const Entry& e = m_entries.at(k);
        const int rank = e.phase == Phase::Header && now - e.began >= m_silentAfter ? 0
                         : e.phase == Phase::Idle                                   ? 1
                                                                                    : 2;
        if (std::pair(rank, e.since) < best && !sending(k)) {
            best = {rank, e.since};
            chosen = k;
        }
    }
    return chosen;
}

quint64 ConnectionTable::makeRoom(const QString& share, const Sending& sending, Clock::time_point now)
{
    // One pass over the addresses; only one that would hold more than the
    // best so far is looked into.
    auto best = m_byShare.end();
    std::pair<std::size_t, bool> bestHeld{0, false};
    quint64 chosen = 0;
    for (auto it = m_byShare.begin(); it != m_byShare.end(); ++it) {
        const std::pair held{it->second.counted.size() + it->second.closing.size(), it->first == share};
        if (chosen && held <= bestHeld)
            continue;
        if (const quint64 k = roomIn(it->second, sending, now)) {
            best = it;
            bestHeld = held;
            chosen = k;
        }
    }
    if (!chosen)
        return 0;
    Share& s = best->second;
    if (m_entries.at(chosen).phase == Phase::Closing) {
        drop(s.closing, chosen);
    } else {
        drop(s.counted, chosen);
        --m_counted;
    }
    if (s.counted.empty() && s.closing.empty())
        m_byShare.erase(best);
    return chosen;
}

void ConnectionTable::drop(std::vector<quint64>& keys, quint64 key)
{
    keys.erase(std::find(keys.begin(), keys.end(), key));
    m_entries.erase(key);
}

quint64 ConnectionTable::startClosing(Share& share, quint64 key, const Sending& sending)
{
    quint64 cut = 0;
    if (share.closing.size() >= m_closingPerAddress) {
        // One whose client is sending its request may be an honest client
        // told to come back a moment ago: it reads its answer once its
        // request is in.
        const auto quiet =
            std::find_if(share.closing.begin(), share.closing.end(), [&](quint64 k) { return !sending(k); });
        cut = quiet != share.closing.end() ? *quiet : share.closing.front();
        drop(share.closing, cut);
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
