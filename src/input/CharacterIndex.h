#pragma once

#include "input/SyllableRange.h"

#include <QString>
#include <QStringView>

namespace tables {
struct CharacterSetData;
}

namespace input {

// The loaded character set: the table of candidate characters by pinyin
// syllable (CharTable), the syllable records that index it (SyllableTable),
// the characters' code texts (CodeTextTable) and the flag that the
// traditional set has been loaded (TraditionalLoaded).
//
// The program has one index, reached through characterIndex(); whichever
// window loads a set replaces it for every window. Tests may make their own.
//
// Tables, as callers see them:
//  - CharTable(i): the character at row i as a one-character string. After
//    LoadSimplifiedTables the bounds are 0 to 7335 with rows 0 to 7333 used;
//    after LoadTraditionalTables 0 to 14300. Rows beyond the used ones, and
//    any index outside the bounds, read as an empty string.
//  - SyllableTable(k): record k, 1 to the number of syllables, in code-unit
//    order; record 0 and the spare records up to syllableTableUpperBound()
//    are empty (empty Syllable, both indexes 0).
//  - CodeTextTable(i): the code text of CharTable(i) (see CodeText.h). It is
//    derived from the loaded character table, never stored apart, so a
//    window that loads only the character tables can never send the codes of
//    the other set. It has no elements until a code-text loader has run.
//
// Nothing is read from files: the sets are compiled in (src/tables) and a
// load only switches to one of them.
class CharacterIndex {
public:
    CharacterIndex() = default;
    CharacterIndex(const CharacterIndex&) = delete;
    CharacterIndex& operator=(const CharacterIndex&) = delete;

    // Replaces CharTable and SyllableTable with the simplified set. Leaves
    // TraditionalLoaded alone.
    void LoadSimplifiedTables();
    // Sets TraditionalLoaded and replaces CharTable and SyllableTable with
    // the traditional set.
    void LoadTraditionalTables();
    // Makes CodeTextTable available. The texts always follow the loaded
    // character table; when no set is loaded yet, this also loads the
    // simplified character tables so that the two agree.
    void LoadSimplifiedCodeTexts();
    // Sets TraditionalLoaded and makes CodeTextTable available, loading the
    // traditional character tables when no set is loaded yet.
    void LoadTraditionalCodeTexts();
    // A chat window's character set option: one set's tables with its code
    // texts, so both tables hold the same set at the same indexes.
    void loadWithCodeTexts(bool traditional);

    // The run of rows of all syllables that begin with the typed text (a
    // case-sensitive prefix test on UTF-16 code units). Syllable is always
    // empty in the result; FirstIndex -1 and LastIndex 0 mean no match, and
    // so does the empty text.
    SyllableRange FindSyllableRange(QStringView typed) const;

    QString CharTable(int index) const;
    char16_t charCode(int index) const; // 0 where CharTable(index) is empty
    int charTableUpperBound() const;    // -1 before the first load

    QString CodeTextTable(int index) const;
    int codeTextTableUpperBound() const; // -1 before a code-text load

    SyllableRange SyllableTable(int index) const;
    int syllableTableUpperBound() const; // -1 before the first load

    bool TraditionalLoaded() const { return m_traditionalLoaded; }

private:
    const char* syllableAt(int index) const; // "" for empty records

    const tables::CharacterSetData* m_set = nullptr;
    bool m_codeTextsLoaded = false;
    bool m_traditionalLoaded = false;
};

// The program's one character index.
CharacterIndex& characterIndex();

} // namespace input
