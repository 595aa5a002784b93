#pragma once

#include <QString>

namespace input {

// One pinyin syllable and the run of its characters in the character table.
// The indexes are whole numbers kept as single-precision floats, as every
// caller of the look-up expects. As a look-up result, FirstIndex -1 (with
// LastIndex 0) means that no syllable matched.
struct SyllableRange {
    QString Syllable; // lower-case letters, "u:" for u-umlaut
    float FirstIndex = 0;
    float LastIndex = 0;
};

} // namespace input
