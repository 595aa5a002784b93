#pragma once

#include <QByteArray>
#include <QString>

// Text in the Big5 encoding (glibc iconv), as the CEDICT file keeps it.
namespace platform {

// The text's Big5 bytes. A character Big5 cannot write becomes one "?"
// (a character beyond U+FFFF too, whatever its two code units); `whole`, when
// given, tells whether every character was written.
QByteArray toBig5(const QString& text, bool* whole = nullptr);

// The text of Big5 bytes. A byte that starts no Big5 character, or a lead
// byte cut off at the end, shows as U+FFFD.
QString fromBig5(const QByteArray& bytes);

} // namespace platform
