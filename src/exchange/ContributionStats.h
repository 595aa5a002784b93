#pragma once

#include "webservice/ServiceBounds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace webservice {
class SOAPSender;
}

// The contribution statistics: how many characters have an animation author,
// out of every character that can have one, and the authors by count.
//
// The total is one row: its reading ends after it. The ranking is one row
// per contributor, as many as there are contributors: it is read in pieces
// (of 500 rows or 1 MiB, RowPieces) with a count while it arrives, keeping
// of each row its name and count, each name at most the characters the
// program shows of a text from outside (300 and "…"). What it keeps is
// counted in bytes (a Contributor's 32 and its name's block, an empty name's
// entry too) and ends at kMaxRankingBytes; the reading ends there, at
// kMaxContributors rows or at kMostAnswerBytes of the answer, whichever
// comes first, and the window shows the contributors read, most animations
// first, and says the rest was not read. So whatever the service sends,
// names of any length among them, the ranking holds at most 8 MiB kept and
// a piece (under 2.6 MiB) beside the answer's reading (RemoteQuery.h; an
// honest ranking of 21,204 contributors keeps some 2 MB), where a piece of
// 500 rows of the longest names took up to 128 MiB: 22 to 24 MiB resident at
// its peak, eight at once on one core, where it was 150 MiB.
namespace exchange {

struct Contributor {
    QString madeby;
    qint64 antal = 0;
};

struct ContributionFigures {
    bool ok = false;
    QString error;
    qint64 total = 0;
    QList<Contributor> ranking; // most animations first, ties as the service gives them
    // The ranking ended at a bound of the program's before the answer's end:
    // more contributors may follow those read.
    bool more = false;
};

class ContributionStats {
public:
    // The characters that can have an animation: the divisor of every share.
    static constexpr qint64 kPossible = 21204;
    // Each contributor has at least one animation and each character at most
    // one, so there are at most as many contributors as characters that can
    // have an animation; this allows a service with twice as many. The
    // reading ends there.
    static constexpr qint64 kMaxContributors = 2 * kPossible;
    // Ranking rows read at a time.
    static constexpr int kPieceRows = 500;
    // The most the ranking keeps, in bytes: 42,408 contributors with names
    // of some 60 characters (an honest ranking of 21,204 names of 10 takes
    // some 2 MB).
    static constexpr qint64 kMaxRankingBytes = qint64{8} * 1024 * 1024;
    // The most of the answer read: under the service's own answer bound (48
    // MiB), so that a ranking larger than that is shown as far as it goes,
    // rather than cut by the service every time; room for 42,408 rows with
    // names of 300 characters.
    static constexpr qint64 kMostAnswerBytes = qint64{16} * 1024 * 1024;
    static_assert(kMostAnswerBytes < webservice::served::kMostAnswerBytes);

    // How far the ranking has got: the answer's bytes and contributors so far.
    using Progress = std::function<void(qint64 bytes, qint64 contributors)>;

    static ContributionFigures fetch(webservice::SOAPSender& sender, const QString& serviceHost,
                                     const Progress& progress = {});

    // The window's lines: the total, a line holding one blank, one line per
    // author. `decimalPoint` is the system's decimal sign.
    static QStringList lines(const ContributionFigures& figures, QChar decimalPoint = QLatin1Char('.'));
};

} // namespace exchange
