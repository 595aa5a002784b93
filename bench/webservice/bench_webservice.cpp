// Requests per second between the program's client and velmora-service on
// loopback, and the speed of reading a large answer.
#include "service/ServiceLoopback.h"
#include "webservice/RemoteQuery.h"
#include "webservice/XmlTranslations.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace webservice;

namespace {

// Twenty missing words to read back.
struct Loopback : servicetest::Loopback {
    // Inserts the rows through the base's db before any timing, so the select benchmarks expect
    // exactly twenty rows back.
    Loopback()
    {
        for (int i = 0; i < 20; ++i)
            db->run(QStringLiteral("INSERT INTO missingwords (word) VALUES (?)"), {QStringLiteral("word %1").arg(i)});
    }
};

// One sender reused for every request; compare with BM_SelectRowsNewSender to see what making a
// sender per request costs.
void BM_SelectRowsOneSender(benchmark::State& state)
{
    Loopback loop;
    SOAPSender sender;
    for (auto _ : state) {
        const QueryAnswer a = RemoteQuery(sender, loop.host(), Shape::MissingWordsAfter, {qint64(0)});
        // A short row count also fails, so an incomplete answer cannot pass as a fast one.
        if (!a.ok || a.rows.rowCount() != 20)
            state.SkipWithError("request failed");
    }
    // Each iteration is one request, so the report reads as requests per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectRowsOneSender)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What a window does per click: a new sender for the request.
void BM_SelectRowsNewSender(benchmark::State& state)
{
    Loopback loop;
    for (auto _ : state) {
        SOAPSender sender;
        const QueryAnswer a = RemoteQuery(sender, loop.host(), Shape::MissingWordsAfter, {qint64(0)});
        // Only ok is checked here, not the row count.
        if (!a.ok)
            state.SkipWithError("request failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SelectRowsNewSender)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_InsertOneSender(benchmark::State& state)
{
    Loopback loop;
    SOAPSender sender;
    for (auto _ : state) {
        const QueryAnswer a = RemoteQuery(sender, loop.host(), Shape::MissingWordInsert, {QStringLiteral("apple's")},
                                          QueryRead::PostOnly);
        if (!a.ok)
            state.SkipWithError("request failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertOneSender)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The rowset text is written once outside the loop, so only XML2Vnt is timed.
void BM_ReadRowset1000(benchmark::State& state)
{
    Recordset rows;
    rows.addColumn({QStringLiteral("id"), QString(), QStringLiteral("int")});
    rows.addColumn({QStringLiteral("chinese"), QString(), QStringLiteral("string")});
    rows.addColumn({QStringLiteral("datum"), QString(), QStringLiteral("dateTime")});
    for (int i = 0; i < 1000; ++i)
        rows.addRow({qlonglong(i), QStringLiteral("&H4E00&H4E8C"), QDateTime(QDate(2005, 3, 12), QTime(14, 5, 8))});
    const QString text = writeRowset(rows);
    for (auto _ : state) {
        const std::optional<Recordset> r = XML2Vnt(text);
        // Keeps the parse result from being optimised away.
        benchmark::DoNotOptimize(r);
    }
    // Counts rows, not parses: 1000 per iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
}
// CPU time here, while the loopback benchmarks use real time because their requests wait on the
// service.
BENCHMARK(BM_ReadRowset1000)->Unit(benchmark::kMicrosecond);

} // namespace
