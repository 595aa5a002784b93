// The "Auto Lookup" search over the full cedict.b5 of the program folder (the
// search alone, without a progress view) beside grep -F on the same file as a
// whole process, in the same run, and over the file repeated 10 times (the
// argument: the cost should grow with the file, and the memory should not).
// Goal: the search is no slower than grep.
// "--once WORD" runs one search of the shipped file and prints its count: the
// first search of a session, to time as a whole process beside grep -F.
// FirstSearch is the first search after the program starts, of a copy whose
// traditional spelling needs the word (头发: 頭髮, not 頭發): the dictionaries
// freshly opened (outside the measure), then the copy's spellings and the
// search, with each character's usual form only (/0: the character database
// alone, as the search was before it read words) and word by word (/1: the
// word dictionary too); SpellingsOnly is the spelling part alone.
// LongCopy is the search of a copy of 2,000 or 4,000 simplified characters
// (common words, run together), longer than any line of the file: /0 with
// each character's usual form from the character database alone (as the
// search was before it read words), /1 as the program searches it (its
// spelling is by character, as no line is that long), /2 spelled word by
// word all the same (what the search did before it knew the longest line).
// The folder is VELMORA_PROGRAM_DIR from the environment, else the build's own.
#include "dictionary/CedictSearch.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/LongestLine.h"
#include "dictionary/SearchDisplay.h"
#include "dictionary/WordForms.h"
#include "platform/Big5.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using dictionary::CedictSearch;

namespace {

QString g_path;
QString g_words;      // the word dictionary
QString g_characters; // the character database
QString g_tenfold;    // the file ten times over
QString g_out;        // grep writes its lines here: with /dev/null it would stop at the first

const QString& pathOf(const benchmark::State& state)
{
    return state.range(0) == 10 ? g_tenfold : g_path;
}

void Search(benchmark::State& state, const QString& word)
{
    const QString& path = pathOf(state);
    int entries = 0;
    for (auto _ : state) {
        const auto outcome = CedictSearch::run(path, CedictSearch::query(word));
        entries = outcome.entries;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["entries"] = entries;
}

void Grep(benchmark::State& state, const QString& word)
{
    const QByteArray pattern = platform::toBig5(word);
    const QByteArray file = QFile::encodeName(pathOf(state));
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

// A copy whose spelling needs the word, searched first after the start.
const QString kNeedsTheWord = QStringLiteral("头发");

struct Opened {
    std::unique_ptr<platform::Database> words, characters;
};

// The dictionaries as the program opens them at start: fresh connections.
// The ones before are closed first; both outside the measure.
bool openDictionaries(benchmark::State& state, bool withWords, Opened& opened)
{
    state.PauseTiming();
    opened = {};
    opened.characters = platform::Database::open(g_characters, nullptr);
    if (withWords)
        opened.words = platform::Database::open(g_words, nullptr);
    state.ResumeTiming();
    if (!opened.characters || (withWords && !opened.words)) {
        state.SkipWithError("no dictionaries in the program folder");
        return false;
    }
    return true;
}

void FirstSearch(benchmark::State& state)
{
    const bool withWords = state.range(0) == 1;
    Opened opened;
    QString shown;
    int entries = 0;
    for (auto _ : state) {
        if (!openDictionaries(state, withWords, opened))
            return;
        const dictionary::WordForms forms(opened.words.get(), opened.characters.get());
        const auto outcome = CedictSearch::run(g_path, CedictSearch::query(kNeedsTheWord, &forms));
        entries = outcome.entries;
        shown = outcome.shownText;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["entries"] = entries;
    state.SetLabel(shown.toStdString());
}

void SpellingsOnly(benchmark::State& state)
{
    const bool withWords = state.range(0) == 1;
    Opened opened;
    for (auto _ : state) {
        if (!openDictionaries(state, withWords, opened))
            return;
        benchmark::DoNotOptimize(
            dictionary::WordForms(opened.words.get(), opened.characters.get()).of(kNeedsTheWord).forms);
    }
}

// Common words of the word dictionary, run together in their simplified
// forms, to `length` characters.
QString commonWords(const platform::Database& words, const platform::Database& characters, qsizetype length)
{
    QHash<QString, QString> simplified;
    QSqlQuery forms =
        characters.run(QStringLiteral("SELECT teckenkod, forenklaform FROM chinese WHERE forenklaform > ''"));
    while (forms.next())
        simplified.insert(forms.value(0).toString().trimmed().toLower(),
                          dictionary::characterOfCode(forms.value(1).toString().trimmed()));
    QString text;
    QSqlQuery found = words.run(QStringLiteral("SELECT chinese FROM chinese ORDER BY chinaid"));
    while (text.size() < length && found.next()) {
        const QString word = found.value(0).toString();
        for (qsizetype at = 0; at + 6 <= word.size(); at += 6) {
            const QString code = word.mid(at, 6).toLower();
            text += simplified.value(code, dictionary::characterOfCode(code));
        }
    }
    return text.left(length);
}

void LongCopy(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const auto words = platform::Database::open(g_words, nullptr);
    const auto characters = platform::Database::open(g_characters, nullptr);
    if (!words || !characters) {
        state.SkipWithError("no dictionaries in the program folder");
        return;
    }
    const QString copy = commonWords(*words, *characters, state.range(1));
    dictionary::LongestLine longest;
    QString title;
    for (auto _ : state) {
        const dictionary::WordForms forms(mode == 0 ? nullptr : words.get(), characters.get());
        // /0 and /2 spell every copy as their forms allow, as the search did then.
        const qsizetype line = mode == 1 ? longest.of(g_path) : std::numeric_limits<qsizetype>::max();
        const auto outcome = CedictSearch::run(g_path, CedictSearch::query(copy, &forms, line));
        title = outcome.title;
        benchmark::DoNotOptimize(outcome);
    }
    state.SetLabel(title.left(40).toStdString());
}

} // namespace

BENCHMARK(LongCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->ArgsProduct({{0, 1, 2}, {2000, 4000}});
BENCHMARK(FirstSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0)->Arg(1);
BENCHMARK(SpellingsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0)->Arg(1);
BENCHMARK(SearchWater)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(10);
BENCHMARK(GrepWater)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(10);
BENCHMARK(SearchShui)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(10);
BENCHMARK(GrepShui)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1)->Arg(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* env = std::getenv("VELMORA_PROGRAM_DIR");
    const QDir folder(QString::fromLocal8Bit(env && *env ? env : VELMORA_PROGRAM_DIR));
    g_path = folder.filePath(dictionary::cedictFile());
    g_words = folder.filePath(dictionary::wordDictionaryFile());
    g_characters = folder.filePath(dictionary::characterDatabaseFile());
    if (!QFile::exists(g_path)) {
        std::fprintf(stderr, "no %s\n", qPrintable(g_path));
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        const auto outcome = CedictSearch::run(g_path, CedictSearch::query(QString::fromLocal8Bit(argv[2])));
        std::printf("%d\n", outcome.entries);
        return 0;
    }
    QTemporaryDir scratch;
    QFile tenfold(scratch.filePath(QStringLiteral("tenfold.b5")));
    QFile source(g_path);
    if (!scratch.isValid() || !tenfold.open(QIODevice::WriteOnly) || !source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot write the tenfold file\n");
        return 1;
    }
    const QByteArray bytes = source.readAll();
    for (int i = 0; i < 10; ++i)
        tenfold.write(bytes);
    tenfold.close();
    g_tenfold = tenfold.fileName();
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
