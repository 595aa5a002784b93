// The page translator's word finder on the program folder's full word
// dictionary: every word of a long Chinese text found by longest match over
// the codes a paste gives its tiles, in either character set (in characters
// per second), one reading step's look-up with its meanings, and
// a full page of 32,767 characters pasted until the model is ready to paint,
// and the same page pasted on the "Translator" tab until its first screen is
// painted; the auto translator from a copied text to its first word spoken,
// and a newly opened window's first step (the index mapped from its file),
// also after an animation download.
// The text is the file VELMORA_TRANSLATOR_TEXT names, else the Chinese runs
// of Debian's manpages-zh; without either the text benchmarks are skipped.
// The folder is VELMORA_PROGRAM_DIR from the environment, else the build's own.
#include "dictionary/DictionaryFiles.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardContent.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/SpeechEngine.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "support/Controls.h"
#include "support/FakeClipboardBackend.h"
#include "support/RecordingDialogs.h"
#include "translator/PageTranslator.h"
#include "translator/WordIndex.h"
#include "translator/WordIndexFile.h"
#include "translator/WordLookup.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"
#include "translator/ui/frmkina.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <zlib.h>

using namespace translator;

namespace {

class QuietVoice : public platform::SpeechEngine {
public:
    bool initialize(QString*) override { return true; }
    int speak(const QString&, int, QString*) override { return 1; }
};

QString programFolder()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_PROGRAM_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(VELMORA_BUILD_TREE "/bin") : fromEnv;
}

bool isChinese(char16_t c)
{
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

QByteArray gunzip(const QString& path)
{
    QByteArray out;
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return out;
    char buffer[1 << 16];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    gzclose(file);
    return out;
}

// The runs of Chinese characters and punctuation of every page, one a line,
// pages in the order of their paths (as compare_jieba.py reads them).
QString manpagesText()
{
    QStringList paths;
    QDirIterator it(QStringLiteral("/usr/share/man/zh_CN"), {QStringLiteral("*.gz")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    std::sort(paths.begin(), paths.end());
    QString text;
    for (const QString& path : paths) {
        const QString page = QString::fromUtf8(gunzip(path));
        bool inRun = false;
        for (const QChar c : page) {
            if (isChinese(c.unicode())) {
                text += c;
                inRun = true;
            } else if (inRun) {
                text += QLatin1Char('\n');
                inRun = false;
            }
        }
    }
    return text;
}

struct Data {
    std::unique_ptr<platform::Database> words, characters;
    WordIndex index;
    QString text;
    QString missing; // why a benchmark cannot run
};

const Data& data()
{
    static const Data loaded = [] {
        Data d;
        const QDir folder(programFolder());
        d.words = platform::Database::open(folder.filePath(dictionary::wordDictionaryFile()), nullptr);
        d.characters = platform::Database::open(folder.filePath(dictionary::characterDatabaseFile()), nullptr);
        if (!d.words || !d.characters) {
            d.missing = QStringLiteral("no dictionary in ") + folder.path();
            return d;
        }
        d.index = WordIndex::build(*d.words, d.characters.get());
        const QString file = qEnvironmentVariable("VELMORA_TRANSLATOR_TEXT");
        if (!file.isEmpty()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                d.text = QString::fromUtf8(f.readAll());
        } else {
            d.text = manpagesText();
        }
        if (d.text.isEmpty())
            d.missing = QStringLiteral("no Chinese text: install manpages-zh or set VELMORA_TRANSLATOR_TEXT");
        return d;
    }();
    return loaded;
}

TranslatorData fullData()
{
    return {&data().index, data().words.get(), data().characters.get(), nullptr};
}

bool ready(benchmark::State& state)
{
    if (data().missing.isEmpty())
        return true;
    state.SkipWithError(data().missing.toStdString().c_str());
    return false;
}

// The key part of every character of the text in one character set, from
// the codes a paste gives its tiles (one tile per code unit).
std::vector<qint32> keyPartsOf(const QString& text, bool simplified)
{
    QuietVoice voice;
    PageTranslator page(TranslatorVariant::translatorTab(), voice, fullData());
    std::vector<qint32> parts;
    parts.reserve(size_t(text.size()) + WordIndex::kLongestWord);
    for (qsizetype from = 0; from < text.size(); from += TilePage::kMaxTiles) {
        page.paste(platform::bareRtfOf(text.mid(from, TilePage::kMaxTiles)));
        for (int i = 0; i < page.page().size(); ++i)
            parts.push_back(WordLookup::keyPart(page.page().codesAt(i), simplified));
    }
    parts.resize(size_t(text.size()) + WordIndex::kLongestWord, WordIndex::kNoMatch);
    return parts;
}

// Every word of the text, longest first, as the automatic reading walks a
// page, in the traditional (0) or simplified (1) set. With
// VELMORA_TRANSLATOR_WORDS set, the words found are written to that file,
// one "start length" a line.
void FindEveryWord(benchmark::State& state)
{
    if (!ready(state))
        return;
    const QString& text = data().text;
    const WordIndex& index = data().index;
    const std::vector<qint32> parts = keyPartsOf(text, state.range(0) == 1);
    std::vector<std::pair<size_t, int>> found;
    qint64 words = 0;
    for (auto _ : state) {
        words = 0;
        found.clear();
        for (size_t at = 0; at < size_t(text.size());) {
            const int length = index.longestWord(std::span(parts).subspan(at, WordIndex::kLongestWord));
            if (length > 0) {
                ++words;
                // Tiles without codes before a word (a line break, say) are
                // marked with it, but the word is where its characters are.
                size_t first = 0;
                while (parts[at + first] == WordIndex::kSkip)
                    ++first;
                found.emplace_back(at + first, length - int(first));
            }
            at += size_t(std::max(length, 1));
        }
        benchmark::DoNotOptimize(words);
    }
    if (const QString out = qEnvironmentVariable("VELMORA_TRANSLATOR_WORDS"); !out.isEmpty()) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QByteArray lines;
            for (const auto& [at, length] : found)
                lines += QByteArray::number(qulonglong(at)) + ' ' + QByteArray::number(length) + '\n';
            file.write(lines);
        }
    }
    state.counters["chars_per_second"] =
        benchmark::Counter(double(text.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["characters"] = double(text.size());
    state.counters["words_found"] = double(words);
    state.counters["index_words"] = double(index.wordCount());
    state.counters["index_MiB"] = double(index.memoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(FindEveryWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Building the index once, from the dictionary file.
void BuildIndex(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(WordIndex::build(*data().words, data().characters.get()).wordCount());
}
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// Coming by the index as a window does: its file mapped and checked (built
// and written when the set-up left none, or one of other databases).
void MapIndex(benchmark::State& state)
{
    if (!ready(state))
        return;
    WordIndexFile::Made made = WordIndexFile::Made::Built;
    for (auto _ : state)
        benchmark::DoNotOptimize(WordIndexFile::loadOrMake(*data().words, data().characters.get(), &made).wordCount());
    state.counters["mapped"] = made == WordIndexFile::Made::Mapped ? 1 : 0;
}
BENCHMARK(MapIndex)->Unit(benchmark::kMillisecond);

// One step's look-up at successive positions of a pasted page: the longest
// word with its pinyin and meanings, else the character alone (goal < 0.5 ms).
void WordFinderStep(benchmark::State& state)
{
    if (!ready(state))
        return;
    QuietVoice voice;
    PageTranslator page(TranslatorVariant::translatorTab(), voice, fullData());
    page.paste(platform::bareRtfOf(data().text.left(2000)));
    const WordLookup lookup(&data().index, data().words.get(), data().characters.get());
    int at = 0;
    for (auto _ : state) {
        const Lookup found = lookup.item(page.page(), at, true);
        at += std::max(found.length, 1);
        if (at >= page.page().size())
            at = 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(WordFinderStep)->Unit(benchmark::kMicrosecond);

// A full page from the clipboard's rich text to tiles with their codes.
void PasteFullPage(benchmark::State& state)
{
    if (!ready(state))
        return;
    QuietVoice voice;
    PageTranslator page(TranslatorVariant::translatorTab(), voice, fullData());
    const QByteArray rtf = platform::bareRtfOf(data().text.left(TilePage::kMaxTiles));
    for (auto _ : state)
        benchmark::DoNotOptimize(page.paste(rtf).tiles);
    state.counters["tiles"] = double(page.page().size());
}
BENCHMARK(PasteFullPage)->Unit(benchmark::kMillisecond);

// "Paste page" on the tab with a full page on the clipboard, until the first
// screen of tiles has been painted.
void PasteToFirstPaintedPage(benchmark::State& state)
{
    if (!ready(state))
        return;
    QuietVoice voice;
    auto* backend = new testsupport::FakeClipboardBackend;
    platform::Clipboard watcher{std::unique_ptr<platform::ClipboardBackend>(backend)};
    backend->copy(data().text.left(TilePage::kMaxTiles));
    TranslatorTab tab(&watcher);
    tab.resize(715, 520);
    tab.attach(voice, data().words.get(), data().characters.get(), nullptr);
    tab.show();
    auto* paste = testsupport::control<QPushButton>(tab, "CmdBuild");
    auto* page = testsupport::control<TilePageView>(tab, "innerpict");
    const auto* frame = testsupport::control<QFrame>(tab, "OuterPict");
    for (auto _ : state) {
        paste->click();
        benchmark::DoNotOptimize(page->grab(QRect(0, 0, page->width(), frame->contentsRect().height())).cacheKey());
    }
    state.counters["tiles"] = double(tab.translator()->page().size());
}
BENCHMARK(PasteToFirstPaintedPage)->Unit(benchmark::kMillisecond);

// The auto translator opened as the main window opens it, over the full
// dictionaries, with its poll off; closed and deleted with this.
struct OpenAutoTranslator {
    explicit OpenAutoTranslator(platform::Clipboard& clipboard)
        : context{programState, platform::ProgramFolder(programFolder()),      &dialogs,
                  nullptr,      [] { return std::make_unique<QuietVoice>(); }, nullptr,
                  &clipboard}
        , windows(context)
    {
        context.windows = &windows;
        // The full dictionaries, opened in the program's state as the main window opens them.
        programState.setDictionaries(platform::Database::open(::data().words->path(), nullptr),
                                     platform::Database::open(::data().characters->path(), nullptr));
        windows.registerWindow<windows::AutoTranslatorWindow, frmkina>();
        window = &static_cast<frmkina&>(windows.get<windows::AutoTranslatorWindow>());
        window->setClipboardPoll(false);
    }
    ~OpenAutoTranslator()
    {
        windows.unloadAll();
        // The event loop deletes unloaded windows; there is none here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testsupport::RecordingDialogs dialogs;
    platform::ProgramState programState{platform::SpeechEngineFactory()};
    platform::AppContext context;
    platform::WindowRegistry windows;
    frmkina* window = nullptr;
};

// The auto translator's work for one copied text of N characters in a window
// that has read before: the paste (with the clipboard emptied) and the first
// word looked up, marked and handed to the voice. The poll's own wait (at
// most 200 ms) comes on top; a new window's first text is
// AutoTranslatorFirstCopy.
void AutoTranslatorCopyToFirstWord(benchmark::State& state)
{
    if (!ready(state))
        return;
    auto* backend = new testsupport::FakeClipboardBackend;
    platform::Clipboard clipboard{std::unique_ptr<platform::ClipboardBackend>(backend)};
    OpenAutoTranslator open(clipboard);
    frmkina& window = *open.window;
    const QString text = data().text.left(state.range(0));
    backend->copy(text);
    // The first text comes by the index, outside the measure.
    window.CmdBuild_Click();
    window.CmdStartManual_Click();
    window.translator()->stop();
    const auto* pinyin = testsupport::control<QLineEdit>(window, "Txtpinyin");
    for (auto _ : state) {
        backend->copy(text);
        window.CmdBuild_Click();
        window.CmdStartManual_Click();
        benchmark::DoNotOptimize(pinyin->text());
        window.translator()->stop();
    }
    state.counters["tiles"] = double(window.translator()->page().size());
}
BENCHMARK(AutoTranslatorCopyToFirstWord)->Arg(500)->Arg(TilePage::kMaxTiles)->Unit(benchmark::kMillisecond);

// Resident memory of this process (VmRSS), in MiB; 0 where it cannot be read.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The first reading step as a user meets it, in a window opened anew each
// time: the auto translator opened, a copied text of N characters pasted by
// its poll's work, and the first word looked up, marked and handed to the
// voice; nothing is made beforehand, so each iteration comes by the word
// index as a newly opened window does. The poll's own wait (at most 200 ms)
// comes on top.
void AutoTranslatorFirstCopy(benchmark::State& state)
{
    if (!ready(state))
        return;
    auto* backend = new testsupport::FakeClipboardBackend;
    platform::Clipboard clipboard{std::unique_ptr<platform::ClipboardBackend>(backend)};
    const QString text = data().text.left(state.range(0));
    const double before = residentMiB();
    double after = before;
    int tiles = 0;
    for (auto _ : state) {
        OpenAutoTranslator open(clipboard);
        frmkina& window = *open.window;
        backend->copy(text);
        window.CmdBuild_Click();
        window.CmdStartManual_Click();
        benchmark::DoNotOptimize(testsupport::control<QLineEdit>(window, "Txtpinyin")->text());
        tiles = window.translator()->page().size();
        after = std::max(after, residentMiB());
        window.translator()->stop();
    }
    state.counters["tiles"] = tiles;
    // The most this process held with a window open, above what it held before.
    state.counters["rss_MiB_added"] = after - before;
}
BENCHMARK(AutoTranslatorFirstCopy)->Arg(500)->Arg(TilePage::kMaxTiles)->Unit(benchmark::kMillisecond);

// The same on the "Translator" tab: the tab made and given the dictionaries,
// a page pasted, and "Start manual".
void TranslatorTabFirstStep(benchmark::State& state)
{
    if (!ready(state))
        return;
    QuietVoice voice;
    auto* backend = new testsupport::FakeClipboardBackend;
    platform::Clipboard watcher{std::unique_ptr<platform::ClipboardBackend>(backend)};
    backend->copy(data().text.left(state.range(0)));
    for (auto _ : state) {
        TranslatorTab tab(&watcher);
        tab.resize(715, 520);
        tab.attach(voice, data().words.get(), data().characters.get(), nullptr);
        testsupport::control<QPushButton>(tab, "CmdBuild")->click();
        testsupport::control<QPushButton>(tab, "CmdStartManual")->click();
        benchmark::DoNotOptimize(tab.translator()->pinyinLine());
        tab.translator()->stop();
    }
}
BENCHMARK(TranslatorTabFirstStep)->Arg(500)->Unit(benchmark::kMillisecond);

// The same first step after an animation download: each time a stroke page
// is stored in the character database first, through a connection of its
// own as the download stores it (outside the measure), in a copy of the
// program folder's dictionaries. The word index file stays good, so the
// step maps it ("rebuilt" counts the times it was written anew instead).
void TranslatorTabFirstStepAfterAnimationDownload(benchmark::State& state)
{
    if (!ready(state))
        return;
    QTemporaryDir copy;
    const QString words = copy.filePath(dictionary::wordDictionaryFile());
    const QString characters = copy.filePath(dictionary::characterDatabaseFile());
    if (!QFile::copy(data().words->path(), words) || !QFile::copy(data().characters->path(), characters)) {
        state.SkipWithError("the dictionaries cannot be copied");
        return;
    }
    const auto wordDb = platform::Database::open(words, nullptr);
    const auto characterDb = platform::Database::open(characters, nullptr);
    const auto download = platform::Database::open(characters, nullptr);
    if (!wordDb || !characterDb || !download) {
        state.SkipWithError("the copied dictionaries cannot be opened");
        return;
    }
    WordIndexFile::loadOrMake(*wordDb, characterDb.get()); // the set-up's file, for the copy
    const QString indexFile = WordIndexFile::pathOf(words);
    QuietVoice voice;
    auto* backend = new testsupport::FakeClipboardBackend;
    platform::Clipboard watcher{std::unique_ptr<platform::ClipboardBackend>(backend)};
    backend->copy(data().text.left(state.range(0)));
    int rebuilt = 0;
    qint64 page = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QDateTime before = QFileInfo(indexFile).lastModified();
        download->run(QStringLiteral("UPDATE chinese SET strokeanimation = ? WHERE nummer = 19968"),
                      {QStringLiteral("page %1").arg(++page)});
        state.ResumeTiming();
        TranslatorTab tab(&watcher);
        tab.resize(715, 520);
        tab.attach(voice, wordDb.get(), characterDb.get(), nullptr);
        testsupport::control<QPushButton>(tab, "CmdBuild")->click();
        testsupport::control<QPushButton>(tab, "CmdStartManual")->click();
        benchmark::DoNotOptimize(tab.translator()->pinyinLine());
        tab.translator()->stop();
        state.PauseTiming();
        rebuilt += QFileInfo(indexFile).lastModified() != before ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["rebuilt"] = rebuilt;
}
BENCHMARK(TranslatorTabFirstStepAfterAnimationDownload)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
