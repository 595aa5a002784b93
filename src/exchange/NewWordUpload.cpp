#include "exchange/NewWordUpload.h"

#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

QString NewWordSent::reachedText() const
{
    if (!wordId)
        return QStringLiteral("Nothing reached the service.");
    QString text = QStringLiteral("The word reached the service with %1 of its %2 translations")
                       .arg(translationsSent)
                       .arg(translations);
    if (translationsSent == translations)
        text += missingWordDeleted ? QStringLiteral("; the missing word was deleted.")
                                   : QStringLiteral("; the missing word was not deleted.");
    else
        text += QLatin1Char('.');
    return text;
}

NewWordSent NewWordUpload::send(SOAPSender& sender, const QString& serviceHost, const QString& codes,
                                const QString& pinyin, const QString& translationText, qint64 missingWordId)
{
    NewWordSent result;
    if (codes.trimmed().isEmpty() || pinyin.trimmed().isEmpty() || translationText.trimmed().isEmpty()) {
        result.nothingToSend = true;
        return result;
    }
    const QStringList parts = translationText.split(QLatin1Char(';'));
    result.translations = int(parts.size());

    const QueryAnswer word = RemoteQuery(sender, serviceHost, Shape::NewWordInsert, {codes, pinyin});
    if (!word.ok) {
        result.error = word.error;
        return result;
    }
    bool idOk = false;
    const qint64 id =
        word.rows.rowCount() == 1 && word.rows.columnCount() >= 1 ? word.rows.value(0, 0).toLongLong(&idOk) : 0;
    if (!idOk) {
        // The word may be on the service, but without its id no translation
        // can be linked to it.
        result.error = QStringLiteral("The service did not give the new word's id.");
        return result;
    }
    result.wordId = id;
    for (const QString& part : parts) {
        const QueryAnswer sent = RemoteQuery(sender, serviceHost, Shape::NewTranslationInsert, {part, id});
        if (!sent.ok) {
            result.error = sent.error;
            return result;
        }
        ++result.translationsSent;
    }
    const QueryAnswer deleted = RemoteQuery(sender, serviceHost, Shape::MissingWordDelete, {missingWordId});
    if (!deleted.ok) {
        result.error = deleted.error;
        return result;
    }
    result.missingWordDeleted = true;
    result.ok = true;
    return result;
}

} // namespace exchange
