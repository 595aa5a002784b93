/*
 * Sends one collection page to the service as the bulk animation update of a character, with the
 * given day. The page is first rewritten by pageToSend and checked with AnimationPage::read. Only
 * a page that passes that check is sent, and the reason a page fails goes into the error.
 */
#include "exchange/BulkAnimationUpload.h"

#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

QString BulkAnimationUpload::pageToSend(const QString& page)
{
    return QString(page).replace(QLatin1String("</td>"), QLatin1String(" "));
}

BulkPageSent BulkAnimationUpload::send(SOAPSender& sender, const QString& serviceHost, const QString& page,
                                       qint64 nummer, const QDate& today)
{
    BulkPageSent result;
    const QString sent = pageToSend(page);
    QString why;
    if (!strokes::AnimationPage::read(sent, &why)) {
        result.error = QStringLiteral("The page is no stroke animation: ") + why;
        return result;
    }
    // Only the first row of the answer is read, and an ok answer is all that counts as success.
    const QueryAnswer answer =
        RemoteQuery(sender, serviceHost, Shape::BulkAnimationUpdate,
                    {today.toString(QStringLiteral("yyyy-MM-dd")), sent, nummer}, QueryRead::FirstRow);
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace exchange
