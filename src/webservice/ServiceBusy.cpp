/*
 * Renders a busy-service wait as the sentence a window shows.
 */
#include "webservice/ServiceBusy.h"

#include <algorithm>

namespace webservice {

namespace {

QString seconds(qint64 ms)
{
    // Rounds up and counts a negative as 0, so 1 ms reads "1 second" and 1001 ms reads "2
    // seconds".
    const qint64 whole = (std::max<qint64>(ms, 0) + 999) / 1000;
    return whole == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(whole);
}

} // namespace

QString ServiceBusy::text() const
{
    const QString retry =
        retryInMs > 0 ? QStringLiteral("Trying again in ") + seconds(retryInMs) : QStringLiteral("Trying again now");
    return QStringLiteral("The web service is busy. %1; giving up in %2.").arg(retry, seconds(giveUpInMs));
}

} // namespace webservice
