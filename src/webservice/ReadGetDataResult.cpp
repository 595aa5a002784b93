/*
 * Runs AnswerReader over a whole answer string. ReadGetDataResult joins the text pieces it
 * delivers, or returns nullopt with the reader's error. soapFaultText gives the fault only for a
 * well-formed answer.
 */
#include "webservice/ReadGetDataResult.h"

#include "webservice/AnswerReader.h"

namespace webservice {

std::optional<QString> ReadGetDataResult(const QString& answer, QString* error)
{
    QString result;
    AnswerReader reader([&result](QStringView text, QString*) {
        result += text;
        return true;
    });
    // finish() is not called when feed() already failed.
    if (!reader.feed(answer.toUtf8()) || !reader.finish()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return result;
}

QString soapFaultText(const QString& answer)
{
    AnswerReader reader([](QStringView, QString*) { return true; });
    reader.feed(answer.toUtf8());
    return reader.wellFormed() ? reader.fault() : QString();
}

} // namespace webservice
