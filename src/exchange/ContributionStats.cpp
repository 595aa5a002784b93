/*
 * Fetches and formats the contribution statistics. fetch makes two queries: the animation total,
 * read from the first row, and the ranking, read in pieces through a RowPieces whose take callback
 * appends contributors while it counts the bytes it keeps. A local flag tells a stop at the
 * program's own byte bound apart from a real failure, so a cut ranking still counts as a success,
 * with more set. lines renders the figures as window text, giving each share as a percentage of
 * kPossible.
 */
#include "exchange/ContributionStats.h"

#include "platform/OutsideText.h"
#include "webservice/RemoteQuery.h"

#include <algorithm>

namespace exchange {

using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::Recordset;
using webservice::RemoteQuery;
using webservice::RowPieces;
using webservice::ServiceStatement;
using webservice::Shape;
using webservice::SOAPSender;

ContributionFigures ContributionStats::fetch(SOAPSender& sender, const QString& serviceHost, const Progress& progress)
{
    ContributionFigures result;
    const QueryAnswer total = RemoteQuery(sender, serviceHost, Shape::AnimationTotal, {}, QueryRead::FirstRow);
    if (!total.ok) {
        result.error = total.error;
        return result;
    }
    bool ok = false;
    // An empty answer leaves ok false and ends in the error below, so a missing total is never
    // read as zero.
    result.total = total.rows.isEmpty() ? 0 : total.rows.value(0, 0).toLongLong(&ok);
    if (!ok) {
        result.error = QStringLiteral("The service's answer holds no count of animations.");
        return result;
    }
    // When the statement cannot be built, serviceStatement writes its reason into result.error,
    // and the partly filled result is returned.
    const std::optional<ServiceStatement> statement = serviceStatement(Shape::AnimationRanking, {}, &result.error);
    if (!statement)
        return result;
    QList<Contributor> ranking;
    qint64 namesBytes = 0;
    bool full = false; // at kMaxRankingBytes
    RowPieces pieces;
    pieces.rowsPerPiece = kPieceRows;
    pieces.mostRows = kMaxContributors;
    pieces.mostBytes = kMostAnswerBytes;
    pieces.progress = progress;
    // RemoteQuery calls this callback once per piece while it reads. Every capture is by
    // reference, so ranking, namesBytes and full hold the outcome once it returns.
    pieces.take = [&ranking, &namesBytes, &full](const Recordset& piece, QString* why) {
        const qsizetype antalColumn = piece.columnIndex(u"antal");
        const qsizetype madebyColumn = piece.columnIndex(u"madeby");
        // A piece without rows may lack the columns. A piece that has rows but lacks either column
        // fails the whole reading.
        if (!piece.isEmpty() && (antalColumn < 0 || madebyColumn < 0)) {
            *why = QStringLiteral("The service's answer holds no ranking of authors.");
            return false;
        }
        for (qsizetype row = 0; row < piece.rowCount(); ++row) {
            Contributor c{platform::shownOutsideText(piece.text(row, madebyColumn)),
                          piece.value(row, antalColumn).toLongLong()};
            const qint64 nameBytes = Recordset::textBytes(c.madeby);
            // The list's room as it will be once it has grown for this row.
            const qint64 listBytes =
                qint64(std::max(ranking.capacity(), 2 * (ranking.size() + 1))) * qint64(sizeof(Contributor));
            // The row that would cross the bound is not kept. Setting full makes the failed
            // reading below count as a cut ranking, not an error.
            if (namesBytes + nameBytes + listBytes > kMaxRankingBytes) {
                full = true;
                *why = QStringLiteral("the ranking kept has come");
                return false;
            }
            namesBytes += nameBytes;
            ranking.append(std::move(c));
        }
        return true;
    };
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    // A failure caused by the callback's own refusal keeps what was read. Any other failure
    // discards the ranking.
    if (!answer.ok && !full) {
        result.error = answer.error;
        return result;
    }
    // Drops the spare room that the growth estimate allowed for, so only the rows kept stay
    // allocated.
    ranking.squeeze();
    result.ranking = std::move(ranking);
    // more is set when the query itself stopped at one of its bounds or the byte bound above was
    // reached.
    result.more = answer.more || full;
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
    // The rank counts lines, so tied contributors get distinct ranks in the service's order.
    int rank = 1;
    for (const Contributor& c : figures.ranking) {
        // "00.00": at least two digits before the point, two after.
        QString share = QString::number(double(c.antal) / double(kPossible) * 100.0, 'f', 2);
        if (share.indexOf(QLatin1Char('.')) < 2)
            share.prepend(QLatin1Char('0'));
        // QString::number always writes '.', so the system's sign replaces it only after the
        // padding check.
        share.replace(QLatin1Char('.'), decimalPoint);
        // One arg() with every value: a name holding "%1" stays as written.
        out << QStringLiteral("#%1 : %2     %3 = %4%")
                   .arg(QString::number(rank++), c.madeby, QString::number(c.antal), share);
    }
    // Shown when fetch stopped short, so the reader knows the list is incomplete.
    if (figures.more)
        out << QStringLiteral("More contributors than these were not read.");
    return out;
}

} // namespace exchange
