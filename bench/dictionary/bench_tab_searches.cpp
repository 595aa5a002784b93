// The dictionary tab's searches on the full databases of the program folder
// (made by tools/prepare.d/30-dictionary.sh), timed from the button's click
// until the result area is filled. The folder is VELMORA_PROGRAM_DIR from the
// environment, else the build's own.
#include "dictionary/DictionaryFiles.h"
#include "platform/Database.h"
#include "shell/ui/DictionaryTab.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using shell::DictionaryTab;

namespace {

std::unique_ptr<platform::Database> g_words;
std::unique_ptr<platform::Database> g_chars;

struct Tab {
    explicit Tab(bool exact, bool viewAll = false)
    {
        DictionaryTab::Hooks hooks;
        hooks.options = [exact, viewAll] {
            dictionary::SearchOptions o;
            o.exact = exact;
            o.viewAll = viewAll;
            o.autoSpeak = false;
            return o;
        };
        hooks.sources = [] { return dictionary::SearchSources{g_words.get(), g_chars.get()}; };
        tab.setHooks(std::move(hooks));
    }
    DictionaryTab tab;
};

void click(benchmark::State& state, DictionaryTab& tab, QPushButton* button)
{
    std::size_t characters = 0;
    for (auto _ : state) {
        button->click();
        characters = std::size_t(tab.TextBox1->toPlainText().size());
    }
    state.counters["shown"] = double(characters);
    if (characters == 0)
        state.SkipWithError("nothing was shown");
}

void English(benchmark::State& s, const char* text, bool exact, bool viewAll)
{
    Tab t(exact, viewAll);
    t.tab.Text6->setText(text);
    click(s, t.tab, t.tab.Command5);
}

void Pinyin(benchmark::State& s, bool exact, bool viewAll)
{
    Tab t(exact, viewAll);
    t.tab.Text8->setText(exact ? "ni3 hao3" : "hao3");
    click(s, t.tab, t.tab.Command4);
}

void Characters(benchmark::State& s, const char* text, int which)
{
    Tab t(true);
    t.tab.Text21->setText(text);
    QPushButton* buttons[] = {t.tab.Command9, t.tab.Command11, t.tab.Command17};
    click(s, t.tab, buttons[which]);
}

// "Search more" through a wildcard English search; the search itself is
// run again, untimed, whenever the words run out.
void EnglishSearchMore(benchmark::State& state)
{
    Tab t(false);
    t.tab.Text6->setText("water");
    for (auto _ : state) {
        if (t.tab.englishSearch().cursor().atEnd() || t.tab.TextBox1->toPlainText().isEmpty()) {
            state.PauseTiming();
            t.tab.Command5->click();
            state.ResumeTiming();
        }
        t.tab.Command2->click();
    }
}

} // namespace

BENCHMARK_CAPTURE(English, exact_one_word, "water", true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(English, wildcard_one_word, "water", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(English, wildcard_all_results, "water", false, true)->Unit(benchmark::kMillisecond);
// One letter matches most meanings; only the first word is shown.
BENCHMARK_CAPTURE(English, wildcard_one_letter, "e", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK(EnglishSearchMore)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pinyin, exact_one_word, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pinyin, wildcard_one_word, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pinyin, wildcard_all_results, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Characters, radical_and_strokes_9_5, "9.5", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Characters, radical_9, "9", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Characters, strokes_5, "5", 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* env = std::getenv("VELMORA_PROGRAM_DIR");
    const QDir folder(QString::fromLocal8Bit(env && *env ? env : VELMORA_PROGRAM_DIR));
    QString error;
    g_words = platform::Database::open(folder.filePath(dictionary::wordDictionaryFile()), nullptr, &error);
    if (g_words)
        g_chars = platform::Database::open(folder.filePath(dictionary::characterDatabaseFile()), nullptr, &error);
    if (!g_words || !g_chars) {
        std::fprintf(stderr, "dictionary files in %s: %s\n", qPrintable(folder.path()), qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
