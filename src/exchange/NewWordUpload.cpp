#include "exchange/NewWordUpload.h"

#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

QString NewWordSent::reachedText() const
{
    if (!wordId)
        return answerLost ? QStringLiteral("The word may have reached the service, but its answer was lost.")
                          : QStringLiteral("Nothing reached the service.");
    QString text = QStringLiteral("The word reached the service with %1 of its %2 translations")
                       .arg(translationsSent)
                       .arg(translations);
    if (translationsSent < translations)
        return text
               + (answerLost ? QStringLiteral(" (and perhaps the next, whose answer was lost).") : QStringLiteral("."));
    if (missingWordDeleted)
        return text + QStringLiteral("; the missing word was deleted.");
    return text
           + (answerLost ? QStringLiteral("; the missing word may have been deleted, but the answer was lost.")
                         : QStringLiteral("; the missing word was not deleted."));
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

    const QueryAnswer word =
        RemoteQuery(sender, serviceHost, Shape::NewWordInsert, {codes, pinyin}, QueryRead::FirstRow);
    if (!word.ok) {
        result.error = word.error;
        result.answerLost = word.answerLost;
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
        const QueryAnswer sent =
            RemoteQuery(sender, serviceHost, Shape::NewTranslationInsert, {part, id}, QueryRead::FirstRow);
        if (!sent.ok) {
            result.error = sent.error;
            result.answerLost = sent.answerLost;
            return result;
        }
        ++result.translationsSent;
    }
    const QueryAnswer deleted =
        RemoteQuery(sender, serviceHost, Shape::MissingWordDelete, {missingWordId}, QueryRead::FirstRow);
    if (!deleted.ok) {
        result.error = deleted.error;
        result.answerLost = deleted.answerLost;
        return result;
    }
    result.missingWordDeleted = true;
    result.ok = true;
    return result;
}

} // namespace exchange
