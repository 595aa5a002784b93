#pragma once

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
// with a count while it arrives, keeping of each row its name and count, at
// most kMaxContributors rows and each name at most the characters the
// program shows of a text from outside (300 and "…"). A row then costs
// some 56 bytes and 2 a character of its name: an endless run of short names
// stops at the bound with a few MB held (6 MB measured, the reader's
// included), 28 MB at the very worst, where rows held as Recordset cells
// took some 300 MB up to the 64 MiB answer.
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
};

class ContributionStats {
public:
    // The characters that can have an animation: the divisor of every share.
    static constexpr qint64 kPossible = 21204;
    // Each contributor has at least one animation and each character at most
    // one, so there are at most as many contributors as characters that can
    // have an animation; this allows a service with twice as many. A ranking
    // with more is no answer to the request: it ends there.
    static constexpr qint64 kMaxContributors = 2 * kPossible;
    // Ranking rows read at a time.
    static constexpr int kPieceRows = 500;

    // How far the ranking has got: the answer's bytes and contributors so far.
    using Progress = std::function<void(qint64 bytes, qint64 contributors)>;

    static ContributionFigures fetch(webservice::SOAPSender& sender, const QString& serviceHost,
                                     const Progress& progress = {});

    // The window's lines: the total, a line holding one blank, one line per
    // author. `decimalPoint` is the system's decimal sign.
    static QStringList lines(const ContributionFigures& figures, QChar decimalPoint = QLatin1Char('.'));
};

} // namespace exchange
