#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <string>

// The value forms the dictionary files keep characters in.
namespace dictionary {

// A character's code: "&H" and the four hexadecimal digits (lower case) of
// one UTF-16 code unit, "&H4e00" for U+4E00. Six characters, always.
QString codeOf(char16_t unit);

// The code unit a code names. The digits are read without regard to case;
// anything that is not "&H" and exactly four hexadecimal digits gives nothing.
std::optional<char16_t> unitOfCode(QStringView code);

// The character number (column nummer): the code unit taken as a signed
// 16-bit number, U+963F is -27073.
qint16 numberOf(char16_t unit);

// The code unit of a character number; a negative number stands for its
// value + 65536. Numbers outside -32768..65535 give nothing.
std::optional<char16_t> unitOfNumber(qint64 number);

// A word: the codes of its UTF-16 code units one after the other. A character
// beyond U+FFFF is its two surrogate units, so display turns it back whole.
QString wordOf(QStringView text);

// The code units of a stored word; nothing when it is no clean run of codes
// (empty, a piece that is not a code, or a length that is no multiple of six).
std::optional<std::u16string> unitsOfWord(QStringView word);

// The codes of a word, six characters at a time; a trailing piece shorter
// than six is still returned, as the readers would read it.
QStringList codesOfWord(QStringView word);

// The text a word shows: each code turned back into its code unit. A piece
// that is not a code adds nothing.
QString textOfWord(QStringView word);

} // namespace dictionary
