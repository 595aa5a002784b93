// The download of new words from velmora-service on loopback into a fresh
// word dictionary: the time of the whole download and how far the process's
// peak memory grew (the service's side included, small beside it).
//
// BM_DownloadNewWords: 10,000 and 270,000 honest words (a first download of
// every word on a busy service), two characters and two translations each.
// What a word costs is the difference of the two peaks over the 260,000
// words between.
//
// BM_DownloadHostileNewWords: what a vandal can put on the service through
// its own statements before it refused them, each shape followed by ten
// honest words stamped a second later:
//   0 long rows: 260 words whose pinyin is 200,000 letters each;
//   1 empty translations: 1,000 words of 32,768 empty translations each;
//   2 huge words: 160 words of 10,000 character codes and 150,000-letter
//     pinyin (a 46 MB answer).
// It reports the words added, passed over and whether more are waiting, in
// one download.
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

struct Downloaded {
    NewWordsReceived got;
    double peakGrewKiB = 0;
};

// One download into a fresh dictionary, timed, with the peak's growth.
Downloaded downloadOnce(benchmark::State& state, const servicetest::Loopback& loop)
{
    state.PauseTiming();
    QTemporaryDir folder;
    const platform::Schema schema = dictionary::wordDictionarySchema();
    auto words = platform::Database::open(folder.filePath(QStringLiteral("words.mdb")), &schema);
    testsupport::writeSetting(folder.path(), QStringLiteral("lastpost"), QStringLiteral("2000-01-01 00:00:00"));
    const double peakBefore = statusKb("VmHWM:");
    state.ResumeTiming();

    Downloaded done;
    SOAPSender sender;
    done.got = NewWordsDownload::download(sender, loop.host(), folder.path(), *words);

    state.PauseTiming();
    done.peakGrewKiB = statusKb("VmHWM:") - peakBefore;
    words.reset();
    state.ResumeTiming();
    return done;
}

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
        const Downloaded done = downloadOnce(state, loop);
        if (!done.got.ok || done.got.added != wordCount || done.got.more)
            state.SkipWithError("download failed");
        peakGrewKb = std::max(peakGrewKb, done.peakGrewKiB);
    }
    state.counters["peak_grew_kib"] = peakGrewKb;
    state.SetItemsProcessed(state.iterations() * wordCount);
}
BENCHMARK(BM_DownloadNewWords)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DownloadNewWords)->Arg(270000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DownloadHostileNewWords(benchmark::State& state)
{
    const int shape = int(state.range(0));
    servicetest::Loopback loop;
    if (!loop.ok()) {
        state.SkipWithError("no service");
        return;
    }
    const auto run = [&loop](const QString& sql) { return loop.db->run(sql).isActive(); };
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    bool made = loop.db->handle().transaction();
    switch (shape) {
    case 0:
        made = made
               && run(numbers.arg(260)
                      + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, '&H4E00', "
                        "replace(hex(zeroblob(100000)), '0', 'a'), '2030-01-01 00:00:00' FROM n");
        break;
    case 1:
        made = made
               && run(numbers.arg(1000)
                      + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, '&H4E00', 'yi1', "
                        "'2030-01-01 00:00:00' FROM n")
               && run(numbers.arg(32768)
                      + "INSERT INTO newtransl (transls, chinaid) SELECT '', newchinese.id FROM n, newchinese");
        break;
    default:
        made = made
               && run(numbers.arg(160)
                      + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT i, "
                        "replace(hex(zeroblob(10000)), '00', '&H4E00'), replace(hex(zeroblob(75000)), '0', 'a'), "
                        "'2030-01-01 00:00:00' FROM n");
        break;
    }
    made = made
           && run(numbers.arg(10)
                  + "INSERT INTO newchinese (id, chinese, pinyin, datum) SELECT 100000 + i, '&H4E8C', 'er4', "
                    "'2030-01-01 00:00:01' FROM n")
           && run("INSERT INTO newtransl (transls, chinaid) SELECT 'two', id FROM newchinese WHERE id > 100000")
           && loop.db->handle().commit();
    if (!made) {
        state.SkipWithError("the service's words could not be made");
        return;
    }

    Downloaded done;
    for (auto _ : state)
        done = downloadOnce(state, loop);
    if (!done.got.ok)
        state.SkipWithError(qPrintable(done.got.error));
    state.counters["peak_grew_kib"] = done.peakGrewKiB;
    state.counters["added"] = done.got.added;
    state.counters["passed_over"] = double(done.got.passedOver.count);
    state.counters["more"] = done.got.more ? 1 : 0;
}
BENCHMARK(BM_DownloadHostileNewWords)
    ->ArgName("shape")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
