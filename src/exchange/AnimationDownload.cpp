#include "exchange/AnimationDownload.h"

#include "dictionary/CharacterDatabase.h"
#include "exchange/Bookkeeping.h"
#include "exchange/ExchangeTimes.h"
#include "platform/Database.h"
#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

#include <QSqlError>

namespace exchange {

using webservice::QueryAnswer;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

const QString kLastpost2 = QStringLiteral("lastpost2");

} // namespace

QChar AnimationDownload::character(qint64 nummer)
{
    return QChar(char16_t(quint16(qint16(nummer))));
}

AnimationList AnimationDownload::list(SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder)
{
    AnimationList result;
    const std::optional<QString> lastpost2 = ExchangeTimes::readSetting(settingsFolder, kLastpost2, &result.error);
    if (!lastpost2)
        return result;
    result.lastpost2 = *lastpost2;
    const QueryAnswer answer =
        RemoteQuery(sender, serviceHost, Shape::NewAnimationList, {ExchangeTimes::askedFrom(*lastpost2)});
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    for (qsizetype row = 0; row < answer.rows.rowCount(); ++row) {
        bool ok = false;
        const qint64 nummer = answer.rows.value(row, 1).toLongLong(&ok);
        if (ok)
            result.numbers << nummer;
    }
    result.ok = true;
    return result;
}

AnimationsReceived AnimationDownload::download(SOAPSender& sender, const QString& serviceHost,
                                               const QString& settingsFolder, const QString& lastpost2,
                                               const platform::Database& characterDatabase)
{
    AnimationsReceived result;
    result.lastpost2 = lastpost2;
    const QueryAnswer answer =
        RemoteQuery(sender, serviceHost, Shape::NewAnimations, {ExchangeTimes::askedFrom(lastpost2)});
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    const qsizetype nummerColumn = answer.rows.columnIndex(u"nummer");
    const qsizetype strokesColumn = answer.rows.columnIndex(u"strokes");
    const qsizetype uploadedColumn = answer.rows.columnIndex(u"uploaded");
    if (!answer.rows.isEmpty() && (nummerColumn < 0 || strokesColumn < 0)) {
        result.error = QStringLiteral("The service's animations lack the character or the strokes.");
        return result;
    }
    if (answer.rows.isEmpty()) {
        result.ok = true;
        return result;
    }

    QSqlDatabase handle = characterDatabase.handle();
    if (!handle.transaction()) {
        result.error = QStringLiteral("The character database could not be written: ") + handle.lastError().text();
        return result;
    }
    const dictionary::CharacterDatabase characters(characterDatabase);
    QStringList uploaded;
    // Oldest upload first, so the newest of a character's uploads stays.
    for (qsizetype row = 0; row < answer.rows.rowCount(); ++row) {
        if (uploadedColumn >= 0)
            uploaded << answer.rows.text(row, uploadedColumn);
        bool ok = false;
        const qint64 nummer = answer.rows.value(row, nummerColumn).toLongLong(&ok);
        const QString page = answer.rows.text(row, strokesColumn);
        if (!ok || !strokes::AnimationPage::read(page)) {
            ++result.unreadable;
            continue;
        }
        QString error;
        const std::optional<dictionary::CharacterRow> stored = characters.byNumber(nummer, &error);
        if (!stored) {
            if (!error.isEmpty()) {
                handle.rollback();
                result.error = QStringLiteral("The character database could not be read: ") + error;
                return result;
            }
            ++result.unknown;
            continue;
        }
        // The cursor's own second comes again with every download.
        if (stored->strokeanimation.toString() == page)
            continue;
        if (!characters.setStrokeAnimation(nummer, page, &error)) {
            handle.rollback();
            result.error = QStringLiteral("The character database could not be written: ") + error;
            return result;
        }
        ++result.stored;
    }
    if (!handle.commit()) {
        result.error = QStringLiteral("The character database could not be written: ") + handle.lastError().text();
        handle.rollback();
        result.stored = 0;
        return result;
    }

    const std::optional<QString> newest = ExchangeTimes::newest(uploaded);
    QString error;
    if (newest) {
        if (!Bookkeeping::writeText(settingsFolder, kLastpost2, *newest, &error)) {
            // The animations are in; the next download only brings them again.
            result.error = QStringLiteral("The settings could not be written: ") + error;
            return result;
        }
        result.lastpost2 = *newest;
    }
    result.ok = true;
    return result;
}

} // namespace exchange
