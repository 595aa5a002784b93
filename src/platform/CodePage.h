#pragma once

#include <QByteArray>
#include <QString>

// Bytes of an eight-bit or double-byte Windows code page turned into text.
namespace platform {

// Windows-1252 is decoded here; UTF-8 (65001) by Qt; any other code page
// through iconv. Bytes that cannot be decoded become U+FFFD, never an error.
QString decodeCodePage(const QByteArray& bytes, int codePage);

// The code page a font's character set stands for (\fcharsetN); 0 when the
// character set says nothing about it (the document's own code page holds).
int codePageForCharset(int charset);

} // namespace platform
