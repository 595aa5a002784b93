#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Reads the characters of a page out of the rich text on the clipboard. The
// page text starts after the first of three markers; the marker decides how
// a character escape is written:
//   "plain\fs24\plain\fs24\"   trailed escapes: "u20013 ?" (or " /")
//   "\uc2\", "langfenp1033 {"  bare escapes:    "u20013"
// The text after the marker is split at every backslash. An escape whose
// number is a whole number from -32768 to 65535 gives one character (a
// negative number counts from 65536); an element starting "fs24" is a run of
// plain text whose characters from the fifth on, up to the last that is not a
// blank, are characters each. Everything else (control words, the hex
// escapes of fallback text, escapes before the marker) gives nothing.
namespace translator {

struct PageCharacter {
    char16_t unit = 0;
    // The escape's number as the character database keeps it (a signed
    // 16-bit number, so 38463 reads as -27073); nothing for plain text.
    std::optional<qint16> number;
    bool operator==(const PageCharacter&) const = default;
};

struct ParsedPage {
    std::vector<PageCharacter> characters;
    bool markerFound = false;
    bool truncated = false; // more characters followed than the limit let in
};

class PasteParser {
public:
    // At most `limit` characters are read; the rest is left, and said so.
    static ParsedPage parse(const QByteArray& rtf, int limit);
};

} // namespace translator
