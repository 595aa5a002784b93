#pragma once

#include <QString>
#include <QStringView>

// How a student's answer is compared with the open question: as a learner
// means it, not letter for letter.
namespace chat::classroom::scoring {

// The characters a CodeString of code items stands for: each item before a
// ":" that reads as a number (decimal or "&H" hexadecimal) gives its
// character; other items and text after the last ":" give nothing.
QString decodeCodeItems(QStringView code);

// Pinyin in one form: composed (NFC), lower case, the tone-3 breve taken as
// the caron, and no blanks.
QString pinyinKey(QStringView pinyin);
bool pinyinMatches(QStringView answer, QStringView expected);

// Right when the answer, lower-cased and trimmed, equals one of the meanings
// of the row's translation text (split at ";" and ",").
bool translationMatches(QStringView answer, QStringView translations);

// A Chinese answer: its decoded characters equal the question's characters.
bool chineseMatches(QStringView answerCode, QStringView expectedCharacters);

} // namespace chat::classroom::scoring
