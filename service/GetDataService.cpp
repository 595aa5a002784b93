#include "GetDataService.h"

#include "GetDataRequest.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceProtocol.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <optional>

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

GetDataService::GetDataService(const platform::Database& database, qint64 maxAnswerBytes, Stamping stamping)
    : m_runner(database, std::move(stamping))
    , m_maxAnswerBytes(maxAnswerBytes)
    , m_errors(std::make_unique<ServiceErrors>())
{
    m_errors->startFlushing();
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
        const GetDataRequest request = readGetDataRequest(envelope);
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
        // A change the database failed under is the service's own fault, and
        // lost: the log counts it. What the request itself was refused for
        // is its sender's, and any client could write it without end.
        if (!result.refused)
            m_errors->note(ServiceErrors::Kind::ChangeFailed, result.error);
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

// What a reading passed over, for the log: rows it never serves until an
// admin mends them, which her guide (docs/service-admin.md) tells her how to find.
void notePassedOver(const RowReading& reading, ServiceErrors& errors)
{
    const quint64 unreadable = reading.passedOver(PassedOver::Unreadable);
    const quint64 atHorizon = reading.passedOver(PassedOver::AtHorizon);
    if (unreadable + atHorizon == 0)
        return;
    QStringList why;
    if (unreadable > 0)
        why << QStringLiteral("%1 longer than the program reads as one row").arg(unreadable);
    if (atHorizon > 0)
        why << QStringLiteral("%1 stamped in the year 9999 or past it").arg(atHorizon);
    errors.note(ServiceErrors::Kind::RowsPassedOver,
                QStringLiteral("a reading of %1 passed over %2 (see docs/service-admin.md to find and mend them)")
                    .arg(QLatin1String(reading.passesOver()), why.join(QLatin1String(" and "))));
}

// The rows of a reading statement written into its answer, piece by piece,
// for as long as the sink has room; then it waits where its reading stands,
// holding nothing of the database, until it is taken up again.
class RowsAnswer final : public PendingAnswer {
public:
    RowsAnswer(AnswerSink& sink, qint64 maxAnswerBytes, ServiceErrors& errors)
        : m_sink(&sink)
        , m_maxAnswerBytes(maxAnswerBytes)
        , m_errors(errors)
    {
    }
    // However the reading ended: whole, cut short or its client gone.
    ~RowsAnswer() override
    {
        if (m_reading)
            notePassedOver(*m_reading, m_errors);
    }
    RowsAnswer(const RowsAnswer&) = delete;
    RowsAnswer& operator=(const RowsAnswer&) = delete;

    // Starts the statement: false, with the answer given, when it cannot.
    bool start(const StatementRunner& runner, const PreparedStatement& statement)
    {
        m_reading = runner.read(statement, [this] { return m_sink->abandoned(); });
        if (!m_reading->ok()) {
            if (!m_sink->abandoned())
                m_errors.note(ServiceErrors::Kind::ReadingNotStarted, m_reading->error());
            give(*m_sink, GetDataService::fault(QStringLiteral("Server"), m_reading->error()));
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
        // Once an answer is large, each piece is made in room set aside for
        // it, so rows are added without moving the piece; its first piece
        // grows with its rows, so that a small answer takes a few KiB, not a
        // whole piece's room, whose pages the system would hand out afresh.
        if (m_handed > 0)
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
                // Its client has not taken enough yet: the reading lets go
                // of the database and waits where it stands, and nothing is
                // reserved for the next piece.
                if (!sink.hasRoom()) {
                    m_reading->letGo();
                    return false;
                }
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
    // Past the bound (no `why`), or the database failed. Once a piece has
    // left, the status is sent; what goes wrong after that can only cut the
    // answer short. Past the bound is what its request asked: the server
    // counts it for the client's address.
    bool stop(const QString& why)
    {
        if (!why.isEmpty())
            m_errors.note(ServiceErrors::Kind::ReadingFailed,
                          m_handed == 0 ? why + QStringLiteral(" (answered with a fault)")
                                        : why + QStringLiteral(" (its answer cut short after %1 bytes)").arg(m_handed));
        if (m_handed == 0) {
            give(*m_sink, GetDataService::fault(QStringLiteral("Server"),
                                                why.isEmpty() ? QStringLiteral("The answer would be larger than the %1 "
                                                                               "bytes this service sends.")
                                                                    .arg(m_maxAnswerBytes)
                                                              : why));
        } else if (why.isEmpty()) {
            m_sink->endPastBound();
        } else {
            m_sink->end(false);
        }
        return true;
    }

    AnswerSink* m_sink;
    const qint64 m_maxAnswerBytes;
    ServiceErrors& m_errors;
    std::unique_ptr<RowReading> m_reading;
    std::optional<webservice::RowsetWriter> m_rowset;
    qint64 m_tailBytes = 0;
    qint64 m_handed = 0;
    QByteArray m_piece;
};

} // namespace

std::unique_ptr<PendingAnswer> GetDataService::answerReading(const PreparedStatement& statement, AnswerSink& sink) const
{
    auto answer = std::make_unique<RowsAnswer>(sink, m_maxAnswerBytes, *m_errors);
    if (!answer->start(m_runner, statement) || answer->proceed(sink))
        return nullptr;
    return answer;
}

} // namespace service
