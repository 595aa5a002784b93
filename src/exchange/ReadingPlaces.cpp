/*
 * Picks the places a reading of stamped rows begins from, and judges each reading row by row.
 * ReadingPlaces first gives the cursor, or the held seconds below it, fetched once and walked
 * newest first. After those it gives the beginning. PlaceCheck is fed each row of that reading in
 * order and settles on Holds or Behind. Behind leads the caller to ask earlier() for the next
 * place. keep() then writes the cursor back or on, depending on whether any place was found
 * behind.
 */
#include "exchange/ReadingPlaces.h"

#include "exchange/ExchangeTimes.h"
#include "webservice/ServiceBounds.h"

namespace exchange {

ReadingPlaces::ReadingPlaces(const QString& cursor, HeldAt heldAt, HeldBefore heldBefore)
    : m_heldAt(std::move(heldAt))
    , m_heldBefore(std::move(heldBefore))
{
    // A time in the stamps' own form, so that it compares with them as text.
    const std::optional<QDateTime> time = ExchangeTimes::read(cursor);
    // A cursor that is no time is kept as it stands.
    m_cursor = time ? ExchangeTimes::text(*time) : cursor;
}

std::optional<ReadingPlaces::Place> ReadingPlaces::first(QString* error)
{
    // A cursor that is no time, an empty one too, is read from as it stands and is not checked.
    if (!ExchangeTimes::read(m_cursor))
        return Place{m_cursor, false};
    // A cursor in the horizon goes straight to the seconds below it, as if a reading had found the
    // service behind it.
    if (ExchangeTimes::inHorizon(m_cursor)) {
        m_movesBack = true;
        return next(error);
    }
    // When the callback fails, nothing is returned, with the reason it set.
    const std::optional<bool> held = m_heldAt(m_cursor, error);
    if (!held)
        return std::nullopt;
    return Place{m_cursor, *held};
}

std::optional<ReadingPlaces::Place> ReadingPlaces::earlier(QString* error)
{
    m_movesBack = true;
    return next(error);
}

std::optional<ReadingPlaces::Place> ReadingPlaces::next(QString* error)
{
    // The held seconds are fetched once, at the first call; later calls walk the list.
    if (!m_picked) {
        // A cursor in the horizon looks below the horizon stamp itself, so the seconds it gets lie
        // below the horizon.
        const QString below =
            ExchangeTimes::inHorizon(m_cursor) ? QString::fromLatin1(webservice::served::kHorizonStamp) : m_cursor;
        m_picked = m_heldBefore(below, error);
        if (!m_picked)
            return std::nullopt;
    }
    // Each call gives the next picked second, as checked. Once the list is used up, every call
    // gives an empty, unchecked place: the beginning.
    if (m_next < m_picked->size())
        return Place{m_picked->at(m_next++), true};
    return Place{};
}

std::optional<QString> ReadingPlaces::keep(const QString& folder, const QString& name, const QString& time,
                                           QString* error) const
{
    return m_movesBack ? ExchangeTimes::moveSettingBack(folder, name, time, error)
                       : ExchangeTimes::advanceSetting(folder, name, time, error);
}

PlaceCheck::PlaceCheck(const ReadingPlaces::Place& place, Rows rows)
    : m_place(place.from)
    , m_rows(rows)
    , m_checked(place.checked)
{
    // A Stamped check is open only for a checked place. A Restamped check is open for any place
    // that is a time. Otherwise it holds from the start.
    const bool judged = rows == Rows::Stamped ? place.checked : ExchangeTimes::read(place.from).has_value();
    m_verdict = judged ? Verdict::Open : Verdict::Holds;
}

PlaceCheck::Verdict PlaceCheck::row(const QString& second, bool held)
{
    // For Restamped, the first row settles an unchecked place as held. A checked place holds at a
    // row she holds or at one in the place's second; any other row leaves it open until ended().
    if (m_verdict == Verdict::Open && m_rows == Rows::Restamped) {
        if (!m_checked || held || (!second.isEmpty() && second == m_place))
            m_verdict = Verdict::Holds;
        return m_verdict;
    }
    // A row with no stamp, or one before the place (a service that does not
    // answer in order), shows nothing of it.
    if (m_verdict != Verdict::Open || second.isEmpty() || second < m_place)
        return m_verdict;
    // For example, with the place at second 05, a row of 05 she does not hold leaves the check
    // open; a row of 06 then makes it Behind.
    if (second > m_place)
        m_verdict = Verdict::Behind;
    else if (held)
        m_verdict = Verdict::Holds;
    return m_verdict;
}

PlaceCheck::Verdict PlaceCheck::ended()
{
    // Only an open check becomes Behind; a settled verdict stays.
    if (m_verdict == Verdict::Open)
        m_verdict = Verdict::Behind;
    return m_verdict;
}

} // namespace exchange
