#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace webservice {
class SOAPSender;
}

// The contribution statistics: how many characters have an animation author,
// out of every character that can have one, and the authors by count.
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

    static ContributionFigures fetch(webservice::SOAPSender& sender, const QString& serviceHost);

    // The window's lines: the total, a line holding one blank, one line per
    // author. `decimalPoint` is the system's decimal sign.
    static QStringList lines(const ContributionFigures& figures, QChar decimalPoint = QLatin1Char('.'));
};

} // namespace exchange
