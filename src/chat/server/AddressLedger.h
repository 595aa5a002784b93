#pragma once

#include "chat/server/Allowance.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace chat::server {

// What the connections from each address have spent, for the connections
// that come after them. The allowance of a connection that ended waits here
// for keptMs; the next join from the same address takes over the most spent
// of those waiting, so connections opened one after another get no more
// than as many held side by side. And each address may open connections
// at once up to burst, then perMinute a minute; a connection that joined
// gives its place back when it ends, since its joins are counted as names
// in its allowance. Times are milliseconds of one monotonic clock.
class AddressLedger {
public:
    struct Figures {
        qint64 keptMs = protocol::kAllowanceKeptMs;
        int burst = protocol::kConnectionBurst;
        int perMinute = protocol::kConnectionsPerMinute;
    };

    explicit AddressLedger(const Figures& figures);

    // A connection from address may be served: false when the address has
    // opened connections faster than the pace allows.
    bool admit(const QString& address, qint64 nowMs);
    // A connection from address that joined has ended: its place comes back.
    void giveBack(const QString& address, qint64 nowMs);
    // What an ended connection from address had spent, for the next join.
    void keep(const QString& address, const Allowance& spent, qint64 nowMs);
    // The most spent allowance that a connection from address left within
    // keptMs, taken out; none when nothing waits.
    std::optional<Allowance> takeOver(const QString& address, qint64 nowMs);
    // Forgets what is older than keptMs, and the addresses with nothing
    // left to remember.
    void forgetOld(qint64 nowMs);

    std::size_t addressCount() const { return m_addresses.size(); }

private:
    struct Ended {
        qint64 at;
        Allowance allowance;
    };
    struct Address {
        double places; // connections it may open now
        qint64 at;     // when places was last refilled
        std::vector<Ended> ended;
    };

    Address& addressOf(const QString& address, qint64 nowMs);
    void refill(Address& a, qint64 nowMs) const;
    void dropOld(Address& a, qint64 nowMs) const;

    Figures m_figures;
    std::map<QString, Address> m_addresses;
};

} // namespace chat::server
