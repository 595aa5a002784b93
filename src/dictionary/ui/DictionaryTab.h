#pragma once

#include "dictionary/CharacterSearch.h"
#include "dictionary/OptionToggles.h"
#include "dictionary/SearchOptions.h"
#include "dictionary/WordSearch.h"

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace platform {
class Database;
}

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shell {

// A search box of the "Dictionary" tab: an apostrophe cannot be typed, Enter
// runs its search, and in the English and pinyin boxes a press of a mouse
// button selects the whole text.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    bool selectsAllOnPress = true;
    // Why the box gained the focus last, told once.
    std::optional<Qt::FocusReason> takeFocusReason();

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::optional<Qt::FocusReason> m_reason;
};

// The "Dictionary" tab: the English, pinyin and radical search rows, the
// result area with its eleven character cells, and the toggle buttons whose
// faces follow the settings. The searches themselves live in the dictionary
// library; this tab reads the options, runs them and shows what they found.
class DictionaryTab : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryTab(QWidget* parent = nullptr);

    // What the searches need from the window around the tab.
    struct Hooks {
        std::function<dictionary::SearchOptions()> options;
        std::function<dictionary::SearchSources()> sources;
        std::function<void()> speak;                                      // "Listen again"
        std::function<void(const QString&)> recordMissingWord;            // a word that was not found
        std::function<void(const QString&)> showStrokes;                  // a "Strokes" button, with its code
        std::function<void()> openAutoTranslator;                         // the picture button "Auto Translator"
        std::function<void(const dictionary::SearchOptions&)> setOptions; // a toggle button's new options
        std::function<const platform::Database*()> studyList;             // the study-list file, or none
        std::function<void(const QStringList& found)> showCharacterCard;  // "Character info", with the found characters
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Toggle buttons (their clicks belong to the window).
    QPushButton* Command14; // simplified or traditional characters
    QPushButton* Command21; // one result row or many
    QPushButton* Command8;  // exact or wildcard match
    QPushButton* Command20; // voice on or off

    void showSimplifiedFace(bool simplified);
    void showAllRowsFace(bool allRows);
    void showExactFace(bool exact);
    void showVoiceFace(bool voiceOn);

    // English row.
    QLabel* Label18;
    SearchBox* Text6;
    QPushButton* Command5; // "Start search"
    QPushButton* Command2; // "Search more"
    // Pinyin row.
    QLabel* Label2;
    SearchBox* Text8;
    QPushButton* Command4;
    QPushButton* Command6;
    // Radical and stroke row.
    QLabel* Label5;
    SearchBox* Text21;
    QPushButton* Command9;  // "Rad/strokes"
    QPushButton* Command11; // "Radical"
    QPushButton* Command17; // "Strokes"

    // Result area.
    QPlainTextEdit* TextBox1;
    QLineEdit* Text11; // stored pinyin, count line or message
    QLineEdit* Text25; // translations
    QLineEdit* Text12; // tone-marked pinyin
    QLineEdit* ChineseTexttovoice;
    QLabel* Image3;
    std::array<QPushButton*, dictionary::kCellCount> CmdStrokes;
    std::array<QLineEdit*, dictionary::kCellCount> Rad;
    std::array<QLineEdit*, dictionary::kCellCount> radnr;

    // Frame A: the speech panel's "Listen again" and "Save to study list".
    QFrame* FrameA;
    QPushButton* SpeakBtn;
    QPushButton* Command12;
    // Frame C: "Character info" (and the window's "Auto Translator" below it).
    QFrame* FrameC;
    QPushButton* Command29;

    QPushButton* Command27; // the picture button "Auto Translator"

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

    const dictionary::WordSearch& englishSearch() const { return m_english; }
    const dictionary::WordSearch& pinyinSearch() const { return m_pinyin; }

private:
    void toggle(dictionary::OptionToggle which);
    void buildSearchRows();
    void buildResultArea();
    void searchBoxFocused(SearchBox* box);
    void display(const dictionary::SearchDisplay& shown);
    void resultChanged();
    dictionary::SearchOptions options() const;
    dictionary::SearchSources sources() const;

    Hooks m_hooks;
    dictionary::WordSearch m_english{dictionary::WordSearch::Kind::English};
    dictionary::WordSearch m_pinyin{dictionary::WordSearch::Kind::Pinyin};
    bool m_viewAllOnChange = false;
};

} // namespace shell
