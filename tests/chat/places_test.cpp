// The places rule without sockets: who takes a place, who waits, who gives
// way, who is told the class is full, and when a hang-up frees a place.
#include "chat/server/Places.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

using chat::server::Places;

namespace {

// A case plays steps, separated by blanks, on connections numbered in the
// order they arrive (from 1):
//   a    a connection arrives        jN  connection N sends its join (in a
//   hN   N's peer hangs up               place: it has joined)
//   lN   N is gone, its hang-up      s   the free places are handed out
//        handled (leave)
// and gives every move the rule made, in order: "N>k" N takes place k, "N~"
// N gives way as more wait than the bound, "N^" N gives way for a join,
// "Nx" N is gone (hung up, never joined), "N!" N is told the class is full.
// `after` lists, per connection, where it ends: a place's number, w waiting,
// J a join waiting for a place, - nowhere.
struct PlacesCase {
    const char* name;
    int places;
    int waiting;
    const char* steps;
    const char* moves;
    const char* after;
};

const PlacesCase kCases[] = {
    {"connections take the places in the order they come, the rest wait", 2, 2, "a a a a", "1>0 2>1", "01ww"},
    {"past the waiting bound the one that waited longest without joining gives way, never the newest", 2, 2,
     "a j1 a a a a", "1>0 2>1 2~ 3>1", "0-1ww"},
    {"a join that finds every place taken takes the place of the one that waited longest", 2, 2, "a a a j3",
     "1>0 2>1 1^ 3>0", "-10"},
    {"a place that frees goes to the connection that has waited longest", 2, 2, "a j1 a a a l1 s", "1>0 2>1 3>0",
     "-10w"},
    {"every place joined: the next connection is told the class is full", 2, 2, "a j1 a j2 a", "1>0 2>1 3!", "01-"},
    {"every place joined: a join that waited is told the class is full", 2, 2, "a a a j1 j2 j3", "1>0 2>1 3!", "01-"},
    // A class whose programs restart together.
    {"a full class that hangs up: a newcomer waits for a place instead of being told it is full", 2, 2,
     "a j1 a j2 h1 a", "1>0 2>1", "01w"},
    {"a full class that hangs up and joins again before its hang-ups are handled: each join waits for a place and "
     "takes one once the hang-up is handled",
     2, 2, "a j1 a j2 h1 h2 a a j3 j4 l2 s l1 s", "1>0 2>1 3>1 4>0", "--10"},
    {"hang-ups pending at a join: the joins ahead take those places first, the one past them displaces a silent "
     "connection",
     3, 4, "a j1 a j2 a h1 h2 a a a j4 j5 j6", "1>0 2>1 3>2 3^ 6>2", "01-JJ2"},
    {"a hang-up that has not been seen frees nothing: the class is full", 2, 2, "a j1 a j2 a j3", "1>0 2>1 3!", "01-"},
    {"a connection arriving before the free places are handed out does not take a waiting join's place", 1, 2,
     "a j1 h1 a j2 l1 a s", "1>0 2>0", "-0w"},
    {"connections that never joined and hung up go first when room is needed", 2, 1, "a h1 a a a", "1>0 2>1 1x 3>0",
     "-10w"},
    {"a waiting join is not the one that gives way past the waiting bound", 1, 2, "a j1 h1 a j2 a a", "1>0 3~", "0J-w"},
};

std::string text(const Places::Moves& moves)
{
    std::ostringstream out;
    for (const Places::Move& m : moves) {
        out << (out.tellp() > 0 ? " " : "") << m.id;
        switch (m.kind) {
        case Places::Move::Kind::Seat: out << '>' << m.place; break;
        case Places::Move::Kind::GiveWay: out << (m.why == Places::Move::Why::JoinNeedsPlace ? '^' : '~'); break;
        case Places::Move::Kind::Gone: out << 'x'; break;
        case Places::Move::Kind::Full: out << '!'; break;
        }
    }
    return out.str();
}

TEST(Places, WhoTakesAPlaceWaitsGivesWayOrIsToldTheClassIsFull)
{
    for (const PlacesCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::set<Places::Id> hungUp;
        Places places(c.places, c.waiting, [&hungUp](Places::Id id) { return hungUp.contains(id); });
        Places::Id arrivals = 0;
        Places::Moves moves;
        const auto note = [&moves](const Places::Moves& more) { moves.insert(moves.end(), more.begin(), more.end()); };
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            const Places::Id n = step.size() > 1 ? std::stoull(step.substr(1)) : 0;
            switch (step[0]) {
            case 'a': note(places.arrive(++arrivals)); break;
            case 'j':
                if (places.placeOf(n) >= 0)
                    places.joined(n);
                else
                    note(places.join(n));
                break;
            case 'h': hungUp.insert(n); break;
            case 'l': places.leave(n); break;
            case 's': note(places.settle()); break;
            default: FAIL() << step;
            }
        }
        EXPECT_EQ(text(moves), c.moves);
        std::string after;
        for (Places::Id id = 1; id <= arrivals; ++id) {
            if (const int place = places.placeOf(id); place >= 0)
                after += char('0' + place);
            else
                after += places.joinWaits(id) ? 'J' : places.isWaiting(id) ? 'w' : '-';
        }
        EXPECT_EQ(after, c.after);
        // Nobody is in two places, and nobody waits for one while in one.
        for (int k = 0; k < places.placeCount(); ++k)
            if (const Places::Id id = places.holder(k); id != 0) {
                EXPECT_EQ(places.placeOf(id), k);
                EXPECT_FALSE(places.isWaiting(id));
            }
    }
}

} // namespace
