#include "GetDataService.h"

#include "webservice/ServiceProtocol.h"
#include "webservice/XmlTranslations.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <malloc.h>

namespace service {

namespace {

using namespace webservice::protocol;

struct Request {
    bool ok = false;
    QString error;
    QString statement;
};

// Takes the statement of the last GetData part of the envelope: a sender
// that still posts its earlier parts gets only its newest statement run.
Request readEnvelope(const QByteArray& envelope)
{
    Request r;
    QXmlStreamReader reader(envelope);
    int depth = 0;
    bool inBody = false;
    int getDataDepth = -1;
    int parts = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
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
                getDataDepth = depth;
                ++parts;
                r.statement.clear();
            } else if (depth == 4 && getDataDepth == 3 && ns == QLatin1String(kServiceNamespace)
                       && name == QLatin1String(kParameter)) {
                r.statement = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (reader.isEndElement()) {
            if (depth == 3)
                getDataDepth = -1;
            if (depth == 2)
                inBody = false;
            --depth;
        }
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

void startEnvelope(QXmlStreamWriter& w)
{
    w.writeStartDocument();
    w.writeNamespace(QString::fromLatin1(kSoapNamespace), QStringLiteral("soap"));
    w.writeNamespace(QString::fromLatin1(kXsiNamespace), QStringLiteral("xsi"));
    w.writeNamespace(QString::fromLatin1(kXsdNamespace), QStringLiteral("xsd"));
    w.writeStartElement(QString::fromLatin1(kSoapNamespace), QStringLiteral("Envelope"));
    w.writeStartElement(QString::fromLatin1(kSoapNamespace), QStringLiteral("Body"));
}

} // namespace

GetDataService::GetDataService(const platform::Database& database, qint64 maxAnswerBytes,
                               std::chrono::milliseconds keepAnswers)
    : m_runner(database, maxAnswerBytes)
    , m_maxAnswerBytes(maxAnswerBytes)
    , m_shared(keepAnswers)
{
}

SoapAnswer GetDataService::tooLarge() const
{
    return fault(
        QStringLiteral("Server"),
        QStringLiteral("The answer would be larger than the %1 bytes this service sends.").arg(m_maxAnswerBytes));
}

SoapAnswer GetDataService::fault(const QString& code, const QString& text)
{
    SoapAnswer answer;
    answer.status = 500;
    QXmlStreamWriter w(&answer.body);
    startEnvelope(w);
    w.writeStartElement(QString::fromLatin1(kSoapNamespace), QStringLiteral("Fault"));
    w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:") + code);
    w.writeTextElement(QStringLiteral("faultstring"), text);
    w.writeEndElement();
    w.writeEndDocument();
    return answer;
}

SoapAnswer GetDataService::handle(const QByteArray& envelope, const QByteArray& soapAction,
                                  const std::atomic<bool>* gone) const
{
    QByteArray action = soapAction.trimmed();
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    QByteArray expected(kSoapAction);
    expected = expected.mid(1, expected.size() - 2);
    if (action != expected)
        return fault(QStringLiteral("Client"),
                     QStringLiteral("The SOAPAction header names no operation of this service."));

    PreparedStatement statement;
    {
        const Request request = readEnvelope(envelope);
        if (!request.ok)
            return fault(QStringLiteral("Client"), request.error);
        statement = m_runner.prepare(request.statement);
    }
    if (!statement.reads()) // refused, or a change, which runs once for each request
        return *make(statement, {});

    // The version read before the rows: an answer made while data changes
    // is never given to a request that comes after the change.
    const QString key = QString::number(m_runner.dataVersion()) + QLatin1Char('\n') + statement.key();
    std::optional<SoapAnswer> answer = m_shared.obtain(key, gone, [&](const std::function<bool()>& abandoned) {
        return make(statement, {abandoned, [this] { m_shared.dropIdle(); }});
    });
    if (!answer) {
        SoapAnswer dropped;
        dropped.status = 0;
        return dropped;
    }
    return std::move(*answer);
}

std::optional<SoapAnswer> GetDataService::make(const PreparedStatement& statement, const RunControl& control) const
{
    QString rowset;
    AnswerTurns::Turn turn; // until the answer's last copy is dropped
    {
        RunResult result = m_runner.run(statement, control);
        if (result.cancelled)
            return std::nullopt;
        if (result.tooLarge)
            return tooLarge();
        if (!result.ok)
            return fault(result.refused ? QStringLiteral("Client") : QStringLiteral("Server"), result.error);
        rowset = webservice::writeRowset(result.rows);
        turn = std::move(result.turn);
    } // the rows are in the text now; only one of the two is held from here

    SoapAnswer answer;
    {
        QXmlStreamWriter w(&answer.body);
        startEnvelope(w);
        // The answer's elements are in the service namespace, declared as the
        // default on the response element.
        w.writeStartElement(QString::fromLatin1(kResponse));
        w.writeDefaultNamespace(QString::fromLatin1(kServiceNamespace));
        w.writeTextElement(QString::fromLatin1(kResult), rowset);
        w.writeEndElement();
        w.writeEndDocument();
    }
    rowset = QString();
    if (answer.body.size() > m_maxAnswerBytes)
        return tooLarge();
    if (turn.held()) {
        answer.body.squeeze();
        // What making it took goes back to the system now, and the answer
        // itself once its last copy is gone: the allocator would otherwise
        // keep both for the thread that made them.
        ::malloc_trim(0);
        answer.turn = std::shared_ptr<const AnswerTurns::Turn>(new AnswerTurns::Turn(std::move(turn)),
                                                               [](const AnswerTurns::Turn* t) {
                                                                   delete t;
                                                                   ::malloc_trim(0);
                                                               });
    }
    return answer;
}

} // namespace service
