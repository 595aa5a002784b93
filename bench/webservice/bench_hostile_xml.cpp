// What hostile XML costs the end that reads it. The service: requests of
// about 240 KB (under the 256 KiB body limit) that declare a document type
// (an entity of 4,000 characters referred to 80,000 times in select_sql; a
// parameter entity referred to 80,000 times in the document type; the same
// written with double quotes only, after the comment "<!---><a b='-->" that
// once walked the guard past it), and the largest requests without one
// (plain text, tags of 512 attributes, elements nested 32 deep), each
// answered by GetDataService as a worker does. The program: an answer of
// 565 KB whose rowset declares such an entity and refers to it in one row,
// read as it arrives; and postGetData on answers of 245 KB from a loopback
// server, one with the parameter entities after that comment and one plain.
// Each reports the time per document and how far the process's resident
// memory rose above where it stood (peak_rise_KiB), against the document's
// own size (document_KiB).
//
// velmora-service itself, run as a program, is measured by
// bench/webservice/hostile_request.py.
#include "../support/ProcessMemory.h"
#include "service/ServiceLoopback.h"
#include "webservice/AnswerReader.h"
#include "webservice/FakeHttpServer.h"
#include "webservice/RemoteQuery.h"
#include "webservice/RowsetReader.h"
#include "webservice/ServiceProtocol.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace webservice;

namespace {

const QByteArray kRequestHead = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                "<GetData xmlns=\"http://tempuri.org/\"><select_sql>";
const QByteArray kRequestTail = "</select_sql></GetData></soap:Body></soap:Envelope>";
const QByteArray kEntity = "<!ENTITY e \"" + QByteArray(4000, 'A') + "\">";
// A comment that a guard which counted its opening's last dash towards its
// end took to end at once, reading "<a b='" as a tag; the document type
// after it, written with double quotes only, stayed within that "value"
// until the next comment's "'".
const QByteArray kDashComment = "<!---><a b='-->";
const QByteArray kQuoteComment = "<!--'-->";

QByteArray parameterEntities(const QByteArray& root, bool doubleQuotesOnly)
{
    const QByteArray value = QByteArray(4000, 'A');
    const QByteArray declared =
        doubleQuotesOnly ? "<!ENTITY e &#34;" + value + "&#34;>" : "<!ENTITY e '" + value + "'>";
    return "<!DOCTYPE " + root + " [<!ENTITY % p \"" + declared + "\">" + QByteArray("%p;").repeated(80000) + "]>";
}

enum Request { EntityInStatement, ParameterEntities, AfterADashComment, PlainText, ManyAttributes, DeepElements };

QByteArray request(Request kind)
{
    switch (kind) {
    case EntityInStatement:
        return "<!DOCTYPE soap:Envelope [" + kEntity + "]>" + kRequestHead + QByteArray("&e;").repeated(80000)
               + kRequestTail;
    case ParameterEntities: return parameterEntities("soap:Envelope", false) + kRequestHead + kRequestTail;
    case AfterADashComment:
        return kDashComment + parameterEntities("soap:Envelope", true) + kQuoteComment + kRequestHead
               + "SELECT * from missingwords" + kRequestTail;
    case PlainText: return kRequestHead + QByteArray(244000, 'a') + kRequestTail;
    case ManyAttributes: {
        QByteArray tag = "<a";
        for (int i = 0; i < 512; ++i)
            tag += " a" + QByteArray::number(i) + "=\"\"";
        tag += "/>";
        return kRequestHead + tag.repeated(244000 / tag.size()) + kRequestTail;
    }
    case DeepElements:
        return kRequestHead + (QByteArray("<a>").repeated(27) + QByteArray("</a>").repeated(27)).repeated(244000 / 189)
               + kRequestTail;
    }
    return {};
}

// Resets the process's peak resident memory to what it holds now.
double resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKb("VmRSS:");
}

void BM_HostileRequest(benchmark::State& state)
{
    servicetest::Loopback loop;
    const QByteArray body = request(Request(state.range(0)));
    const double before = resetPeak();
    for (auto _ : state) {
        const service::SoapAnswer answer = loop.service->handle(body, protocol::kSoapAction);
        if (answer.status != 500)
            state.SkipWithError("the request was not refused");
    }
    state.counters["peak_rise_KiB"] = statusKb("VmHWM:") - before;
    state.counters["document_KiB"] = double(body.size()) / 1024;
}
BENCHMARK(BM_HostileRequest)
    ->ArgName("request")
    ->Arg(EntityInStatement)
    ->Arg(ParameterEntities)
    ->Arg(AfterADashComment)
    ->Arg(PlainText)
    ->Arg(ManyAttributes)
    ->Arg(DeepElements)
    ->Unit(benchmark::kMillisecond);

const QByteArray kAnswerHead = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                               "<GetDataResponse xmlns=\"http://tempuri.org/\"><GetDataResult>";
const QByteArray kAnswerTail = "</GetDataResult></GetDataResponse></soap:Body></soap:Envelope>";

QString rowset(const QString& rows)
{
    return QStringLiteral("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                          "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema "
                          "id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='word'/></s:ElementType>"
                          "</s:Schema><rs:data>")
           + rows + QStringLiteral("</rs:data></xml>");
}

void BM_HostileAnswer(benchmark::State& state)
{
    const QString text =
        QStringLiteral("<!DOCTYPE xml [") + QString::fromLatin1(kEntity) + QStringLiteral("]>")
        + rowset(QStringLiteral("<z:row word='") + QStringLiteral("&e;").repeated(80000) + QStringLiteral("'/>"));
    const QByteArray answer = kAnswerHead + text.toHtmlEscaped().toUtf8() + kAnswerTail;
    const double before = resetPeak();
    for (auto _ : state) {
        RowsetReader rows;
        AnswerReader reader([&rows](QStringView piece, QString* why) {
            if (!rows.feed(piece))
                *why = rows.error();
            return why->isEmpty();
        });
        bool read = true;
        for (qsizetype at = 0; read && at < answer.size(); at += 64 * 1024)
            read = reader.feed(QByteArrayView(answer).sliced(at, std::min<qsizetype>(64 * 1024, answer.size() - at)));
        if (read && reader.finish() && rows.finish())
            state.SkipWithError("the answer was read");
    }
    state.counters["peak_rise_KiB"] = statusKb("VmHWM:") - before;
    state.counters["document_KiB"] = double(answer.size()) / 1024;
}
BENCHMARK(BM_HostileAnswer)->Unit(benchmark::kMillisecond);

enum Answer { ParameterEntitiesBeforeTheEnvelope, ParameterEntitiesBeforeTheRowset, PlainAnswer };

QByteArray postedAnswer(Answer kind)
{
    const QString plainRows = QStringLiteral("<z:row word='apple'/>");
    switch (kind) {
    case ParameterEntitiesBeforeTheEnvelope:
        return kDashComment + parameterEntities("soap:Envelope", true) + kQuoteComment + kAnswerHead
               + rowset(plainRows).toHtmlEscaped().toUtf8() + kAnswerTail;
    case ParameterEntitiesBeforeTheRowset:
        return kAnswerHead
               + (QString::fromLatin1(kDashComment + parameterEntities("xml", true) + kQuoteComment)
                  + rowset(plainRows))
                     .toHtmlEscaped()
                     .toUtf8()
               + kAnswerTail;
    case PlainAnswer:
        // As long, in rows of words.
        return kAnswerHead + rowset(plainRows.repeated(245000 / 27)).toHtmlEscaped().toUtf8() + kAnswerTail;
    }
    return {};
}

// The program's whole request: the post, the answer from a loopback server
// as it arrives, its refusal or its rows.
void BM_PostedAnswer(benchmark::State& state)
{
    const Answer kind = Answer(state.range(0));
    const QByteArray body = postedAnswer(kind);
    const double before = resetPeak();
    for (auto _ : state) {
        // A server of its own each time: it keeps every connection it took.
        state.PauseTiming();
        FakeHttpServer server;
        server.setAnswer(FakeHttpServer::http(200, body));
        state.ResumeTiming();
        SOAPSender sender;
        const QueryAnswer answer =
            postGetData(sender, server.host(), QStringLiteral("SELECT word FROM x"), QueryRead::Rows);
        if (answer.ok != (kind == PlainAnswer))
            state.SkipWithError(answer.ok ? "the answer was read" : "the answer was refused");
    }
    state.counters["peak_rise_KiB"] = statusKb("VmHWM:") - before;
    state.counters["document_KiB"] = double(body.size()) / 1024;
}
BENCHMARK(BM_PostedAnswer)
    ->ArgName("answer")
    ->Arg(ParameterEntitiesBeforeTheEnvelope)
    ->Arg(ParameterEntitiesBeforeTheRowset)
    ->Arg(PlainAnswer)
    ->Unit(benchmark::kMillisecond);

} // namespace
