#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace chat::protocol {

// The items of a CodeString, each ended by ":":
//  code item    the character's UTF-16 code as a signed 16-bit decimal ("-27073:")
//  tone item    "&H" and the code of a combining tone mark ("&H304:")
//  letter item  Chr(3), one typed character, ":"
//  word item    " ", Chr(2), a typed word, ":" (the board's English boxes
//               leave out the blank)
namespace code {

inline constexpr QChar kWordMark{u'\x02'};
inline constexpr QChar kLetterMark{u'\x03'};

QString codeItem(char16_t character);
QString letterItem(QChar typed);
// A typed word as a word item, which every decoder shows as a blank and the
// word. A word item ends at the first ":", so from the first ":" or control
// character on the word goes on as code items (for those characters) and
// letter items, after a blank letter item when the word starts with one;
// every decoder reads it back whole.
QString wordItem(QStringView word, bool leadingBlank = true);

// The tone digit 1 to 4 gives its combining mark (macron, acute, breve,
// grave) and its tone item; any other character gives nothing.
std::optional<char16_t> toneMark(QChar digit);
QString toneItem(QChar digit);

// Before a tone digit's mark is added to a pinyin box: when the box's text
// ends with "v" (or "V") typed as its letter item, both become the "ü" (or
// "Ü") the letter stands for, which the mark then goes on. False, nothing
// changed, otherwise.
bool makeToneBearer(QString& shown, QString& code);

// The UTF-16 code unit an item's text stands for: decimal digits with an
// optional leading "-", or "&H"/"&h" and hexadecimal digits; a negative v
// stands for 65536 + v. Nothing when it is no number or lies outside
// -32768 to 65535.
std::optional<char16_t> itemValue(QStringView text);

// Takes the last whole item off a CodeString held as text (a letter item
// of a typed ":" included); an unfinished tail counts as one item. False on
// an empty text.
bool dropLastItem(QString& text);

} // namespace code
} // namespace chat::protocol
