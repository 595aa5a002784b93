#include "exchange/MissingWordsUpload.h"

#include "exchange/MissingWordsFile.h"
#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::QueryRead;
using webservice::RemoteQuery;
using webservice::serviceStatement;
using webservice::ServiceStatement;
using webservice::Shape;
using webservice::SOAPSender;

MissingWordsSent MissingWordsUpload::send(SOAPSender& sender, const QString& serviceHost, const QString& folder)
{
    MissingWordsSent result;
    QStringList words;
    if (!MissingWordsFile::read(folder, &words, &result.error)) {
        result.error = QStringLiteral("The list of missing words could not be read: ") + result.error;
        return result;
    }
    result.kept = words;
    bool stopped = false;
    for (const QString& word : words) {
        // A word no statement can carry never reaches the service: it stays
        // in the file and the others go on.
        QString refused;
        const std::optional<ServiceStatement> statement = serviceStatement(Shape::MissingWordInsert, {word}, &refused);
        if (!statement) {
            if (result.error.isEmpty())
                result.error = QStringLiteral("\"%1\" cannot be sent: %2").arg(word, refused);
            continue;
        }
        // An answer that reads as a rowset is the service's word that the
        // insert ran; a post that merely arrived is not.
        const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, QueryRead::FirstRow);
        if (!answer.ok) {
            result.error = answer.error;
            stopped = true;
            break;
        }
        result.sent << word;
        result.kept.removeOne(word);
    }
    const bool allSent = !stopped && result.error.isEmpty();
    if (result.sent.isEmpty()) {
        result.ok = allSent;
        return result;
    }

    // Words recorded by a search while the upload ran stay too.
    QStringList now;
    QString error;
    if (!MissingWordsFile::read(folder, &now, &error)) {
        result.error = QStringLiteral("The sent words could not be taken out of the list: ") + error;
        result.ok = false;
        return result;
    }
    for (const QString& word : result.sent)
        now.removeOne(word);
    if (!MissingWordsFile::write(folder, now, &error)) {
        result.error = QStringLiteral("The sent words could not be taken out of the list: ") + error;
        result.ok = false;
        return result;
    }
    result.kept = now;
    result.ok = allSent;
    return result;
}

} // namespace exchange
