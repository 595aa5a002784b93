#pragma once

#include "translator/TilePage.h"

#include <QString>
#include <QtGlobal>

namespace platform {
class Database;
}

// The look-ups of a reading step at one tile: the longest dictionary word
// that begins there, else the character alone, with the pinyin and the
// translation line to show. Keys are made from the tiles' codes: in the
// simplified set a tile's simplified code (its traditional one when that is
// empty), else its traditional code. Empty codes before a word add nothing
// to its key, so a word may begin on such a tile; inside, one ends the key,
// so no word reaches across a full stop or a line break. The dictionary is
// asked for the stored (traditional) words the index gives for a key.
namespace translator {

class WordIndex;

struct Lookup {
    int length = 0; // tiles of the item; 0 when nothing was found
    QString pinyin;
    QString translations;
};

// What a click on a tile finds when no word begins there.
struct CharacterClick {
    bool inWordDictionary = false; // the tile is marked only then
    QString pinyin;
    QString translations;
};

class WordLookup {
public:
    WordLookup(const WordIndex* index, const platform::Database* words, const platform::Database* characters)
        : m_index(index)
        , m_words(words)
        , m_characters(characters)
    {
    }

    // The longest word of 2 to 10 tiles from `position` in the word
    // dictionary, each translation preceded by " ,".
    Lookup word(const TilePage& page, int position, bool simplified) const;
    // The tile alone in the character database, each translation followed by " ,".
    Lookup character(const TilePage& page, int position) const;
    // word(), else character().
    Lookup item(const TilePage& page, int position, bool simplified) const;
    // The tile alone in both: the word dictionary's entry, then the character
    // database's in parentheses.
    CharacterClick clickedCharacter(const TilePage& page, int position) const;

    // The code a tile adds to a word key.
    static QString keyCode(const TileCodes& codes, bool simplified);
    // The part a tile adds to a word key of the index (WordIndex::kSkip for an empty code).
    static qint32 keyPart(const TileCodes& codes, bool simplified);
    // The code a tile is looked up by on its own: simplified, else traditional.
    static QString singleCode(const TileCodes& codes);

private:
    const WordIndex* m_index;
    const platform::Database* m_words;
    const platform::Database* m_characters;
};

} // namespace translator
