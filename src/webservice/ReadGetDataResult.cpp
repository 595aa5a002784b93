#include "webservice/ReadGetDataResult.h"

#include "platform/OutsideText.h"
#include "webservice/ServiceProtocol.h"

#include <QXmlStreamReader>

namespace webservice {

namespace {

struct Scan {
    bool wellFormed = false;
    bool found = false;
    QString result;
    QString fault;
};

// Reads the whole answer (it must be well-formed throughout) and keeps the
// first GetDataResult, whatever its namespace, and the first faultstring.
Scan scan(const QString& answer)
{
    Scan s;
    QXmlStreamReader reader(answer);
    bool sawElement = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        sawElement = true;
        if (!s.found && reader.name() == QLatin1String(protocol::kResult)) {
            s.result = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            s.found = true;
        } else if (s.fault.isEmpty() && reader.name() == QLatin1String("faultstring")) {
            s.fault = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    s.wellFormed = sawElement && !reader.hasError();
    return s;
}

} // namespace

std::optional<QString> ReadGetDataResult(const QString& answer, QString* error)
{
    const Scan s = scan(answer);
    if (!s.wellFormed) {
        if (error)
            *error = QStringLiteral("Failed to load the response text: \r\n") + platform::shownOutsideText(answer);
        return std::nullopt;
    }
    if (!s.found) {
        if (error) {
            *error = s.fault.isEmpty() ? QStringLiteral("The web service's answer holds no result.")
                                       : QStringLiteral("The web service refused the request: ")
                                             + platform::shownOutsideText(s.fault);
        }
        return std::nullopt;
    }
    return s.result;
}

QString soapFaultText(const QString& answer)
{
    const Scan s = scan(answer);
    return s.wellFormed ? s.fault : QString();
}

} // namespace webservice
