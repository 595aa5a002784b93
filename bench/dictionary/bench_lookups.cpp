// The look-ups behind the dictionary tab's searches, on the full databases of
// the program folder (made by tools/prepare.d/30-dictionary.sh). The folder is
// VELMORA_PROGRAM_DIR from the environment, else the build's own.
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/WordDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace dictionary;

namespace {

// Opened once in main and shared by every benchmark; each lookup builds a fresh WordDictionary or
// CharacterDatabase over them.
std::unique_ptr<platform::Database> g_words;
std::unique_ptr<platform::Database> g_chars;

// Calls lookup once per iteration and records the size of the last result as the "rows" counter;
// lookup must return something with size().
template <class F>
void run(benchmark::State& state, F lookup)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        auto found = lookup();
        rows = found.size();
        // Keeps the result from being optimised away, so the lookup is really done.
        benchmark::DoNotOptimize(found);
    }
    // Every iteration runs the same lookup, so the last size stands for all of them.
    state.counters["rows"] = static_cast<double>(rows);
}

void ExactEnglish(benchmark::State& s)
{
    // The same word with Exact and with Containing, so the two matching modes can be compared.
    run(s, [] { return WordDictionary(*g_words).findByTranslation("water", Match::Exact); });
}
void WildcardEnglish(benchmark::State& s)
{
    run(s, [] { return WordDictionary(*g_words).findByTranslation("water", Match::Containing); });
}
void ExactPinyin(benchmark::State& s)
{
    run(s, [] { return WordDictionary(*g_words).findByPinyin("ni3 hao3", Match::Exact); });
}
void WildcardPinyin(benchmark::State& s)
{
    run(s, [] { return WordDictionary(*g_words).findByPinyin("hao3", Match::Containing); });
}
void Translations(benchmark::State& s)
{
    run(s, [] { return WordDictionary(*g_words).translationsOf(7497); });
}
void WordByCodes(benchmark::State& s)
{
    run(s, [] { return WordDictionary(*g_words).meaningsOfWord("&H4f60&H597d"); });
}
void CharacterByCode(benchmark::State& s)
{
    // byCode returns a single value; wrapping it in a one-element vector lets run read size(), so
    // rows is always 1 here.
    run(s, [] { return std::vector{CharacterDatabase(*g_chars).byCode("&H6C34")}; });
}
void CharacterByNumber(benchmark::State& s)
{
    // Wrapped the same way as CharacterByCode, so rows is 1.
    run(s, [] { return std::vector{CharacterDatabase(*g_chars).byNumber(-27073)}; });
}
void RadicalAndStrokes(benchmark::State& s)
{
    run(s, [] { return CharacterDatabase(*g_chars).byRadicalStrokes("9.5"); });
}
void Radical(benchmark::State& s)
{
    run(s, [] { return CharacterDatabase(*g_chars).byRadical("9"); });
}
void StrokeCount(benchmark::State& s)
{
    run(s, [] { return CharacterDatabase(*g_chars).byStrokeCount(5); });
}

} // namespace

// Each lookup gets its own unit, microseconds or milliseconds, so its time reads as a plain
// number.
BENCHMARK(ExactEnglish)->Unit(benchmark::kMicrosecond);
BENCHMARK(WildcardEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactPinyin)->Unit(benchmark::kMicrosecond);
BENCHMARK(WildcardPinyin)->Unit(benchmark::kMillisecond);
BENCHMARK(Translations)->Unit(benchmark::kMicrosecond);
BENCHMARK(WordByCodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(CharacterByCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(CharacterByNumber)->Unit(benchmark::kMicrosecond);
BENCHMARK(RadicalAndStrokes)->Unit(benchmark::kMicrosecond);
BENCHMARK(Radical)->Unit(benchmark::kMillisecond);
BENCHMARK(StrokeCount)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The databases close while the application object still exists.
    const auto closeDatabases = qScopeGuard([] {
        // Reset in the reverse order of opening: characters, then words.
        g_chars.reset();
        g_words.reset();
    });
    const char* env = std::getenv("VELMORA_PROGRAM_DIR");
    const QDir folder(QString::fromLocal8Bit(env && *env ? env : VELMORA_PROGRAM_DIR));
    QString error;
    // The character database is opened only when the word dictionary opened, so error holds the
    // message of whichever open failed.
    g_words = platform::Database::open(folder.filePath(wordDictionaryFile()), nullptr, &error);
    if (g_words)
        g_chars = platform::Database::open(folder.filePath(characterDatabaseFile()), nullptr, &error);
    // Either failure ends the program with status 1 before any benchmark is set up.
    if (!g_words || !g_chars) {
        std::fprintf(stderr, "dictionary files in %s: %s\n", qPrintable(folder.path()), qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
