#include "chat/server/AddressLedger.h"

#include "chat/protocol/TimeWindow.h"

#include <algorithm>

namespace chat::server {

AddressLedger::AddressLedger(const Figures& figures) : m_figures(figures) {}

AddressLedger::Address& AddressLedger::addressOf(const QString& address, qint64 nowMs)
{
    const auto [it, added] = m_addresses.try_emplace(address, Address{double(m_figures.burst), nowMs, {}});
    Address& a = it->second;
    refill(a, nowMs);
    dropOld(a, nowMs);
    return a;
}

void AddressLedger::refill(Address& a, qint64 nowMs) const
{
    if (nowMs <= a.at)
        return;
    const double perMs = double(std::max(0, m_figures.perMinute)) / double(protocol::TimeWindow::kMinuteMs);
    a.places = std::min(double(m_figures.burst), a.places + double(nowMs - a.at) * perMs);
    a.at = nowMs;
}

void AddressLedger::dropOld(Address& a, qint64 nowMs) const
{
    std::erase_if(a.ended, [&](const Ended& e) { return nowMs - e.at >= m_figures.keptMs; });
}

bool AddressLedger::admit(const QString& address, qint64 nowMs)
{
    Address& a = addressOf(address, nowMs);
    if (a.places < 1)
        return false;
    a.places -= 1;
    return true;
}

void AddressLedger::giveBack(const QString& address, qint64 nowMs)
{
    Address& a = addressOf(address, nowMs);
    a.places = std::min(double(m_figures.burst), a.places + 1);
}

void AddressLedger::keep(const QString& address, const Allowance& spent, qint64 nowMs)
{
    if (m_figures.keptMs <= 0)
        return;
    addressOf(address, nowMs).ended.push_back({nowMs, spent});
}

std::optional<Allowance> AddressLedger::takeOver(const QString& address, qint64 nowMs)
{
    const auto it = m_addresses.find(address);
    if (it == m_addresses.end())
        return std::nullopt;
    std::vector<Ended>& ended = it->second.ended;
    dropOld(it->second, nowMs);
    if (ended.empty())
        return std::nullopt;
    const auto most = std::max_element(ended.begin(), ended.end(), [nowMs](const Ended& a, const Ended& b) {
        return a.allowance.spent(nowMs) < b.allowance.spent(nowMs);
    });
    Allowance taken = most->allowance;
    ended.erase(most);
    return taken;
}

void AddressLedger::forgetOld(qint64 nowMs)
{
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        refill(it->second, nowMs);
        dropOld(it->second, nowMs);
        const bool rested = it->second.places >= double(m_figures.burst) && it->second.ended.empty();
        it = rested ? m_addresses.erase(it) : std::next(it);
    }
}

} // namespace chat::server
