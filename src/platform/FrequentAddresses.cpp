/*
 * Space-saving count over a fixed array whose first m_used entries are in use. add bumps a held
 * address, fills a free entry, or takes over the entry with the lowest count.
 */
#include "platform/FrequentAddresses.h"

#include <algorithm>

namespace platform {

void FrequentAddresses::add(const QString& address)
{
    const auto used = m_entries.begin() + m_used;
    if (const auto held = std::find_if(m_entries.begin(), used, [&](const Entry& e) { return e.address == address; });
        held != used) {
        ++held->count;
        return;
    }
    if (m_used < kEntries) {
        m_entries[size_t(m_used++)] = {address, 1, 0};
        return;
    }
    Entry& fewest = *std::min_element(m_entries.begin(), m_entries.end(),
                                      [](const Entry& a, const Entry& b) { return a.count < b.count; });
    // The newcomer starts at the evicted count plus one and keeps that count as its error:
    // evicting a count of 4 gives count 5, error 4.
    fewest = {address, fewest.count + 1, fewest.count};
}

FrequentAddresses::Top FrequentAddresses::top() const
{
    const auto used = m_entries.begin() + m_used;
    const auto most =
        std::max_element(m_entries.begin(), used, [](const Entry& a, const Entry& b) { return a.count < b.count; });
    if (most == used)
        return {};
    return {most->address, most->count - most->error, most->count};
}

void FrequentAddresses::clear()
{
    for (Entry& e : m_entries)
        e = {};
    m_used = 0;
}

} // namespace platform
