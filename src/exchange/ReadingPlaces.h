#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where a reading of the rows the service stamps begins ("lastpost" for the
// new words, "lastpost2" for the animations), and how it finds a service
// that is behind the learner's place: a new service, one restored from a
// backup, or one whose clock or rows were put right holds nothing at her
// place, and what it stamps from then on lies behind it, where no reading
// from her place looks.
//
// Each reading is asked from a place, a stamp's second (its rows come in the
// order of their stamps). Where she holds rows stamped in that second, the
// reading shows whether the service still has one of them (PlaceCheck). When
// it has none, the service is behind the place, and the next reading is asked
// from an earlier one: a second she holds rows of, the newest below the place
// first, then ever further back (the 1st, 2nd, 4th, 8th ... newest below
// it), and last the beginning. So a false sign (her rows of that second
// deleted or changed on the service) costs one reading more, and a service
// restored from a backup is read again from near the newest second it kept,
// in a few readings that stop at their first rows. A reading whose check
// can only end with its answer (the animations, PlaceCheck::Rows::Restamped)
// gives no seconds before the place and goes from it to the beginning.
//
// A place is never in the horizon the service shares
// (webservice::served::kHorizonStamp): no second follows it, so nothing
// stamped later would ever come. A cursor that stands there is read from the
// newest second below it she holds rows of, as if that reading had found the
// service behind the cursor. After a reading from an earlier place the
// cursor moves back to where that reading got (movesBack(), keep()), so a
// catch-up longer than one answer goes on from there at the next reading,
// and a place is kept, or moved on, only below the horizon.
namespace exchange {

class ReadingPlaces {
public:
    struct Place {
        // The second the reading is asked from; the beginning when empty,
        // and a cursor that is no time as it stands.
        QString from;
        // She holds rows stamped in it: the reading shows whether the
        // service is behind it.
        bool checked = false;
    };
    // Whether she holds rows stamped in `second`; nothing, with the reason,
    // when that could not be read.
    using HeldAt = std::function<std::optional<bool>(const QString& second, QString* error)>;
    // The seconds before `second` she holds rows of, newest first, those
    // `picked` takes of them.
    using HeldBefore = std::function<std::optional<QStringList>(const QString& second, QString* error)>;

    ReadingPlaces(const QString& cursor, HeldAt heldAt, HeldBefore heldBefore);

    // The place of the first reading; nothing, with the reason, on an error.
    std::optional<Place> first(QString* error);
    // The reading from the last place found the service behind it: the next
    // place back; nothing, with the reason, on an error.
    std::optional<Place> earlier(QString* error);
    // The cursor moves back to where the last reading got: it stood in the
    // horizon, or a reading found the service behind it.
    bool movesBack() const { return m_movesBack; }
    // Keeps `time`, where the last reading got, in the settings field `name`
    // of `folder` as the place the next one begins: back too where the
    // cursor moves back, else only on (ExchangeTimes::moveSettingBack,
    // advanceSetting). Returns what the field holds after; nothing, with the
    // reason, when it could not be read or written.
    std::optional<QString> keep(const QString& folder, const QString& name, const QString& time, QString* error) const;

    // Which of the seconds held, counted newest first from 1, are picked:
    // 1, 2, 4, 8 ...
    static bool picked(qint64 nth) { return nth > 0 && (nth & (nth - 1)) == 0; }

private:
    std::optional<Place> next(QString* error);

    QString m_cursor;
    HeldAt m_heldAt;
    HeldBefore m_heldBefore;
    std::optional<QStringList> m_picked; // then the beginning
    qsizetype m_next = 0;
    bool m_movesBack = false;
};

// What a reading from a place shows of the service, row by row in the
// service's order.
class PlaceCheck {
public:
    enum class Verdict {
        Open,   // nothing shown yet
        Holds,  // the service has one of her rows of the place (or the place is not checked)
        Behind, // it has none: rows past the place's second came first, or none came
    };
    // How her rows of the place are known in an answer.
    enum class Rows {
        // By their stamp too (a word: its id, stamp and text): the first row
        // past the place's second shows that none of hers is there.
        Stamped,
        // By what they are, whatever their stamp (an animation: its
        // character, which an upload again stamps later, so one of hers may
        // come anywhere): a row stamped in the place's second or one of hers
        // shows the service holds the place, and only the answer's end shows
        // it behind. Where she holds none of that second (a place no
        // download of hers recorded), any row shows it holds it. A place
        // that is no time, the beginning too, is not checked.
        Restamped,
    };
    explicit PlaceCheck(const ReadingPlaces::Place& place, Rows rows = Rows::Stamped);

    // A row of the answer: its stamp's second (empty when it has none) and
    // whether she holds it.
    Verdict row(const QString& second, bool held);
    // The answer has ended whole: a check still open is behind.
    Verdict ended();
    Verdict verdict() const { return m_verdict; }

private:
    QString m_place;
    Rows m_rows;
    bool m_checked;
    Verdict m_verdict = Verdict::Open;
};

} // namespace exchange
