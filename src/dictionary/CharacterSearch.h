#pragma once

#include "dictionary/SearchDisplay.h"

#include <QString>
#include <QStringView>

namespace platform {
class Database;
}

// The right-hand row of the dictionary tab: single characters by radical and
// further strokes, by radical, or by total stroke count, listed one line per
// character with its pinyin and meanings, and a count line. These searches
// keep no cursor and leave the cells and the found characters alone.
namespace dictionary {

class CharacterSearch {
public:
    // The longest list the stroke-count search writes.
    static constexpr int kStrokeLineLimit = 49;

    // "Rad/strokes": radical and further strokes equal to the trimmed text ("2.3").
    static SearchDisplay byRadicalStrokes(const QString& typed, const platform::Database* characters);
    // "Radical": every character of the radical typed (the text as typed).
    static SearchDisplay byRadical(const QString& typed, const platform::Database* characters);
    // "Strokes": the characters of the total stroke count that the text
    // starts with, one line per Mandarin reading.
    static SearchDisplay byStrokeCount(const QString& typed, const platform::Database* characters);
};

} // namespace dictionary
