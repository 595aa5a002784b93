#pragma once

#include "dictionary/OptionToggles.h"
#include "dictionary/SearchOptions.h"
#include "dictionary/WordSearch.h"

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace platform {
class Database;
}
namespace widgets {
class SpeechPanel;
}

namespace dictionary {

class SearchBox;

// The "Dictionary" tab: the English, pinyin and radical search rows, the
// result area with its eleven character cells, and the toggle buttons whose
// faces follow the settings. The searches themselves live in the dictionary
// library; this tab reads the options, runs them and shows what they found.
class DictionaryTab : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryTab(QWidget* parent = nullptr);
    ~DictionaryTab() override;

    // What the searches need from the window around the tab.
    struct Hooks {
        std::function<SearchOptions()> options;
        std::function<SearchSources()> sources;
        std::function<void()> speak;                                     // "Listen again"
        std::function<void(const QString&)> recordMissingWord;           // a word that was not found
        std::function<void(const QString&)> showStrokes;                 // a "Strokes" button, with its code
        std::function<void()> openAutoTranslator;                        // the picture button "Auto Translator"
        std::function<void(const SearchOptions&)> setOptions;            // a toggle button's new options
        std::function<const platform::Database*()> studyList;            // the study-list file, or none
        std::function<void(const QStringList& found)> showCharacterCard; // "Character info", with the found characters
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The window's voice: "Listen again" is its speak button, the result box
    // is where it marks the spoken words, and the end of a spoken stream
    // brings the focus back to the English box.
    void attachVoice(widgets::SpeechPanel& panel);

    // The boxes the window's font settings reach: the result box, the
    // character cells, and the English and pinyin search boxes.
    enum class FontBox { Result, Cells, English, Pinyin };
    QFont boxFont(FontBox box) const;
    // Changes the font of the box (of every cell for Cells) from its own.
    void changeFont(FontBox box, const std::function<void(QFont&)>& change);

    // The toggle buttons' faces.
    void showSimplifiedFace(bool simplified);
    void showAllRowsFace(bool allRows);
    void showExactFace(bool exact);
    void showVoiceFace(bool voiceOn);

    // The characters the last search found, while its result stands (what
    // "Save to study list" and "Character info" take); FoundCount is one
    // more than their number, 1 before any search and 0 once saved.
    QStringList foundCharacters() const;
    int foundCount() const { return m_foundCount; }

    // Set when a spoken stream ends: the next focus on a search box keeps the results.
    bool KeepResultsOnFocus = false;

    void SokaFirst();
    void SokaPinyin();
    void Command2_Click();
    void Command6_Click();
    void Command9_Click();
    void Command11_Click();
    void Command17_Click();
    // "Save to study list": the found word becomes a row of "List1".
    void Command12_Click();
    // The toggle buttons: each flips its option.
    void Command14_Click();
    void Command8_Click();
    void Command20_Click();
    void Command21_Click();
    // "Character info": the card, after an English search in one-row mode.
    void Command29_Click();
    void Rensa();
    void RensaBilder();
    // The end of a spoken stream: keep the results and go back to the English box.
    void streamEnded();

    const WordSearch& englishSearch() const { return m_english; }
    const WordSearch& pinyinSearch() const { return m_pinyin; }

private:
    struct Controls;

    void toggle(OptionToggle which);
    void buildSearchRows();
    void buildResultArea();
    void searchBoxFocused(SearchBox* box);
    void display(const SearchDisplay& shown);
    void resultChanged();
    void showListFromTop();
    SearchOptions options() const;
    SearchSources sources() const;

    std::unique_ptr<Controls> m_ui;
    Hooks m_hooks;
    WordSearch m_english{WordSearch::Kind::English};
    WordSearch m_pinyin{WordSearch::Kind::Pinyin};
    QStringList m_foundCharacters;
    int m_foundCount = 1;
};

} // namespace dictionary
