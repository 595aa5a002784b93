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
// to come back later; but once its request has come, it takes the place of
// one of its address's that has sent nothing. Either one is then closing,
// counted apart and bounded too (see HttpLimits). At the most connections
// the service takes, it names the one to close for a newcomer. It decides
// only; the caller closes. It is kept on the HTTP library's thread alone and
// takes no lock.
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
    // Whether a connection's client is sending a request the service has
    // not read whole: bytes wait on it that the library has not read yet (a
    // request that has just come), or, closing, its request is being read
    // and dropped. Asked only of those in line to give way or be closed.
    using Sending = std::function<bool(quint64 key)>;

    struct Admission {
        // Its address's share is taken by connections none of which may give
        // way: its request is to be told to come back later, and it is
        // closing from the start (until readmit takes it back).
        bool overLimit = false;
        // The connection that gives way to it, 0 when none; it is closing
        // from now, and what is asked of it later is ignored.
        quint64 givesWay = 0;
        Phase phase = Phase::Header; // what it was doing, for the log
        // One of the address's closing connections, to be closed at once as
        // these are at their bound: the oldest whose client is not sending,
        // else the oldest; 0 when none. It no longer counts.
        quint64 cut = 0;
    };

    // An address holds `perAddress` connections in its share and
    // `closingPerAddress` closing; one that has sent nothing may give way
    // to a newcomer once it is `silentAfter` old, or to a newcomer whose
    // request has come once it connected `connectedTogether` before that
    // one; a body once it has been read `silentAfter`.
    ConnectionTable(unsigned perAddress, unsigned closingPerAddress, std::chrono::milliseconds silentAfter,
                    std::chrono::milliseconds connectedTogether);

    // A new connection from `share`, in its header phase.
    Admission add(quint64 key, const QString& share, const Sending& sending, Clock::time_point now = Clock::now());
    // The request of a newcomer told at once to come back has come (its
    // header is whole): it takes its place in its address's share after
    // all, if there is room, or if one of the address's may give way to it,
    // first one that has sent nothing (or part of a header) since
    // `connectedTogether` before the newcomer connected, however young.
    // `overLimit` when it stays closing; its request is then told to come
    // back later.
    Admission readmit(quint64 key, const Sending& sending, Clock::time_point now = Clock::now());
    // With the most connections open that the service takes: the one to
    // close at once for a newcomer, 0 when none may go. It is taken from
    // the address holding the most (the newcomer's own `share` first among
    // equals) that has one which may go: its oldest closing one whose client
    // is not sending, else its oldest that has sent nothing (or part of a
    // header) for `silentAfter`, else the one kept open longest after its
    // answer. Never one that is sending or reading, nor one only just
    // connected. It no longer counts.
    quint64 makeRoom(const QString& share, const Sending& sending, Clock::time_point now = Clock::now());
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

    // The one of `share`'s counted connections that may give way to a
    // newcomer (0 when none): one in its header phase since `silentSince`
    // or before, then one kept open after its answer, then a body after
    // `m_silentAfter`.
    quint64 givingWay(const Share& share, const Sending& sending, Clock::time_point silentSince,
                      Clock::time_point now) const;
    // Moves `key` from its share's count to its closing ones, first closing
    // one of these if they are at their bound (returned, or 0).
    quint64 startClosing(Share& share, quint64 key, const Sending& sending);
    // The one of `share`'s that may be closed for a newcomer at the most
    // connections (see makeRoom), 0 when none.
    quint64 roomIn(const Share& share, const Sending& sending, Clock::time_point now) const;
    // Takes `key` out of `keys`, and out of the table.
    void drop(std::vector<quint64>& keys, quint64 key);

    unsigned m_perAddress;
    unsigned m_closingPerAddress;
    std::chrono::milliseconds m_silentAfter;
    std::chrono::milliseconds m_connectedTogether;
    quint64 m_clock = 0;
    std::size_t m_counted = 0;
    std::unordered_map<quint64, Entry> m_entries;
    std::unordered_map<QString, Share> m_byShare;
};

} // namespace service
