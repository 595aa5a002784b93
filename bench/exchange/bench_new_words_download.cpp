// The download of 10,000 and of 270,000 new words (a first download of every
// word on a busy service), two characters and two translations each, from
// velmora-service on loopback into a fresh word dictionary: the time of the
// whole download and how far the process's peak memory grew. What a word
// costs is the difference of the two peaks over the 260,000 words between.
#include "ProcessMemory.h"
#include "service/ServiceLoopback.h"

#include "dictionary/Schemas.h"
#include "exchange/NewWordsDownload.h"
#include "platform/Database.h"
#include "support/SettingsRecord.h"
#include "webservice/SOAPSender.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace exchange;
using namespace webservice;

namespace {

void BM_DownloadNewWords(benchmark::State& state)
{
    const int wordCount = int(state.range(0));
    servicetest::Loopback loop;
    if (!loop.ok()) {
        state.SkipWithError("no service");
        return;
    }
    loop.db->handle().transaction();
    for (int i = 1; i <= wordCount; ++i) {
        loop.db->run(QStringLiteral("INSERT INTO newchinese (id, chinese, pinyin, datum) VALUES (?, ?, ?, ?)"),
                     {i, QStringLiteral("&H4E00&H%1").arg(0x4E00 + i % 20000, 4, 16), QStringLiteral("yi1 er4"),
                      QStringLiteral("2030-01-01 00:00:00")});
        loop.db->run(QStringLiteral("INSERT INTO newtransl VALUES (?, ?), (?, ?)"),
                     {QStringLiteral("meaning %1").arg(i), i, QStringLiteral("another meaning %1").arg(i), i});
    }
    loop.db->handle().commit();

    double peakGrewKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const platform::Schema schema = dictionary::wordDictionarySchema();
        auto words = platform::Database::open(folder.filePath(QStringLiteral("words.mdb")), &schema);
        testsupport::writeSetting(folder.path(), QStringLiteral("lastpost"), QStringLiteral("2000-01-01 00:00:00"));
        const double peakBefore = statusKb("VmHWM:");
        state.ResumeTiming();

        SOAPSender sender;
        const NewWordsReceived got = NewWordsDownload::download(sender, loop.host(), folder.path(), *words);
        if (!got.ok || got.added != wordCount)
            state.SkipWithError("download failed");

        state.PauseTiming();
        peakGrewKb = std::max(peakGrewKb, statusKb("VmHWM:") - peakBefore);
        words.reset();
        state.ResumeTiming();
    }
    state.counters["peak_grew_kib"] = peakGrewKb;
    state.SetItemsProcessed(state.iterations() * wordCount);
}
BENCHMARK(BM_DownloadNewWords)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DownloadNewWords)->Arg(270000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
