/*
 * Reserves a character on the service in two steps and later uploads its animation. reserveNext
 * asks for a free character, reads its keys and texts from the first row, then reserves it by
 * chineseid under today's date. When the reservation fails with the service's no-row-changed
 * fault, it starts over with a fresh query, up to kMaxAttempts times. deliver wraps the stroke
 * data into an animation page and uploads it under nummer; the same fault marks the character as
 * already animated. radicalShapes turns the radical number before the dot into traditional and
 * simplified shape characters.
 */
#include "exchange/CharacterReservation.h"

#include "input/RadicalCodes.h"
#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"
#include "webservice/ServiceProtocol.h"

namespace exchange {

namespace protocol = webservice::protocol;
using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString radicalCharacter(const QString& code)
{
    // "&H" and four hexadecimal digits; anything else stands for no shape.
    bool ok = false;
    // mid(2) drops the two-character prefix and the rest is read as base 16. The prefix is checked
    // below, so an unprefixed code is refused even when its tail happens to parse.
    const uint value = code.mid(2).toUInt(&ok, 16);
    // Zero and anything above 0xffff give an empty shape, since the result must fit one UTF-16
    // unit.
    if (!code.startsWith(QLatin1String("&H")) || !ok || value == 0 || value > 0xffff)
        return QString();
    return QString(QChar(char16_t(value)));
}

} // namespace

bool CharacterReservation::isNoRowChanged(const QString& error)
{
    // Matched as a suffix, so the fault text may carry any wording before the protocol's marker.
    return error.endsWith(QLatin1String(protocol::kNoRowChanged));
}

ReservedCharacter CharacterReservation::reserveNext(SOAPSender& sender, const QString& serviceHost, const QDate& today)
{
    ReservedCharacter result;
    // Each pass asks afresh for a free character, because the one offered last was reserved by
    // someone else between the two queries.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QueryAnswer free = RemoteQuery(sender, serviceHost, Shape::FreeCharacter, {}, QueryRead::FirstRow);
        if (!free.ok) {
            result.error = free.error;
            return result;
        }
        // An empty answer is not a failure of the query: noneFree tells the caller that waiting
        // will not help.
        if (free.rows.isEmpty()) {
            result.noneFree = true;
            result.error = QStringLiteral("The service has no free character left.");
            return result;
        }
        bool numbers = false;
        bool ids = false;
        // Both keys must parse. nummer is what deliver later uploads under, and chineseid is what
        // the reservation below sends.
        result.nummer = free.rows.value(0, u"nummer").toLongLong(&numbers);
        result.chineseid = free.rows.value(0, u"chineseid").toLongLong(&ids);
        if (!numbers || !ids) {
            result.error = QStringLiteral("The service's answer names no character.");
            return result;
        }
        // The texts are read before reserving so that a successful reservation returns them with
        // the keys.
        result.translation = free.rows.text(0, u"transls");
        result.pinyin = free.rows.text(0, u"pinyin");
        result.radical = free.rows.text(0, u"kinesisktradikal");

        const QueryAnswer reserved = RemoteQuery(sender, serviceHost, Shape::CharacterReserve,
                                                 {dateText(today), result.chineseid}, QueryRead::FirstRow);
        if (reserved.ok) {
            result.ok = true;
            result.error.clear();
            return result;
        }
        // Only the no-row-changed fault means another contributor came first. Any other fault ends
        // the loop at once with that fault.
        if (!isNoRowChanged(reserved.error)) {
            result.error = reserved.error;
            return result;
        }
        // After kMaxAttempts such losses the loop ends with ok false and takenMeanwhile 5, while
        // nummer and the texts still describe the last character offered.
        ++result.takenMeanwhile;
    }
    result.error = QStringLiteral("Other contributors reserved every character offered; try again.");
    return result;
}

AnimationDelivery CharacterReservation::deliver(SOAPSender& sender, const QString& serviceHost, qint64 nummer,
                                                const QString& contributor, const QString& strokeData,
                                                const QDateTime& now)
{
    AnimationDelivery result;
    const QString page = strokes::AnimationPage::wrap(strokeData);
    // The upload stamp is the date, a space and the time, both zero-padded, in the same
    // 19-character form as the settings times.
    const QString uploaded = dateText(now.date()) + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    // The answer is read, so only a service that took the change counts as delivered.
    const QueryAnswer answer =
        RemoteQuery(sender, serviceHost, Shape::AnimationUpload,
                    {dateText(now.date()), contributor, uploaded, page, nummer}, QueryRead::FirstRow);
    result.ok = answer.ok;
    // Set only on a failure whose fault is no-row-changed. error is still filled, so the caller
    // can show it.
    result.alreadyAnimated = !answer.ok && isNoRowChanged(answer.error);
    result.error = answer.error;
    return result;
}

std::optional<RadicalShapes> CharacterReservation::radicalShapes(const QString& radicalText)
{
    const qsizetype dot = radicalText.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    // "12.3" gives left(2) "12" and so 12. A text before the dot that is not a number becomes 0
    // through toInt and is passed on as it is.
    const int number = radicalText.left(dot).trimmed().toInt();
    return RadicalShapes{radicalCharacter(input::TraditionalRadicalCode(number)),
                         radicalCharacter(input::SimplifiedRadicalCode(number))};
}

} // namespace exchange
