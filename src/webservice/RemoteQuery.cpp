#include "webservice/RemoteQuery.h"

#include "webservice/ReadGetDataResult.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/XmlTranslations.h"

namespace webservice {

QueryAnswer postGetData(SOAPSender& sender, const QString& serviceHost, const QString& statement, QueryRead read)
{
    QueryAnswer answer;
    const QString ns = QString::fromLatin1(protocol::kServiceNamespace);
    const std::optional<QUrl> url = protocol::serviceUrl(serviceHost, &answer.error);
    if (!url)
        return answer;

    sender.BeginBodyPart(QString::fromLatin1(protocol::kOperation), ns);
    sender.BeginElement(QString::fromLatin1(protocol::kParameter), ns);
    sender.WriteText(statement);
    sender.EndElement();
    sender.EndBodyPart();
    sender.setSoapAction(QString::fromLatin1(protocol::kSoapAction));
    sender.setServiceUrl(*url);
    if (!sender.Send(&answer.error)) {
        answer.answerLost = sender.answerLost();
        return answer;
    }
    if (read == QueryRead::PostOnly) {
        answer.ok = true;
        return answer;
    }
    const std::optional<QString> text = ReadGetDataResult(sender.GetResponseString(), &answer.error);
    if (!text)
        return answer;
    std::optional<Recordset> rows = XML2Vnt(*text, &answer.error);
    if (!rows)
        return answer;
    answer.answerText = *text;
    answer.rows = std::move(*rows);
    answer.ok = true;
    return answer;
}

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, Shape shape,
                        const QList<ServiceSql::Value>& values, QueryRead read)
{
    QueryAnswer answer;
    const std::optional<ServiceStatement> statement = serviceStatement(shape, values, &answer.error);
    if (!statement)
        return answer;
    return RemoteQuery(sender, serviceHost, *statement, read);
}

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, const ServiceStatement& statement,
                        QueryRead read)
{
    return postGetData(sender, serviceHost, statement.text(), read);
}

} // namespace webservice
