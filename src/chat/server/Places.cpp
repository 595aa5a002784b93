/*
 * Keeps, without sockets, which connection ids hold the places, which wait, which asked to join,
 * which joined and which were seen to hang up, and returns each decision as Moves for the caller
 * to carry out. arrive(), join() and settle() make moves. leave() only clears state, so a freed
 * place is handed on by the next settle(). m_holders grows lazily up to m_places, and 0 marks a
 * free slot. Ids rise with arrival, so the smallest unjoined id has waited longest. The probe is
 * asked only when a decision needs it, and its yes is cached until leave().
 */
#include "chat/server/Places.h"

#include <algorithm>
#include <utility>

namespace chat::server {

Places::Places(int places, int waiting, HangUpProbe hasHungUp)
    : m_places(places)
    , m_waitingBound(waiting)
    , m_probe(std::move(hasHungUp))
{
}

Places::Id Places::holder(int place) const
{
    // An index outside the places made reads as 0, the same as a free place.
    return place >= 0 && place < placeCount() ? m_holders[std::size_t(place)] : 0;
}

int Places::placeOf(Id id) const
{
    const auto at = std::ranges::find(m_holders, id);
    // Id 0 would otherwise find a free slot; it gets -1 instead.
    return id != 0 && at != m_holders.end() ? int(at - m_holders.begin()) : -1;
}

bool Places::isWaiting(Id id) const
{
    return std::ranges::find(m_waiting, id) != m_waiting.end();
}

bool Places::joinWaits(Id id) const
{
    return std::ranges::find(m_joins, id) != m_joins.end();
}

int Places::placed() const
{
    return int(std::ranges::count_if(m_holders, [](Id id) { return id != 0; }));
}

int Places::freePlace()
{
    // A freed slot is reused first. The array grows only when none is free and fewer than m_places
    // exist: with 3 places, {5,0,7} gives 1 and {5,6} grows to give 2.
    const auto at = std::ranges::find(m_holders, Id{0});
    if (at != m_holders.end())
        return int(at - m_holders.begin());
    if (placeCount() >= m_places)
        return -1;
    m_holders.push_back(0);
    return placeCount() - 1;
}

void Places::seat(Id id, int place, Moves& moves)
{
    // Takes the id out of both queues, so a seated id is never also waiting or joining.
    removeWaiting(id);
    std::erase(m_joins, id);
    m_holders[std::size_t(place)] = id;
    moves.push_back({Move::Kind::Seat, id, place});
}

bool Places::hasHungUp(Id id)
{
    // A yes is cached, so the probe is never asked about that id again before leave().
    if (m_hungUp.contains(id))
        return true;
    if (!m_probe || !m_probe(id))
        return false;
    m_hungUp.insert(id);
    return true;
}

bool Places::everyPlaceJoined() const
{
    // A place not yet made counts as room, so a class is full only when all m_places exist.
    return placeCount() >= m_places
           && std::ranges::all_of(m_holders, [this](Id id) { return id != 0 && m_joined.contains(id); });
}

int Places::joinedHungUp()
{
    int n = 0;
    for (const Id id : m_holders)
        n += id != 0 && m_joined.contains(id) && hasHungUp(id) ? 1 : 0;
    return n;
}

void Places::dropHungUp(Moves& moves)
{
    // Collected first because leave() erases from m_waiting and m_holders while they are being
    // walked. Joined holders and waiting joins are never dropped here.
    std::vector<Id> gone;
    for (const Id id : m_holders)
        if (id != 0 && !m_joined.contains(id) && hasHungUp(id))
            gone.push_back(id);
    for (const Id id : m_waiting)
        if (!joinWaits(id) && hasHungUp(id))
            gone.push_back(id);
    for (const Id id : gone) {
        leave(id);
        moves.push_back({Move::Kind::Gone, id});
    }
}

Places::Id Places::longestWaiting(bool inPlaceOnly) const
{
    Id first = 0;
    const auto consider = [&first](Id id) {
        if (first == 0 || id < first)
            first = id;
    };
    // Example: holders {4 unjoined, 9 joined} and waiting {2 joining, 6} consider 4, then 6, and
    // return 4.
    for (const Id id : m_holders)
        if (id != 0 && !m_joined.contains(id))
            consider(id);
    if (!inPlaceOnly)
        for (const Id id : m_waiting)
            if (!joinWaits(id)) {
                consider(id);
                // m_waiting is in arrival order, so its first non-joining id is its oldest and the
                // rest need not be looked at.
                break;
            }
    return first;
}

void Places::giveWay(Id id, Move::Why why, Moves& moves)
{
    leave(id);
    // Place -1: the mover is told why and closed, not seated.
    moves.push_back({Move::Kind::GiveWay, id, -1, why});
}

void Places::fill(Moves& moves)
{
    // The joins that wait come first, then the connections in the order
    // they came.
    while (!m_joins.empty()) {
        const int place = freePlace();
        if (place < 0)
            return;
        seat(m_joins.front(), place, moves);
    }
    while (!m_waiting.empty()) {
        const int place = freePlace();
        if (place < 0)
            return;
        seat(m_waiting.front(), place, moves);
    }
}

Places::Moves Places::arrive(Id id)
{
    Moves moves;
    // Only students who joined make the class full, and only while their
    // hang-ups are not waiting to be handled.
    if (everyPlaceJoined() && joinedHungUp() == 0) {
        moves.push_back({Move::Kind::Full, id});
        return moves;
    }
    m_waiting.push_back(id);
    fill(moves);
    // Past the bound the one that waited longest makes room; one that has
    // hung up goes without a word. Only that one is looked at: a flood past
    // the bound would otherwise have every connection looked at for each
    // newcomer.
    while (waiting() > m_waitingBound) {
        const Id longest = longestWaiting(false);
        if (longest == 0)
            break;
        if (hasHungUp(longest)) {
            leave(longest);
            moves.push_back({Move::Kind::Gone, longest});
        } else
            giveWay(longest, Move::Why::TooManyWaiting, moves);
        fill(moves);
    }
    return moves;
}

Places::Moves Places::join(Id id)
{
    Moves moves;
    // Holders, unknown ids and repeated joins get no moves.
    if (!isWaiting(id) || joinWaits(id))
        return moves;
    m_joins.push_back(id);
    // Its index is the number of joins ahead of it.
    settleJoin(id, int(m_joins.size()) - 1, moves);
    return moves;
}

bool Places::settleJoin(Id id, int ahead, Moves& moves)
{
    // Hung-up connections that never joined are cleared only when no place is free, so the probe
    // is not asked otherwise.
    int place = freePlace();
    if (place < 0) {
        dropHungUp(moves);
        place = freePlace();
    }
    if (place >= 0) {
        seat(id, place, moves);
        return true;
    }
    // A student who has hung up frees her place once what she left is
    // heard: the joins ahead of this one take such places first.
    if (joinedHungUp() > ahead)
        return false;
    if (const Id longest = longestWaiting(true); longest != 0) {
        // Read before giveWay(), whose leave() zeroes that slot; the joiner then takes the same
        // slot.
        place = placeOf(longest);
        giveWay(longest, Move::Why::JoinNeedsPlace, moves);
        seat(id, place, moves);
        return true;
    }
    // Refused joins leave every list, so the caller only closes them.
    leave(id);
    moves.push_back({Move::Kind::Full, id});
    return true;
}

Places::Moves Places::settle()
{
    Moves moves;
    // n advances only while a join keeps waiting. A settled join is erased from m_joins, so the
    // same index then holds the next one.
    for (int n = 0; n < int(m_joins.size());) {
        if (!settleJoin(m_joins[std::size_t(n)], n, moves))
            ++n;
    }
    fill(moves);
    return moves;
}

void Places::joined(Id id)
{
    // Only a connection in a place can be marked as joined.
    if (placeOf(id) >= 0)
        m_joined.insert(id);
}

void Places::leave(Id id)
{
    // Clears the id from every list and the cache, but leaves the slot free for settle().
    if (const int place = placeOf(id); place >= 0)
        m_holders[std::size_t(place)] = 0;
    removeWaiting(id);
    std::erase(m_joins, id);
    m_joined.erase(id);
    m_hungUp.erase(id);
}

void Places::removeWaiting(Id id)
{
    if (const auto at = std::ranges::find(m_waiting, id); at != m_waiting.end())
        m_waiting.erase(at);
}

} // namespace chat::server
