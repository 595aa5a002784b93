#include "GetDataService.h"

#include "GetDataRequest.h"
#include "ServiceLog.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceProtocol.h"

#include <QXmlStreamWriter>

namespace service {

namespace {

using namespace webservice::protocol;

void startEnvelope(QXmlStreamWriter& w)
{
    w.writeStartDocument();
    w.writeNamespace(QString::fromLatin1(kSoapNamespace), QStringLiteral("soap"));
    w.writeNamespace(QString::fromLatin1(kXsiNamespace), QStringLiteral("xsi"));
    w.writeNamespace(QString::fromLatin1(kXsdNamespace), QStringLiteral("xsd"));
    w.writeStartElement(QString::fromLatin1(kSoapNamespace), QStringLiteral("Envelope"));
    w.writeStartElement(QString::fromLatin1(kSoapNamespace), QStringLiteral("Body"));
}

// An answer around its rowset; the rowset comes between the two, escaped as
// the result element's text. The answer's elements are in the service
// namespace, declared as the default on the response element.
const QByteArray kAnswerHead = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"")
                               + kSoapNamespace + "\" xmlns:xsi=\"" + kXsiNamespace + "\" xmlns:xsd=\"" + kXsdNamespace
                               + "\"><soap:Body><" + kResponse + " xmlns=\"" + kServiceNamespace + "\"><" + kResult
                               + ">";
const QByteArray kAnswerTail = QByteArray("</") + kResult + "></" + kResponse + "></soap:Body></soap:Envelope>\n";

void give(AnswerSink& sink, SoapAnswer answer)
{
    sink.whole(answer.status, std::move(answer.body));
}

// An answer gathered whole, for a caller that wants it so.
class GatheredAnswer final : public AnswerSink {
public:
    SoapAnswer answer;
    void whole(int status, QByteArray body) override { answer = {status, std::move(body)}; }
    bool part(QByteArray piece) override
    {
        answer.body += piece;
        return true;
    }
    void end(bool complete) override
    {
        if (!complete)
            answer = GetDataService::fault(QStringLiteral("Server"), QStringLiteral("The answer was cut short."));
    }
    bool abandoned() const override { return false; }
};

} // namespace

GetDataService::GetDataService(const platform::Database& database, qint64 maxAnswerBytes)
    : m_runner(database)
    , m_maxAnswerBytes(maxAnswerBytes)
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

SoapAnswer GetDataService::handle(const QByteArray& envelope, const QByteArray& soapAction) const
{
    GatheredAnswer gathered;
    answer(envelope, soapAction, gathered);
    return std::move(gathered.answer);
}

void GetDataService::answer(const QByteArray& envelope, const QByteArray& soapAction, AnswerSink& sink) const
{
    QByteArray action = soapAction.trimmed();
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    QByteArray expected(kSoapAction);
    expected = expected.mid(1, expected.size() - 2);
    if (action != expected)
        return give(sink, fault(QStringLiteral("Client"),
                                QStringLiteral("The SOAPAction header names no operation of this service.")));

    PreparedStatement statement;
    {
        const GetDataRequest request = readGetDataRequest(envelope);
        if (!request.ok)
            return give(sink, fault(QStringLiteral("Client"), request.error));
        statement = m_runner.prepare(request.statement);
    }
    if (statement.reads())
        answerReading(statement, sink);
    else // refused, or a change
        answerChange(statement, sink);
}

void GetDataService::answerChange(const PreparedStatement& statement, AnswerSink& sink) const
{
    const RunResult result = m_runner.run(statement);
    if (!result.ok)
        return give(sink, fault(result.refused ? QStringLiteral("Client") : QStringLiteral("Server"), result.error));
    const webservice::RowsetWriter rowset(result.rows.columns(), webservice::RowsetWriter::Form::ElementText);
    QByteArray body = kAnswerHead + rowset.head();
    for (qsizetype r = 0; r < result.rows.rowCount(); ++r)
        rowset.row(body, result.rows, r);
    body += rowset.tail() + kAnswerTail;
    sink.whole(200, std::move(body));
}

void GetDataService::answerReading(const PreparedStatement& statement, AnswerSink& sink) const
{
    QString error;
    const std::unique_ptr<RowReading> reading = m_runner.read(
        statement, [&sink] { return sink.abandoned(); }, &error);
    if (!reading || !reading->ok())
        return give(sink, fault(QStringLiteral("Server"), reading ? reading->error() : error));

    const webservice::RowsetWriter rowset(reading->columns(), webservice::RowsetWriter::Form::ElementText);
    const qint64 tailBytes = rowset.tail().size() + kAnswerTail.size();
    // Once a piece has left, the status is sent; what goes wrong after that
    // can only cut the answer short.
    qint64 handed = 0;
    const auto stop =
        [&](const QString& why) {
            if (handed == 0)
                return give(sink, why.isEmpty() ? tooLarge() : fault(QStringLiteral("Server"), why));
            qCWarning(lcService).noquote()
                << "an answer was cut short after" << handed << "bytes:"
                << (why.isEmpty() ? QStringLiteral("it would be larger than %1 bytes").arg(m_maxAnswerBytes) : why);
            sink.end(false);
        };
    QByteArray piece = kAnswerHead + rowset.head();
    piece.reserve(kPieceBytes * 2);
    while (reading->next(rowset, piece)) {
        if (handed + piece.size() + tailBytes > m_maxAnswerBytes)
            return stop(QString());
        if (piece.size() >= kPieceBytes) {
            handed += piece.size();
            if (!sink.part(std::exchange(piece, QByteArray())))
                return sink.end(false);
            piece.reserve(kPieceBytes * 2);
        }
    }
    if (reading->cancelled())
        return sink.end(false);
    if (!reading->error().isEmpty())
        return stop(reading->error());
    piece += rowset.tail() + kAnswerTail;
    if (handed == 0)
        return sink.whole(200, std::move(piece));
    sink.end(sink.part(std::move(piece)));
}

} // namespace service
