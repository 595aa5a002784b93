#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>
#include <unordered_set>
#include <vector>

namespace chat::server {

// Who holds the class's places, without sockets. Connections are named by
// the number of their arrival (from 1, the smaller came first); place k is
// socket k.
//
// Connections take the places in the order they come, joined or not (each
// the first free place, a new one while fewer than the class's places
// exist); past them a connection waits, at most `waiting` at once. A freed
// place goes to a join that waits for one, then to the connection that has
// waited longest.
//
// Connections that never join keep no student out: past the waiting bound,
// and when a join finds every place taken, the connection that has waited
// longest without joining gives way (told why and closed by the caller),
// never a newer one, never one that asked to join, never a student who
// joined. One that never joined and whose peer has hung up goes without a
// word (Gone); a join that finds every place taken looks for such ones
// first.
//
// A student who joined keeps her place until the server has seen her hang
// up and heard what she left (leave). A class whose programs restart
// together finds the places of those who have hung up taken, their hang-ups
// not yet handled: a newcomer then waits for such a place rather than being
// told the class is full, and a join waits for one (one join for each such
// place) until leave() frees it. The class is full, for a newcomer or a
// join, only while every place holds a student who joined and whose hang-up
// has not been seen.
//
// Whether a peer has hung up is asked of the probe when a decision needs it;
// once it has, that stays known.
class Places {
public:
    using Id = quint64;

    struct Move {
        enum class Kind {
            Seat,    // id takes place `place`; a join that waited is then handed over
            GiveWay, // id waited longest without joining and makes room: told why, closed
            Gone,    // id never joined and its peer has hung up: closed, no words
            Full,    // id is told the class is full and closed
        };
        enum class Why {
            None,
            TooManyWaiting, // past the waiting bound
            JoinNeedsPlace, // a join found every place taken
        };
        Kind kind;
        Id id;
        int place = -1;
        Why why = Why::None;
        bool operator==(const Move&) const = default;
    };
    using Moves = std::vector<Move>;
    using HangUpProbe = std::function<bool(Id)>;

    Places(int places, int waiting, HangUpProbe hasHungUp);

    // A new connection. With the class full it is refused (Full, its only
    // move) and not kept; otherwise it takes a free place or waits.
    Moves arrive(Id id);
    // Connection id, which holds no place, sends its join. It takes a
    // place (Seat), waits for the place of a student who has hung up (no
    // move for it: joinWaits), or is told the class is full.
    Moves join(Id id);
    // The student of connection id, in a place, has joined.
    void joined(Id id);
    // Connection id is gone or was closed: its place, or its wait, is given
    // up. Nothing moves into a freed place until settle().
    void leave(Id id);
    // Hands the free places out: to the joins that wait, in the order they
    // asked, then to the connections that have waited longest. A waiting
    // join whose student's place is no longer coming takes the place of the
    // one that waited longest without joining, or is told the class is full.
    Moves settle();

    // The places made so far: the socket array.
    int placeCount() const { return int(m_holders.size()); }
    // The connection in place k; 0 when the place is free.
    Id holder(int place) const;
    int placeOf(Id id) const;
    bool isWaiting(Id id) const;
    bool isJoined(Id id) const { return m_joined.contains(id); }
    // Its join waits for a place.
    bool joinWaits(Id id) const;
    int placed() const;
    int waiting() const { return int(m_waiting.size()); }

private:
    int freePlace();
    void seat(Id id, int place, Moves& moves);
    bool hasHungUp(Id id);
    // Every place is made and holds a student who joined.
    bool everyPlaceJoined() const;
    // Students in a place who joined and have hung up, unseen yet.
    int joinedHungUp();
    // Connections that never joined and whose peer has hung up go.
    void dropHungUp(Moves& moves);
    // The connection that came first among those not joined and not
    // joining: in a place, or (inPlaceOnly false) waiting too; 0 for none.
    Id longestWaiting(bool inPlaceOnly) const;
    void giveWay(Id id, Move::Why why, Moves& moves);
    void fill(Moves& moves);
    // A waiting join, the n-th in line: true once it has a place or is
    // refused, false while it waits.
    bool settleJoin(Id id, int ahead, Moves& moves);
    void removeWaiting(Id id);

    int m_places;
    int m_waitingBound;
    HangUpProbe m_probe;
    std::vector<Id> m_holders;
    std::deque<Id> m_waiting; // not in a place, the longest waiting first
    std::vector<Id> m_joins;  // waiting joins, in the order they asked
    std::unordered_set<Id> m_joined;
    std::unordered_set<Id> m_hungUp; // seen to have hung up
};

} // namespace chat::server
