#pragma once

#include <QChar>
#include <QString>

// Pinyin with tone marks: tone digits turned into marks, and tone marks
// typed with the digit keys.
namespace input {

// The combining mark of tone 1 to 4 (macron, acute, breve, grave); a null
// character for any other digit.
QChar toneMark(int tone);

// Numbered pinyin as the dictionary stores it ("ni3 hao3") with its tone
// marks. A syllable is the letters directly before its tone digit; the mark
// goes on a or e when the syllable has one, on the o of "ou", else on the
// last vowel; a neutral tone digit 5 is dropped; text without a digit (a
// syllable left unnumbered, text after the last digit) is kept as it stands.
// Marks are combining characters. tools/dictionary/build.py follows the same
// rule for the study list it writes; both are checked against one table.
QString PinyinTrans(const QString& numbered);

// The letter a tone digit marks in place of the one typed: "v", which
// stands for "ü" where a keyboard has no such key, gives "ü" ("V" gives
// "Ü"); every other character stays itself.
QChar toneBearer(QChar letter);

// The text with the mark of the tone digit added at its end: the
// precomposed character where the last character and the mark have one. A
// final "v" becomes "ü" first, so the tone is never lost on it.
QString appendToneMark(const QString& text, int tone);

// A key typed into a single-line box that writes the toned vowels of pinyin
// as single characters (the student's pinyin answer). A tone digit 1 to 4
// is used up (returns true) and marks the character before the caret when
// that character is one of the vowels that take a tone, a e i o u and y
// (which stands for "ü"), plain or already toned, so a second digit at once
// changes the tone; any other character before the caret, or none, leaves
// the text as it is. The caret stays where it is. Any other key is not used
// (returns false) and the text is not touched. caret -1: at the end.
bool ApplyToneMark(QChar key, QString& text, qsizetype caret = -1);

} // namespace input
