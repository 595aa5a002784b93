#pragma once

#include "platform/ClipboardContent.h"
#include "translator/SpeechWait.h"
#include "translator/TilePage.h"
#include "translator/TranslatorVariant.h"
#include "translator/WordLookup.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace platform {
class Database;
class SpeechEngine;
} // namespace platform

// The page translator without its window: the tile page a paste fills, the
// reading steps over it (Start, Forward, Backward, Stop), the automatic
// reading with translation, Speak all, the tile click and Save. The "Translator"
// tab and the auto-translator window each own one and differ only by their
// TranslatorVariant.
//
// A step that speaks returns to the event loop while the voice speaks and
// goes on when the stream ends (or its time limit passes, when the voice is
// purged). Meanwhile the window stays live: Stop ends the wait at once, and
// Paste and Save run, but no second reading step starts (the call is refused
// and returns false) until busyChanged(false).
namespace translator {

class LazyWordIndex;
class WordIndex;

// The databases a page translator reads and writes; any may be missing, and
// the steps then find (or store) nothing.
struct TranslatorData {
    const WordIndex* index = nullptr;
    const platform::Database* words = nullptr;
    const platform::Database* characters = nullptr;
    const platform::Database* lists = nullptr;
    // Where no index is given: the one come by the first time a step looks
    // up, and again whenever the dictionary has changed.
    LazyWordIndex* lazyIndex = nullptr;
};

struct PasteResult {
    bool truncated = false; // the text held more characters than a page takes
    int tiles = 0;
};

struct SaveResult {
    bool stored = false;
    QString message; // for the window to show; empty where its variant says nothing
};

class PageTranslator : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultSpeakFlags = 11; // asynchronous, purge first, escaped text

    PageTranslator(TranslatorVariant variant, platform::SpeechEngine& voice, TranslatorData data,
                   QObject* parent = nullptr);
    ~PageTranslator() override;

    const TranslatorVariant& variant() const { return m_variant; }
    const TilePage& page() const { return m_page; }
    const TranslatorData& data() const { return m_data; }
    // Other dictionaries (the program opened them anew, or added words),
    // taken between steps only, with a lazy index of their own that the
    // caller keeps from now on (the one given before may go then). Nothing,
    // and nothing changed, while a flow runs. The page and the reading
    // position stay.
    std::unique_ptr<LazyWordIndex> useDictionaries(const platform::Database* words,
                                                   const platform::Database* characters);

    // "Simplified characters": the set word keys are made in.
    void setSimplified(bool simplified) { m_simplified = simplified; }
    bool simplified() const { return m_simplified; }
    void setSpeakFlags(int flags) { m_speakFlags = flags; }
    int speakFlags() const { return m_speakFlags; }
    void setListTable(const QString& table) { m_listTable = table; }
    // The wait for an item's speech: base + perCharacter x its characters.
    void setSpeechLimit(std::chrono::milliseconds base, std::chrono::milliseconds perCharacter);

    // "Paste page": the page made anew from the clipboard's rich text.
    PasteResult paste(const QByteArray& rtf);
    // The same from what the clipboard gives a paste; text the clipboard
    // left out of it counts as cut.
    PasteResult pasteClipboard(const platform::ClipboardRichText& text);

    bool start();
    bool forward();
    bool backward(); // false also where the variant has no step back
    void stop();
    // "Speak with translation, automatic".
    bool speakWithTranslation();
    // "Speak all -no translation, automatic".
    bool speakAll();
    // A click on tile `index` (the end tile included).
    bool clickTile(int index);
    // The tab's Speak all button lost the focus.
    void leaveSpeakAllMode() { m_speakAllMode = false; }
    // Whether a word event of this stream marks a tile (Speak all's speech
    // while its marking lasts).
    bool marksWordsOf(int stream) const { return m_speakAllMode && stream >= m_speakAllStream; }
    // "Save": the marked tiles, with the lines shown, to the current study list.
    SaveResult save();

    bool isBusy() const { return m_flow != Flow::None; }
    bool isSpeaking() const { return m_speaking; }
    bool speakAllMode() const { return m_speakAllMode; }
    bool stopRequested() const { return m_stopRequested; }
    int readingPosition() const { return m_readingPosition; }
    int lastClickedTile() const { return m_lastClickedTile; }
    QString pinyinLine() const { return m_pinyin; }
    QString translationLine() const { return m_translations; }

    static QString nothingSelectedMessage() { return QStringLiteral("No characters selected, nothing saved"); }
    static QString savedMessage() { return QStringLiteral("Charater/s saved"); }
    static QString cutMessage()
    {
        return QStringLiteral("Only the first %1 characters fit on a page; the rest was left out.")
            .arg(TilePage::kMaxTiles);
    }

signals:
    void pageChanged();  // a paste replaced the tiles
    void marksChanged(); // tiles turned red or white
    void linesChanged(); // the pinyin or translation line
    // Bring the tile's row to the top of the frame (tile 0: the page's top).
    void scrollToTile(int index);
    void busyChanged(bool busy);
    void speakingChanged(bool speaking);

private:
    enum class Flow { None, Step, Walk };

    // The look-ups with the word index as the dictionary now stands.
    const WordLookup& lookup();
    bool begin(Flow flow);
    void finish();
    // One manual step; true when it waits for the voice.
    bool findNextWord();
    // The first item from `position` on, before `end`; `position` moves to
    // it. Nothing found: `position` stands at `end`.
    Lookup nextItem(int& position, int end) const;
    // Speaks the marked tiles of the window from `from` and moves the
    // reading position past them; true when it waits for the voice.
    bool speakMarked(int from);
    // The step's or the walk's item has been spoken (or the wait ended).
    void speechDone();
    // After a walk's item: false when the walk ends there.
    bool itemSpoken();
    // Runs turns of the walk until one waits or the walk ends.
    void runWalk();
    enum class Turn { Ended, Waiting, Spoken };
    Turn walkTurn();

    void show(const Lookup& found, int position);
    void setLines(const QString& pinyin, const QString& translations);
    void whiten();
    QChar spokenCharacter(int index) const;
    int speak(const QString& text, int flags);
    void setSpeaking(bool speaking);
    void onWord(int stream, int position);
    void onEndStream(int stream);
    TileCodes codesOfNumber(qint16 number) const;

    TranslatorVariant m_variant;
    platform::SpeechEngine& m_voice;
    TranslatorData m_data;
    WordLookup m_lookup;
    SpeechWait m_wait;
    TilePage m_page;

    bool m_simplified = true;
    int m_speakFlags = kDefaultSpeakFlags;
    QString m_listTable;

    Flow m_flow = Flow::None;
    bool m_speaking = false;
    bool m_speakAllMode = false;
    int m_speakAllStream = 0;
    bool m_stopRequested = false;
    int m_readingPosition = 0;
    int m_lastClickedTile = 0;
    int m_walkPosition = 0;
    int m_walkLast = 0;
    int m_itemLength = 0;
    QString m_pinyin;
    QString m_translations;
};

} // namespace translator
