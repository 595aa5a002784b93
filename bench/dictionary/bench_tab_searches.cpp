// The dictionary tab's searches on the full databases of the program folder
// (made by tools/prepare.d/30-dictionary.sh), timed from the button's click
// until the result area is filled. The folder is VELMORA_PROGRAM_DIR from the
// environment, else the build's own.
#include "dictionary/DictionaryFiles.h"
#include "dictionary/ui/DictionaryTab.h"
#include "platform/Database.h"
#include "support/Controls.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using dictionary::DictionaryTab;

namespace {

// Opened once in main; every Tab reaches them through its sources hook, so they must stay open
// until main's scope guard resets them.
std::unique_ptr<platform::Database> g_words;
std::unique_ptr<platform::Database> g_chars;

// A DictionaryTab wired through its hooks to the shared databases, with fixed search options.
struct Tab {
    explicit Tab(bool exact, bool viewAll = false)
    {
        DictionaryTab::Hooks hooks;
        // Each call builds fresh options from the captured exact and viewAll, with autoSpeak off
        // so no speech runs during the timing.
        hooks.options = [exact, viewAll] {
            dictionary::SearchOptions o;
            o.exact = exact;
            o.viewAll = viewAll;
            o.autoSpeak = false;
            return o;
        };
        // Hands over raw pointers to the globals; the tab does not own them.
        hooks.sources = [] { return dictionary::SearchSources{g_words.get(), g_chars.get()}; };
        tab.setHooks(std::move(hooks));
    }
    // The tab's controls, by their design names.
    QLineEdit* box(const char* name) const { return testsupport::control<QLineEdit>(tab, name); }
    QPushButton* button(const char* name) const { return testsupport::control<QPushButton>(tab, name); }
    // The result area, whose text the benchmarks read to confirm that something was shown.
    QPlainTextEdit* result() const { return testsupport::control<QPlainTextEdit>(tab, "TextBox1"); }

    DictionaryTab tab;
};

// One click per iteration; the length of the result text after the last click becomes the "shown"
// counter.
void click(benchmark::State& state, const Tab& t, QPushButton* button)
{
    const QPlainTextEdit* result = t.result();
    std::size_t characters = 0;
    for (auto _ : state) {
        button->click();
        characters = std::size_t(result->toPlainText().size());
    }
    state.counters["shown"] = double(characters);
    // An empty result after the last click marks the run as failed instead of reporting a
    // meaningless time.
    if (characters == 0)
        state.SkipWithError("nothing was shown");
}

void English(benchmark::State& s, const char* text, bool exact, bool viewAll)
{
    Tab t(exact, viewAll);
    // "Text6" is the English search box and "Command5" is its search button.
    t.box("Text6")->setText(text);
    click(s, t, t.button("Command5"));
}

void Pinyin(benchmark::State& s, bool exact, bool viewAll)
{
    Tab t(exact, viewAll);
    // Exact searches for "ni3 hao3", wildcard ones for "hao3", the same words as the look-up
    // benchmarks.
    t.box("Text8")->setText(exact ? "ni3 hao3" : "hao3");
    click(s, t, t.button("Command4"));
}

void Characters(benchmark::State& s, const char* text, int which)
{
    Tab t(true);
    t.box("Text21")->setText(text);
    // which must be 0, 1 or 2: radical and strokes, radical, or stroke count, matching the
    // registrations below.
    QPushButton* buttons[] = {t.button("Command9"), t.button("Command11"), t.button("Command17")};
    click(s, t, buttons[which]);
}

// "Search more" through a wildcard English search; the search itself is
// run again, untimed, whenever the words run out.
void EnglishSearchMore(benchmark::State& state)
{
    Tab t(false);
    t.box("Text6")->setText("water");
    const QPlainTextEdit* result = t.result();
    QPushButton* search = t.button("Command5");
    QPushButton* more = t.button("Command2");
    for (auto _ : state) {
        // Searches again when the English search's cursor is at its end or nothing is shown, so
        // every timed "more" click has words left to show.
        if (t.tab.englishSearch().cursor().atEnd() || result->toPlainText().isEmpty()) {
            // Pausing keeps the new search out of the timing, so only "Search more" is measured.
            state.PauseTiming();
            search->click();
            state.ResumeTiming();
        }
        more->click();
    }
}

} // namespace

// Each capture names one variant; the arguments are the text, exact and viewAll.
BENCHMARK_CAPTURE(English, exact_one_word, "water", true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(English, wildcard_one_word, "water", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(English, wildcard_all_results, "water", false, true)->Unit(benchmark::kMillisecond);
// One letter matches most meanings; only the first word is shown.
BENCHMARK_CAPTURE(English, wildcard_one_letter, "e", false, false)->Unit(benchmark::kMillisecond);
// Registered without captures, as it takes no arguments.
BENCHMARK(EnglishSearchMore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pinyin, exact_one_word, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pinyin, wildcard_one_word, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pinyin, wildcard_all_results, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Characters, radical_and_strokes_9_5, "9.5", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Characters, radical_9, "9", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Characters, strokes_5, "5", 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A display is not needed: when QT_QPA_PLATFORM is unset, the offscreen platform is chosen,
    // and it must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication, not a QCoreApplication, because the tab is a widget.
    QApplication app(argc, argv);
    // The databases close while the application object still exists.
    const auto closeDatabases = qScopeGuard([] {
        g_chars.reset();
        g_words.reset();
    });
    const char* env = std::getenv("VELMORA_PROGRAM_DIR");
    const QDir folder(QString::fromLocal8Bit(env && *env ? env : VELMORA_PROGRAM_DIR));
    QString error;
    g_words = platform::Database::open(folder.filePath(dictionary::wordDictionaryFile()), nullptr, &error);
    // The characters are opened only if the words opened, so error reports the first failure.
    if (g_words)
        g_chars = platform::Database::open(folder.filePath(dictionary::characterDatabaseFile()), nullptr, &error);
    // Without both databases every search would fail, so the program stops with status 1 before
    // the benchmarks start.
    if (!g_words || !g_chars) {
        std::fprintf(stderr, "dictionary files in %s: %s\n", qPrintable(folder.path()), qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
