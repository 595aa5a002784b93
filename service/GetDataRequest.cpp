/*
 * Decodes a posted envelope as UTF-8 and walks it token by token through the guarded XML reader,
 * which refuses a document type or an overfull tag. The root must be a SOAP Envelope, and a
 * GetData element must sit directly in its Body. The parameter element directly inside that
 * GetData supplies the statement, read whole by readStatement. A new GetData part clears the
 * statement, so the last part's parameter wins. Errors are checked in a fixed order: refusal, then
 * this code's own raised errors, then XML errors, then the absence of any part.
 */
#include "GetDataRequest.h"

#include "webservice/GuardedXmlReader.h"
#include "webservice/ServiceProtocol.h"

#include <QStringDecoder>

namespace service {

namespace {

using namespace webservice::protocol;
using webservice::GuardedXmlReader;

// An envelope is five elements deep; each open element is held until it ends.
constexpr int kMaxDepth = 32;

QString tooDeep()
{
    return QStringLiteral("The request's elements nest more than %1 deep.").arg(kMaxDepth);
}

QString documentTypeRefused()
{
    return QStringLiteral("The request declares a document type, which this service does not read.");
}

// The text of select_sql and of any elements within it, which can be no
// longer than the request's own text. The reader's readElementText would read
// on past a document type that a hostile request puts inside the element, so
// each token is checked here.
QString readStatement(GuardedXmlReader& xml, int depthAbove, qsizetype requestChars)
{
    QXmlStreamReader& reader = xml.reader();
    QString statement;
    // Depth 1 is the parameter element itself, so the loop ends on its own end tag. For a
    // parameter at depth 4, depthAbove is 3, and one nested start makes 3 + 2 = 5 against
    // kMaxDepth.
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth + depthAbove > kMaxDepth) {
            reader.raiseError(tooDeep());
            break;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::Characters)
            statement += reader.text();
        // Checked after every token, so a statement that outgrows the request's character count
        // stops the read at once.
        if (statement.size() > requestChars) {
            reader.raiseError(QStringLiteral("The request's statement is longer than the request."));
            break;
        }
    }
    return statement;
}

} // namespace

GetDataRequest readGetDataRequest(const QByteArray& envelope)
{
    GetDataRequest r;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(envelope);
    if (utf8.hasError()) {
        r.error = QStringLiteral("The request is not UTF-8 text.");
        return r;
    }
    GuardedXmlReader xml;
    // The reader refuses before reading, either for a document type or for too many attributes on
    // one tag.
    if (!xml.add(text)) {
        r.error = xml.refusal() == GuardedXmlReader::Refusal::DocumentType
                      ? documentTypeRefused()
                      : QStringLiteral("The request has a tag of more than %1 attributes.")
                            .arg(webservice::XmlGuard::kMaxAttributes);
        return r;
    }
    QXmlStreamReader& reader = xml.reader();
    int depth = 0;
    bool inBody = false;
    int getDataDepth = -1;
    int parts = 0;
    while (!reader.atEnd()) {
        xml.readNext();
        if (reader.isStartElement()) {
            if (++depth > kMaxDepth) {
                r.error = tooDeep();
                return r;
            }
            const QStringView ns = reader.namespaceUri();
            const QStringView name = reader.name();
            if (depth == 1 && !(ns == QLatin1String(kSoapNamespace) && name == QLatin1String("Envelope"))) {
                r.error = QStringLiteral("The request is not a SOAP envelope.");
                return r;
            }
            if (depth == 2 && ns == QLatin1String(kSoapNamespace) && name == QLatin1String("Body"))
                inBody = true;
            else if (depth == 3 && inBody && ns == QLatin1String(kServiceNamespace)
                     && name == QLatin1String(kOperation)) {
                // A GetData without a parameter still counts as a part and leaves an empty
                // statement, and the result is then ok.
                getDataDepth = depth;
                ++parts;
                r.statement.clear();
            } else if (depth == 4 && getDataDepth == 3 && ns == QLatin1String(kServiceNamespace)
                       && name == QLatin1String(kParameter)) {
                r.statement = readStatement(xml, depth - 1, text.size());
                // readStatement consumed the parameter's end tag, so this loop never sees it and
                // drops the depth here.
                --depth;
            }
        } else if (reader.isEndElement()) {
            // Leaving GetData or Body resets these flags, so only a parameter directly inside an
            // open GetData is read.
            if (depth == 3)
                getDataDepth = -1;
            if (depth == 2)
                inBody = false;
            --depth;
        }
    }
    if (xml.refusal() != GuardedXmlReader::Refusal::None) {
        r.error = documentTypeRefused();
        return r;
    }
    // These are the texts raised here (too deep, or longer than the request), returned without the
    // well-formed prefix.
    if (reader.error() == QXmlStreamReader::CustomError) {
        r.error = reader.errorString();
        return r;
    }
    if (reader.hasError()) {
        r.error = QStringLiteral("The request is not well-formed XML: ") + reader.errorString();
        return r;
    }
    if (parts == 0) {
        r.error = QStringLiteral("The request holds no GetData operation.");
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace service
