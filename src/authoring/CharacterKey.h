#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

// A character's key: its number (nummer), the UTF-16 code read as a signed
// 16-bit number, written in decimal ("20013", "-24679").
namespace authoring {

// The number a key text names, when it is a decimal integer of 16 bits
// (-32768 to 65535); nothing for anything else, so a key never carries a
// path, a quote or a statement.
std::optional<qint64> parseCharacterKey(QStringView text);

// The character of a key: the code unit whose number is the key taken
// modulo 65536 (-1234 is U+FB2E).
QChar characterOfKey(qint64 key);

} // namespace authoring
