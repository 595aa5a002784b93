/*
 * Converts the settings' cursor times between their fixed text form and UTC QDateTime values, and
 * guards how those settings change. read accepts only the exact zero-padded 19-character form. The
 * fixed width lets text comparison agree with time order, which inHorizon relies on. askedFrom
 * steps a cursor back one second for the service's "later than" queries. advanceSetting and
 * moveSettingBack read or write the field through Bookkeeping and return the value the field holds
 * afterwards, adding a prefix to any failure reason.
 */
#include "exchange/ExchangeTimes.h"

#include "exchange/Bookkeeping.h"
#include "webservice/ServiceBounds.h"

#include <QDateTime>

namespace exchange {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

std::optional<QDateTime> ExchangeTimes::read(const QString& text)
{
    // Read as UTC, so that no daylight-saving gap can move the arithmetic.
    const QString t = text.trimmed();
    // Trimmed text must be exactly 19 characters with a space at index 10. This refuses a 'T'
    // separator, missing seconds or unpadded fields.
    if (t.size() != 19 || t[10] != QLatin1Char(' '))
        return std::nullopt;
    // Date and time are parsed apart, so an impossible date or time makes the value invalid and
    // the text is refused.
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString ExchangeTimes::text(const QDateTime& time)
{
    return time.toString(kFormat);
}

std::optional<QString> ExchangeTimes::newest(const QStringList& times)
{
    std::optional<QDateTime> best;
    for (const QString& t : times) {
        const std::optional<QDateTime> dt = read(t);
        // Unreadable entries are skipped. On equal times the first one found is kept.
        if (dt && (!best || *dt > *best))
            best = dt;
    }
    if (!best)
        return std::nullopt;
    // The time is formatted again, so surrounding blanks in the input do not reach the result.
    return text(*best);
}

bool ExchangeTimes::inHorizon(const QString& time)
{
    // Text comparison is valid only for readable, fixed-width times, hence the read check first.
    // The comparison uses the trimmed text.
    return read(time) && time.trimmed() >= QLatin1String(webservice::served::kHorizonStamp);
}

bool ExchangeTimes::inHorizon(const QDateTime& time)
{
    // The horizon stamp is read once, on the first call, and kept for every later call.
    static const QDateTime kHorizon = *read(QLatin1String(webservice::served::kHorizonStamp));
    return time >= kHorizon;
}

QString ExchangeTimes::askedFrom(const QString& time)
{
    const std::optional<QDateTime> dt = read(time);
    if (!dt)
        return time;
    // A cursor at 00:00:00 gives 23:59:59 of the day before, because the arithmetic runs on the
    // full UTC date-time.
    return text(dt->addSecs(-1));
}

std::optional<QString> ExchangeTimes::readSetting(const QString& folder, const QString& name, QString* error)
{
    std::optional<QString> value = Bookkeeping::readText(folder, name, error);
    if (!value)
        *error = QStringLiteral("The settings could not be read: ") + *error;
    return value;
}

std::optional<QString> ExchangeTimes::advanceSetting(const QString& folder, const QString& name, const QString& time,
                                                     QString* error)
{
    std::optional<QString> saved = readSetting(folder, name, error);
    if (!saved)
        return std::nullopt;
    // A field that holds no time (never set, or damaged) is replaced.
    const std::optional<QDateTime> kept = read(*saved);
    const std::optional<QDateTime> next = read(time);
    // When the kept time is readable, it stays if it is equal or later, or if the new time cannot
    // be read.
    if (kept && (!next || *kept >= *next))
        return saved;
    // Never into the horizon: no second follows it.
    if (inHorizon(time))
        return saved;
    return writeSetting(folder, name, time, error);
}

std::optional<QString> ExchangeTimes::moveSettingBack(const QString& folder, const QString& name, const QString& time,
                                                      QString* error)
{
    // An unreadable or horizon time writes nothing. The current field is read back, so the caller
    // still learns what it holds.
    if (!read(time) || inHorizon(time))
        return readSetting(folder, name, error);
    return writeSetting(folder, name, time, error);
}

std::optional<QString> ExchangeTimes::writeSetting(const QString& folder, const QString& name, const QString& time,
                                                   QString* error)
{
    QString why;
    if (!Bookkeeping::writeText(folder, name, time, &why)) {
        *error = QStringLiteral("The settings could not be written: ") + why;
        return std::nullopt;
    }
    // The written time is returned as the value the field now holds.
    return time;
}

} // namespace exchange
