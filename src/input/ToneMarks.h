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

// The text with the mark of the tone digit added at its end: the
// precomposed character where the last character and the mark have one.
QString appendToneMark(const QString& text, int tone);

// A single-line box that turns a vowel key followed by a tone digit into the
// toned vowel ("a" then "1" gives "ā"; "y" stands for "ü"). Keeps the last
// key other than a tone digit between calls, shared by every box using it.
class ToneKeys {
public:
    // A key press with its character and the caret before it (-1: at the
    // end). Returns true when the key is used up (a tone digit); `text` is
    // then the box's new text, the mark on the character before the caret,
    // which stays where it is.
    bool keyPress(QChar key, QString& text, qsizetype caret = -1);

private:
    QChar m_lastKey;
};

} // namespace input
