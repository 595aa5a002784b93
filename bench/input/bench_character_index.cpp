#include "input/CharacterIndex.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// A load as the chat launchers do it: character tables, then code texts.
void BM_LoadSimplifiedSet(benchmark::State& state)
{
    input::CharacterIndex index;
    for (auto _ : state) {
        index.LoadSimplifiedTables();
        index.LoadSimplifiedCodeTexts();
        benchmark::DoNotOptimize(index.charTableUpperBound());
    }
}
BENCHMARK(BM_LoadSimplifiedSet);

// Reading a whole set once, as a window that lists every candidate would.
void BM_ReadAllRowsWithCodeTexts(benchmark::State& state)
{
    input::CharacterIndex index;
    index.LoadSimplifiedTables();
    index.LoadSimplifiedCodeTexts();
    for (auto _ : state) {
        for (int i = 0; i <= 7333; ++i) {
            benchmark::DoNotOptimize(index.CharTable(i));
            benchmark::DoNotOptimize(index.CodeTextTable(i));
        }
    }
}
BENCHMARK(BM_ReadAllRowsWithCodeTexts);

// One keystroke's look-up: early, late and missing syllables.
void BM_FindSyllableRange(benchmark::State& state)
{
    static const QString texts[] = {QStringLiteral("a"), QStringLiteral("shi"), QStringLiteral("zuo"),
                                    QStringLiteral("zh"), QStringLiteral("u")};
    input::CharacterIndex index;
    index.LoadSimplifiedTables();
    const QString& typed = texts[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(index.FindSyllableRange(typed));
    state.SetLabel(typed.toStdString());
}
BENCHMARK(BM_FindSyllableRange)->DenseRange(0, 4);

} // namespace

BENCHMARK_MAIN();
