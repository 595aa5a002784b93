#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What one search of the dictionary tab leaves on the tab. The tab's window
// copies it onto its controls; a box whose value is empty here keeps its text.
namespace dictionary {

// One of the eleven cells under the result box.
struct CharacterCell {
    QString radical;        // the radical, as a character
    QString radicalStrokes; // radical and further strokes, as stored ("9.5")
    QString strokesCode;    // the code whose animation the "Strokes" button plays; empty: no button
    bool operator==(const CharacterCell&) const = default;
};

struct SearchDisplay {
    std::optional<QString> result;       // the result box: characters, or one line per word
    std::optional<QString> line;         // the line under it: pinyin, count line or message
    std::optional<QString> translations; // translations of the word shown
    std::optional<QString> tonePinyin;   // pinyin with tone marks
    std::optional<QString> voiceText;    // what "Listen again" speaks

    bool clearCells = false;          // empty all cells before filling `cells`
    std::vector<CharacterCell> cells; // filled from cell 0 on, at most kCellCount
    bool hidePicture = false;         // hide the picture over the result area

    // The characters shown, each its number as text ("" for a character the
    // character database lacks); nothing: the list is left as it was.
    std::optional<QStringList> foundCharacters;

    std::optional<QString> missingWord; // not found: record this as a missing word
    bool speak = false;                 // press "Listen again" afterwards
    bool showListFromTop = false;       // the result box takes the focus, caret on its first line
};

inline constexpr int kCellCount = 11;
// The found-characters list is counted in 16 bits, one above its size.
inline constexpr int kMaxFoundCharacters = 32766;

QString notFoundMessage(const QString& word);
QString noMoreRecordsMessage();
QString countLine(int count);
QString unavailableMessage(const QString& file);
QString failedSearchMessage(const QString& error);

// A code's character: the code unit of "&Hxxxx"; anything else gives "".
QString characterOfCode(const QString& code);

} // namespace dictionary
