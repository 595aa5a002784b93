// The records viewer's report of one test as a PDF file, from the rows in
// "students.mdb" to the file written, for 1,000 to 20,000 result rows: the
// time, and the peak memory of the process while it is made (the peak is
// reset after the store is filled, so it counts the report alone).
#include "ProcessMemory.h"

#include "chat/classroom/StudentStore.h"
#include "chat/classroom/TestReport.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace chat::classroom;

namespace {

constexpr int kStudents = 40;

std::unique_ptr<StudentStore> classWithResults(const QTemporaryDir& dir, int rows)
{
    auto store = StudentStore::open(dir.filePath(QStringLiteral("students.mdb")));
    std::vector<qint64> ids;
    for (int s = 0; s < kStudents; ++s)
        ids.push_back(*store->addStudent({QStringLiteral("Student Name %1").arg(s), QStringLiteral("nick%1").arg(s),
                                          QStringLiteral("China"), QStringLiteral("N/A")}));
    std::vector<ResultRow> results;
    for (int i = 0; i < rows; ++i)
        results.push_back({ids[std::size_t(i % kStudents)], QStringLiteral("List1"), i % 7, 20 - i % 7,
                           QDate(2024, 1, 1).addDays(i % 300), QStringLiteral("Characters")});
    store->addResults(results);
    return store;
}

// The kernel's peak resident size starts again from the current size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_ReportOfATestAsPdf(benchmark::State& state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const auto store = classWithResults(dir, rows);
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    resetPeak();
    const double before = statusKb("VmHWM:");
    int pages = 0;
    for (auto _ : state) {
        const auto found = store->report(ReportBy::Test, QStringLiteral("List1"));
        const TestReport report(*found, QStringLiteral("Test: List1"));
        if (!report.writePdf(path))
            state.SkipWithError("the PDF was not written");
        pages = report.pageCount();
    }
    state.counters["rows"] = double(rows);
    state.counters["pages"] = double(pages);
    state.counters["pdf_kb"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["peak_mb"] = statusKb("VmHWM:") / 1024.0;
    state.counters["peak_growth_mb"] = (statusKb("VmHWM:") - before) / 1024.0;
}

BENCHMARK(BM_ReportOfATestAsPdf)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
