#pragma once

#include "input/CharacterIndex.h"

#include <QString>

namespace testsupport {

// The key that chooses `character` on the first candidate page of `syllable`
// in the loaded character set.
inline QString choiceKey(const QString& syllable, const QString& character)
{
    input::CharacterIndex& index = input::characterIndex();
    const auto range = index.FindSyllableRange(syllable);
    const int first = int(range.FirstIndex);
    for (int i = first; i >= 0 && i <= int(range.LastIndex) && i - first < 10; ++i)
        if (index.CharTable(i) == character)
            return QString::number((i - first + 1) % 10);
    return QStringLiteral("<not on the first page>");
}

} // namespace testsupport
