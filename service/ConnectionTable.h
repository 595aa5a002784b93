#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <unordered_map>
#include <vector>

// The open connections by the address each comes from (see PeerAddress) and
// the phase each is in, so that one address holds at most its share in every
// phase: past it, one of its own connections gives way to the newcomer,
// never another address's. It decides only; the caller closes. It is kept on
// the HTTP library's thread alone and takes no lock.
namespace service {

class ConnectionTable {
public:
    enum class Phase {
        Header, // waiting for its first request's header
        Body,   // reading a request's body
        Served, // its request waits for a worker, or its answer is made or sent
        Idle,   // kept open after an answer, waiting for its next request
    };
    // Whether bytes wait on a connection that the library has not read yet:
    // a request that has just come. Asked only of those waiting for a
    // header or for their next request.
    using Unread = std::function<bool(quint64 key)>;

    struct Admission {
        // Its address's share is taken by connections being served (and at
        // most one more past it, which gives way): its request is to be told
        // to come back later.
        bool overLimit = false;
        // The connection that gives way to it, 0 when none; it no longer
        // counts, and what is asked of it later is ignored.
        quint64 givesWay = 0;
        Phase phase = Phase::Header; // what it was doing, for the log
    };

    explicit ConnectionTable(unsigned perAddress);

    // A new connection from `share`, in its header phase.
    Admission add(quint64 key, const QString& share, const Unread& unread);
    void enter(quint64 key, Phase phase);
    void remove(quint64 key);
    // Connections counted for `share` now.
    unsigned count(const QString& share) const;

private:
    struct Entry {
        QString share;
        Phase phase = Phase::Header;
        quint64 since = 0; // when its phase began, in the table's own order
    };

    unsigned m_perAddress;
    quint64 m_clock = 0;
    std::unordered_map<quint64, Entry> m_entries;
    std::unordered_map<QString, std::vector<quint64>> m_byShare;
};

} // namespace service
