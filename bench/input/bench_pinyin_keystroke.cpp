// One keystroke in a pinyin box: the look-up of the typed letters and the
// drawing of the first page of candidates, on each full character set.
#include "input/CharacterIndex.h"
#include "input/PinyinInputMethod.h"

#include <benchmark/benchmark.h>

namespace {

void keystroke(benchmark::State& state, bool traditional)
{
    input::CharacterIndex index;
    if (traditional)
        index.LoadTraditionalTables();
    else
        index.LoadSimplifiedTables();
    QString line;
    input::PinyinInputMethod::Io io;
    io.setLine = [&line](const QString& text) { line = text; };
    input::PinyinInputMethod engine(input::PinyinBoxPolicy::mainEditor(), io, index);
    const QString typed = QStringLiteral("zhuang");
    for (auto _ : state) {
        // Each letter of a long syllable, typed one after another.
        for (int n = 1; n <= typed.size(); ++n)
            engine.textChanged(typed.left(n), n);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * typed.size());
}

void BM_KeystrokeSimplified(benchmark::State& state)
{
    keystroke(state, false);
}
void BM_KeystrokeTraditional(benchmark::State& state)
{
    keystroke(state, true);
}

} // namespace

BENCHMARK(BM_KeystrokeSimplified)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeTraditional)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
