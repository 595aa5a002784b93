#include "GetDataService.h"

#include "ServiceLog.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/XmlGuard.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace service {

namespace {

using namespace webservice::protocol;

struct Request {
    bool ok = false;
    QString error;
    QString statement;
};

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
QString readStatement(QXmlStreamReader& reader, int depthAbove, qsizetype requestChars)
{
    QString statement;
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (!webservice::XmlGuard::allowed(token)) {
            reader.raiseError(documentTypeRefused());
            break;
        }
        if (token == QXmlStreamReader::StartElement && ++depth + depthAbove > kMaxDepth) {
            reader.raiseError(tooDeep());
            break;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::Characters)
            statement += reader.text();
        if (statement.size() > requestChars) {
            reader.raiseError(QStringLiteral("The request's statement is longer than the request."));
            break;
        }
    }
    return statement;
}

// Takes the statement of the last GetData part of the envelope: a sender
// that still posts its earlier parts gets only its newest statement run. The
// envelope is read as UTF-8, as the request says it is, and one that
// declares a document type is refused before anything in it is read on, so
// what a request makes the service hold and do stays within a small
// multiple of its body.
Request readEnvelope(const QByteArray& envelope)
{
    Request r;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(envelope);
    if (utf8.hasError()) {
        r.error = QStringLiteral("The request is not UTF-8 text.");
        return r;
    }
    webservice::XmlGuard guard;
    if (!guard.scan(text)) {
        r.error = guard.refusal() == webservice::XmlGuard::Refusal::DocumentType
                      ? documentTypeRefused()
                      : QStringLiteral("The request has a tag of more than %1 attributes.")
                            .arg(webservice::XmlGuard::kMaxAttributes);
        return r;
    }
    QXmlStreamReader reader(text);
    int depth = 0;
    bool inBody = false;
    int getDataDepth = -1;
    int parts = 0;
    while (!reader.atEnd()) {
        if (!webservice::XmlGuard::allowed(reader.readNext())) {
            r.error = documentTypeRefused();
            return r;
        }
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
                getDataDepth = depth;
                ++parts;
                r.statement.clear();
            } else if (depth == 4 && getDataDepth == 3 && ns == QLatin1String(kServiceNamespace)
                       && name == QLatin1String(kParameter)) {
                r.statement = readStatement(reader, depth - 1, text.size());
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

// Hands the sink a whole answer, of which nothing is left to make.
std::unique_ptr<PendingAnswer> give(AnswerSink& sink, SoapAnswer answer)
{
    sink.whole(answer.status, std::move(answer.body));
    return nullptr;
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
    // A gathered answer always has room: it is made in one go.
    answer(envelope, soapAction, gathered);
    return std::move(gathered.answer);
}

std::unique_ptr<PendingAnswer> GetDataService::answer(const QByteArray& envelope, const QByteArray& soapAction,
                                                      AnswerSink& sink) const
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
        const Request request = readEnvelope(envelope);
        if (!request.ok)
            return give(sink, fault(QStringLiteral("Client"), request.error));
        statement = m_runner.prepare(request.statement);
    }
    if (statement.reads())
        return answerReading(statement, sink);
    answerChange(statement, sink); // refused, or a change
    return nullptr;
}

void GetDataService::answerChange(const PreparedStatement& statement, AnswerSink& sink) const
{
    const RunResult result = m_runner.run(statement);
    if (!result.ok) {
        give(sink, fault(result.refused ? QStringLiteral("Client") : QStringLiteral("Server"), result.error));
        return;
    }
    const webservice::RowsetWriter rowset(result.rows.columns(), webservice::RowsetWriter::Form::ElementText);
    QByteArray body = kAnswerHead + rowset.head();
    for (qsizetype r = 0; r < result.rows.rowCount(); ++r)
        rowset.row(body, result.rows, r);
    body += rowset.tail() + kAnswerTail;
    sink.whole(200, std::move(body));
}

namespace {

// The rows of a reading statement written into its answer, piece by piece,
// for as long as the sink has room; then it waits, statement and all, until
// it is taken up again.
class RowsAnswer final : public PendingAnswer {
public:
    RowsAnswer(AnswerSink& sink, qint64 maxAnswerBytes) : m_sink(&sink), m_maxAnswerBytes(maxAnswerBytes) {}

    // Starts the statement: false, with the answer given, when it cannot.
    bool start(const StatementRunner& runner, const PreparedStatement& statement)
    {
        QString error;
        m_reading = runner.read(
            statement, [this] { return m_sink->abandoned(); }, &error);
        if (!m_reading || !m_reading->ok()) {
            give(*m_sink, GetDataService::fault(QStringLiteral("Server"), m_reading ? m_reading->error() : error));
            return false;
        }
        m_rowset.emplace(m_reading->columns(), webservice::RowsetWriter::Form::ElementText);
        m_tailBytes = m_rowset->tail().size() + kAnswerTail.size();
        m_piece = kAnswerHead + m_rowset->head();
        return true;
    }

    bool proceed(AnswerSink& sink) override
    {
        m_sink = &sink;
        m_piece.reserve(GetDataService::kPieceBytes * 2);
        while (m_reading->next(*m_rowset, m_piece)) {
            if (m_handed + m_piece.size() + m_tailBytes > m_maxAnswerBytes)
                return stop(QString());
            if (m_piece.size() >= GetDataService::kPieceBytes) {
                m_handed += m_piece.size();
                if (!sink.part(std::exchange(m_piece, QByteArray()))) {
                    sink.end(false);
                    return true;
                }
                // Its client has not taken enough yet: the statement waits
                // where it stands, and nothing is reserved for the next piece.
                if (!sink.hasRoom())
                    return false;
                m_piece.reserve(GetDataService::kPieceBytes * 2);
            }
        }
        if (m_reading->cancelled()) {
            sink.end(false);
            return true;
        }
        if (!m_reading->error().isEmpty())
            return stop(m_reading->error());
        m_piece += m_rowset->tail() + kAnswerTail;
        if (m_handed == 0)
            sink.whole(200, std::move(m_piece));
        else
            sink.end(sink.part(std::move(m_piece)));
        return true;
    }

private:
    // Once a piece has left, the status is sent; what goes wrong after that
    // can only cut the answer short.
    bool stop(const QString& why)
    {
        if (m_handed == 0) {
            give(*m_sink, GetDataService::fault(QStringLiteral("Server"),
                                                why.isEmpty() ? QStringLiteral("The answer would be larger than the %1 "
                                                                               "bytes this service sends.")
                                                                    .arg(m_maxAnswerBytes)
                                                              : why));
            return true;
        }
        qCWarning(lcService).noquote()
            << "an answer was cut short after" << m_handed << "bytes:"
            << (why.isEmpty() ? QStringLiteral("it would be larger than %1 bytes").arg(m_maxAnswerBytes) : why);
        m_sink->end(false);
        return true;
    }

    AnswerSink* m_sink;
    const qint64 m_maxAnswerBytes;
    std::unique_ptr<RowReading> m_reading;
    std::optional<webservice::RowsetWriter> m_rowset;
    qint64 m_tailBytes = 0;
    qint64 m_handed = 0;
    QByteArray m_piece;
};

} // namespace

std::unique_ptr<PendingAnswer> GetDataService::answerReading(const PreparedStatement& statement, AnswerSink& sink) const
{
    auto answer = std::make_unique<RowsAnswer>(sink, m_maxAnswerBytes);
    if (!answer->start(m_runner, statement) || answer->proceed(sink))
        return nullptr;
    return answer;
}

} // namespace service
