/*
 * Keeps, for each address, a budget of connections that do not join, a budget of new names, and
 * two lists of ended allowances: one kept by name and one shared. addressOf creates an entry on
 * first sight and prunes what is keptMs old, so each public call sees only recent allowances. join
 * looks for the name first, then the new-name pace, then the shared list; keep stores what a
 * joined connection spent, and forgetOld drops addresses that have rested.
 */
#include "chat/server/AddressLedger.h"

#include "chat/pacing/TimeWindow.h"

#include <algorithm>

namespace chat::server {

namespace {

double perSecond(int perMinute)
{
    // Turns a per-minute figure into the budget's rate, perMinute × 1000 / kMinuteMs; a negative
    // figure counts as zero.
    return double(std::max(0, perMinute)) * 1000.0 / double(pacing::TimeWindow::kMinuteMs);
}

} // namespace

AddressLedger::AddressLedger(const Figures& figures) : m_figures(figures) {}

AddressLedger::Address& AddressLedger::addressOf(const QString& address, qint64 nowMs)
{
    auto it = m_addresses.find(address);
    if (it == m_addresses.end())
        it = m_addresses
                 .emplace(address,
                          Address{pacing::Budget(perSecond(m_figures.connectionsPerMinute), m_figures.connectionBurst,
                                                 nowMs),
                                  pacing::Budget(perSecond(m_figures.newNamesPerMinute), m_figures.newNameBurst, nowMs),
                                  {},
                                  {}})
                 .first;
    dropOld(it->second, nowMs);
    return it->second;
}

void AddressLedger::dropOld(Address& a, qint64 nowMs) const
{
    // An entry goes once its age reaches keptMs exactly.
    const auto old = [&](const Ended& e) { return nowMs - e.at >= m_figures.keptMs; };
    std::erase_if(a.named, old);
    std::erase_if(a.shared, old);
}

bool AddressLedger::admit(const QString& address, qint64 nowMs)
{
    return addressOf(address, nowMs).connections.take(nowMs);
}

void AddressLedger::joined(const QString& address, qint64 nowMs)
{
    addressOf(address, nowMs).connections.giveBack(1, nowMs);
}

AddressLedger::Continued AddressLedger::join(const QString& address, const QString& name, qint64 nowMs)
{
    Address& a = addressOf(address, nowMs);
    // The newest that the name left: a student's own, and nobody else's.
    for (auto it = a.named.rbegin(); it != a.named.rend(); ++it)
        if (it->name == name) {
            Allowance own = it->allowance;
            // std::next(it).base() is the forward iterator to the element that it points at, so
            // the matching entry itself is erased.
            a.named.erase(std::next(it).base());
            return {std::move(own), false};
        }
    // Within the pace the result has no allowance and is not shared, so the connection keeps the
    // fresh allowance it already holds.
    if (a.newNames.take(nowMs))
        return {};
    // Past the pace the join is marked shared even when no shared allowance waits, so whatever it
    // then spends is later kept in the shared list.
    return {takeMostSpent(a.shared, nowMs), true};
}

void AddressLedger::keep(const QString& address, const QString& name, const Allowance& spent, bool shared, qint64 nowMs)
{
    // With keptMs at zero or less nothing is stored, since dropOld would treat the entry as old at
    // once.
    if (m_figures.keptMs <= 0)
        return;
    Address& a = addressOf(address, nowMs);
    (shared ? a.shared : a.named).push_back({name, nowMs, spent});
}

bool AddressLedger::rested(Address& a, qint64 nowMs) const
{
    // An address is forgotten only when nothing waits in it and both budgets are back at their
    // bursts.
    return a.named.empty() && a.shared.empty() && a.connections.balance(nowMs) >= m_figures.connectionBurst
           && a.newNames.balance(nowMs) >= m_figures.newNameBurst;
}

void AddressLedger::forgetOld(qint64 nowMs)
{
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        dropOld(it->second, nowMs);
        it = rested(it->second, nowMs) ? m_addresses.erase(it) : std::next(it);
    }
}

std::optional<Allowance> AddressLedger::takeMostSpent(std::vector<Ended>& ended, qint64 nowMs)
{
    if (ended.empty())
        return std::nullopt;
    // On a tie, max_element keeps the first, which is the earliest one kept.
    const auto most = std::max_element(ended.begin(), ended.end(), [nowMs](const auto& a, const auto& b) {
        return a.allowance.spent(nowMs) < b.allowance.spent(nowMs);
    });
    Allowance taken = most->allowance;
    ended.erase(most);
    return taken;
}

} // namespace chat::server
