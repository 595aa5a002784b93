#pragma once

#include <QFont>
#include <QString>

namespace widgets {

// Every tone-marked vowel the program writes in pinyin: the four tones of
// a e i o u ü, the breve that tone digit 3 composes into, and ü, in both
// cases.
const QString& toneVowels();

// The font itself when its family draws every tone vowel; otherwise the font
// with a family that does put before its own, so pinyin reads while Chinese
// characters still come from the chosen family. Some Chinese fonts claim the
// third-tone vowels with empty glyphs, so no fallback would be asked.
QFont withToneVowels(QFont font);

// The font as the user chose it: without the family withToneVowels put first.
QFont chosenFont(QFont font);

} // namespace widgets
