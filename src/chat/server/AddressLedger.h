#pragma once

#include "chat/pacing/Budget.h"
#include "chat/server/Allowance.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace chat::server {

// What the students behind each address have spent, for the connections
// that come after them, kept so that one student's script never costs its
// classmates behind the same router their place or their allowance.
//
// - Who a student is: its name. The allowance of a joined connection that
//   ended waits here for keptMs under the name it ended with; a join under
//   that name from that address goes on with it, and nothing else does.
// - New names: a join under a name that left nothing here starts afresh,
//   up to a pace for each address (newNameBurst at once, then
//   newNamesPerMinute a minute: a whole class arriving together). Past it a
//   new name still joins, but on the address's shared allowance: it goes on
//   with the most spent one that such joins left here, so a script joining
//   under ever new names gets no more than its connections side by side
//   and the pace.
// - Connections that never join: each address may open connectionBurst at
//   once, then connectionsPerMinute a minute, that do not join; a join gives
//   its connection's place back at once, so only connections that end
//   without joining spend the pace. One that comes past it is still taken
//   in (admit says so) but must join quickly.
//
// Times are milliseconds of one monotonic clock.
class AddressLedger {
public:
    struct Figures {
        qint64 keptMs = protocol::kAllowanceKeptMs;
        int connectionBurst = protocol::kConnectionBurst;
        int connectionsPerMinute = protocol::kConnectionsPerMinute;
        int newNameBurst = protocol::kNewNameBurst;
        int newNamesPerMinute = protocol::kNewNamesPerMinute;
    };

    explicit AddressLedger(const Figures& figures);

    // A connection from address opens: true when the address is within its
    // pace of connections that do not join (the connection takes a place in
    // it until it joins), false past it.
    bool admit(const QString& address, qint64 nowMs);
    // A connection that admit() let in within the pace has joined: its place
    // comes back.
    void joined(const QString& address, qint64 nowMs);

    // What a join from address goes on with.
    struct Continued {
        std::optional<Allowance> allowance; // none: it starts afresh
        bool shared = false;                // it joined past the new-name pace
    };
    // A join under name from address: what that name left within keptMs;
    // for a name that left nothing, a fresh allowance within the new-name
    // pace, past it the most spent shared one left there (taken out).
    Continued join(const QString& address, const QString& name, qint64 nowMs);
    // A joined connection from address ended under name: what it had spent,
    // for the next join under that name (or, when it joined on the shared
    // allowance, for the next join past the pace).
    void keep(const QString& address, const QString& name, const Allowance& spent, bool shared, qint64 nowMs);
    // Forgets what is older than keptMs, and the addresses with nothing
    // left to remember.
    void forgetOld(qint64 nowMs);

    std::size_t addressCount() const { return m_addresses.size(); }

private:
    struct Ended {
        QString name;
        qint64 at;
        Allowance allowance;
    };
    struct Address {
        pacing::Budget connections; // that do not join
        pacing::Budget newNames;
        std::vector<Ended> named;  // by the name each ended with
        std::vector<Ended> shared; // of joins past the new-name pace
    };

    Address& addressOf(const QString& address, qint64 nowMs);
    void dropOld(Address& a, qint64 nowMs) const;
    bool rested(Address& a, qint64 nowMs) const;
    // The most spent allowance of those waiting, taken out.
    static std::optional<Allowance> takeMostSpent(std::vector<Ended>& ended, qint64 nowMs);

    Figures m_figures;
    std::map<QString, Address> m_addresses;
};

} // namespace chat::server
