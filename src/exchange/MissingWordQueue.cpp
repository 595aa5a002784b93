/*
 * Walks the service's missing words one at a time. next chooses the "after" query when afterId is
 * positive and the query from the start otherwise, then reads the id and word of the first row by
 * column name. remove deletes one word by id and reports failure through an optional error.
 */
#include "exchange/MissingWordQueue.h"

#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

MissingWordFetched MissingWordQueue::next(SOAPSender& sender, const QString& serviceHost, qint64 afterId)
{
    MissingWordFetched result;
    const QueryAnswer answer =
        afterId > 0 ? RemoteQuery(sender, serviceHost, Shape::MissingWordsAfter, {afterId}, QueryRead::FirstRow)
                    : RemoteQuery(sender, serviceHost, Shape::MissingWords, {}, QueryRead::FirstRow);
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    // No row means the end of the queue: ok with no word.
    if (answer.rows.isEmpty()) {
        result.ok = true;
        return result;
    }
    const qsizetype idColumn = answer.rows.columnIndex(u"id");
    const qsizetype wordColumn = answer.rows.columnIndex(u"word");
    bool idOk = false;
    // A missing column or an id that does not parse is an error, so a word is never returned with
    // id 0.
    const qint64 id = idColumn < 0 ? 0 : answer.rows.value(0, idColumn).toLongLong(&idOk);
    if (!idOk || wordColumn < 0) {
        result.error = QStringLiteral("The service's missing word has no readable id or word.");
        return result;
    }
    result.word = MissingWord{id, answer.rows.text(0, wordColumn)};
    result.ok = true;
    return result;
}

bool MissingWordQueue::remove(SOAPSender& sender, const QString& serviceHost, qint64 id, QString* error)
{
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, Shape::MissingWordDelete, {id}, QueryRead::FirstRow);
    // error may be null, and then only the return value reports the failure.
    if (!answer.ok && error)
        *error = answer.error;
    return answer.ok;
}

} // namespace exchange
