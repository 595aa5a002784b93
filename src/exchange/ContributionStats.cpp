#include "exchange/ContributionStats.h"

#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

ContributionFigures ContributionStats::fetch(SOAPSender& sender, const QString& serviceHost)
{
    ContributionFigures result;
    const QueryAnswer total = RemoteQuery(sender, serviceHost, Shape::AnimationTotal, {});
    if (!total.ok) {
        result.error = total.error;
        return result;
    }
    bool ok = false;
    result.total = total.rows.isEmpty() ? 0 : total.rows.value(0, 0).toLongLong(&ok);
    if (!ok) {
        result.error = QStringLiteral("The service's answer holds no count of animations.");
        return result;
    }
    const QueryAnswer ranking = RemoteQuery(sender, serviceHost, Shape::AnimationRanking, {});
    if (!ranking.ok) {
        result.error = ranking.error;
        return result;
    }
    const qsizetype antalColumn = ranking.rows.columnIndex(u"antal");
    const qsizetype madebyColumn = ranking.rows.columnIndex(u"madeby");
    if (!ranking.rows.isEmpty() && (antalColumn < 0 || madebyColumn < 0)) {
        result.error = QStringLiteral("The service's answer holds no ranking of authors.");
        return result;
    }
    for (qsizetype row = 0; row < ranking.rows.rowCount(); ++row)
        result.ranking.append(
            {ranking.rows.text(row, madebyColumn), ranking.rows.value(row, antalColumn).toLongLong()});
    result.ok = true;
    return result;
}

QStringList ContributionStats::lines(const ContributionFigures& figures, QChar decimalPoint)
{
    QStringList out;
    out << QStringLiteral("Total Number of aninmations in database= %1 out of %2 possible")
               .arg(figures.total)
               .arg(kPossible);
    out << QStringLiteral(" ");
    int rank = 1;
    for (const Contributor& c : figures.ranking) {
        // "00.00": at least two digits before the point, two after.
        QString share = QString::number(double(c.antal) / double(kPossible) * 100.0, 'f', 2);
        if (share.indexOf(QLatin1Char('.')) < 2)
            share.prepend(QLatin1Char('0'));
        share.replace(QLatin1Char('.'), decimalPoint);
        // One arg() with every value: a name holding "%1" stays as written.
        out << QStringLiteral("#%1 : %2     %3 = %4%")
                   .arg(QString::number(rank++), c.madeby, QString::number(c.antal), share);
    }
    return out;
}

} // namespace exchange
