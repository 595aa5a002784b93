#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <unordered_map>
#include <vector>

// The open connections by the address each comes from (see PeerAddress) and
// the phase each is in, so that one address holds at most its share in every
// phase: past it, one of its own connections gives way to the newcomer,
// never another address's, and with none to give way the newcomer is told
// to come back later. Either one is then closing, counted apart and bounded
// too (see HttpLimits). It decides only; the caller closes. It is kept on
// the HTTP library's thread alone and takes no lock.
namespace service {

class ConnectionTable {
public:
    using Clock = std::chrono::steady_clock;

    enum class Phase {
        Header,  // waiting for its first request's header
        Body,    // reading a request's body
        Served,  // its request waits for a worker, or its answer is made or sent
        Idle,    // kept open after an answer, waiting for its next request
        Closing, // told 408 or 503, its request read and dropped until it closes
    };
    // Whether bytes wait on a connection that the library has not read yet:
    // a request that has just come. Asked only of those waiting for a
    // header or for their next request.
    using Unread = std::function<bool(quint64 key)>;

    struct Admission {
        // Its address's share is taken by connections none of which may give
        // way: its request is to be told to come back later, and it is
        // closing from the start.
        bool overLimit = false;
        // The connection that gives way to it, 0 when none; it is closing
        // from now, and what is asked of it later is ignored.
        quint64 givesWay = 0;
        Phase phase = Phase::Header; // what it was doing, for the log
        // The address's oldest closing connection, to be closed at once as
        // its closing ones are at their bound; 0 when none. It no longer
        // counts.
        quint64 cut = 0;
    };

    // An address holds `perAddress` connections in its share and
    // `closingPerAddress` closing; one that has sent nothing may give way
    // once it is `silentAfter` old, and a body once it has been read so
    // long.
    ConnectionTable(unsigned perAddress, unsigned closingPerAddress, std::chrono::milliseconds silentAfter);

    // A new connection from `share`, in its header phase.
    Admission add(quint64 key, const QString& share, const Unread& unread, Clock::time_point now = Clock::now());
    // A closing connection stays closing.
    void enter(quint64 key, Phase phase, Clock::time_point now = Clock::now());
    void remove(quint64 key);
    // Connections in `share`'s share now, and closing.
    unsigned count(const QString& share) const;
    unsigned closing(const QString& share) const;
    // Connections in their addresses' shares, of all addresses.
    std::size_t counted() const { return m_counted; }

private:
    struct Entry {
        QString share;
        Phase phase = Phase::Header;
        quint64 since = 0;       // when its phase began, in the table's own order
        Clock::time_point began; // when its phase began
    };
    struct Share {
        std::vector<quint64> counted; // oldest first
        std::vector<quint64> closing; // oldest first
    };

    // Moves `key` from its share's count to its closing ones, first closing
    // the oldest of these if they are at their bound (returned, or 0).
    quint64 startClosing(Share& share, quint64 key);

    unsigned m_perAddress;
    unsigned m_closingPerAddress;
    std::chrono::milliseconds m_silentAfter;
    quint64 m_clock = 0;
    std::size_t m_counted = 0;
    std::unordered_map<quint64, Entry> m_entries;
    std::unordered_map<QString, Share> m_byShare;
};

} // namespace service
