// The "Auto Lookup" search over the full cedict.b5 of the program folder (the
// search alone, without a progress view) beside grep -F on the same file as a
// whole process, in the same run. Goal: the search is no slower than grep.
// The folder is VELMORA_PROGRAM_DIR from the environment, else the build's own.
#include "dictionary/CedictSearch.h"
#include "dictionary/DictionaryFiles.h"
#include "platform/Big5.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using dictionary::CedictSearch;

namespace {

QString g_path;
QString g_out; // grep writes its lines here: with /dev/null it would stop at the first

void Search(benchmark::State& state, const QString& word)
{
    int entries = 0;
    for (auto _ : state) {
        const auto outcome = CedictSearch::run(g_path, word);
        entries = outcome.entries;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["entries"] = entries;
}

void Grep(benchmark::State& state, const QString& word)
{
    const QByteArray pattern = platform::toBig5(word);
    const QByteArray file = QFile::encodeName(g_path);
    const QByteArray out = QFile::encodeName(g_out);
    // Bytes, not the locale's characters: grep's fastest path.
    char cLocale[] = "LC_ALL=C";
    char* envp[] = {cLocale, nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        char* argv[] = {const_cast<char*>("grep"),
                        const_cast<char*>("-F"),
                        const_cast<char*>("-a"),
                        const_cast<char*>("--"),
                        const_cast<char*>(pattern.constData()),
                        const_cast<char*>(file.constData()),
                        nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/grep", &actions, nullptr, argv, envp) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            state.SkipWithError("grep cannot be run");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}

void SearchWater(benchmark::State& s)
{
    Search(s, "water");
}
void GrepWater(benchmark::State& s)
{
    Grep(s, "water");
}
void SearchShui(benchmark::State& s)
{
    Search(s, "水");
}
void GrepShui(benchmark::State& s)
{
    Grep(s, "水");
}

} // namespace

BENCHMARK(SearchWater)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GrepWater)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchShui)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GrepShui)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* env = std::getenv("VELMORA_PROGRAM_DIR");
    const QDir folder(QString::fromLocal8Bit(env && *env ? env : VELMORA_PROGRAM_DIR));
    g_path = folder.filePath(dictionary::cedictFile());
    if (!QFile::exists(g_path)) {
        std::fprintf(stderr, "no %s\n", qPrintable(g_path));
        return 1;
    }
    QTemporaryFile out;
    if (!out.open()) {
        std::fprintf(stderr, "no temporary file for grep's output\n");
        return 1;
    }
    g_out = out.fileName();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
