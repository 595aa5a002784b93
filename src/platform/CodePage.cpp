/*
 * Bytes are decoded in one of three ways: UTF-8 through Qt's decoder, Windows-1252 (and any page
 * with no known converter) through a local table loop, and other code pages through iconv into
 * UTF-16LE. When iconv has no converter, decoding falls back to 1252, so a caller always gets
 * text. codePageForCharset maps a font's character-set number to a code page for decodeCodePage,
 * where its 0 is read as 1252.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cerrno>

namespace platform {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes it leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString decode1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80..0x9F need the table (index 0..31); every other byte keeps its own value as
        // the code point.
        if (b >= 0x80 && b < 0xA0) {
            const char16_t u = kCp1252High[b - 0x80];
            text.append(u ? QChar(u) : QChar(QChar::ReplacementCharacter));
        } else {
            // An unsigned byte becomes U+00XX, so 0xE9 becomes U+00E9.
            text.append(QChar(b));
        }
    }
    return text;
}

const char* iconvName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "BIG5";
    case 932: return "CP932";
    case 949: return "CP949";
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 437: return "CP437";
    case 850: return "CP850";
    case 10000: return "MACINTOSH";
    default: return nullptr;
    }
}

QString decodeIconv(const QByteArray& bytes, const char* name)
{
    iconv_t cd = iconv_open("UTF-16LE", name);
    // No converter for this name: fall back to 1252 rather than return nothing.
    if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
        return decode1252(bytes);
    QString text;
    // A copy, because iconv takes a non-const input pointer.
    QByteArray in = bytes;
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    // A generous output size; if it still runs short, iconv reports E2BIG and the loop appends
    // what was made and goes on.
    QByteArray out(static_cast<qsizetype>(inLeft * 4 + 8), Qt::Uninitialized);
    while (inLeft > 0) {
        // The buffer is reused on each pass; produced counts the bytes written this pass, halved
        // to UTF-16 code units.
        char* outPtr = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const qsizetype produced = out.size() - static_cast<qsizetype>(outLeft);
        text.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()), produced / 2));
        if (r == static_cast<size_t>(-1)) {
            // E2BIG means the buffer filled after some progress; that part is already appended, so
            // the loop only needs another pass.
            if (errno == E2BIG)
                continue;
            // An invalid or cut-off sequence: mark it and go on past one byte.
            text.append(QChar(QChar::ReplacementCharacter));
            ++inPtr;
            --inLeft;
            // Resets the converter's shift state so the bad sequence does not colour the bytes
            // after it.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return text;
}

} // namespace

QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    // Empty input gives empty text without opening a converter.
    if (bytes.isEmpty())
        return {};
    if (codePage == 65001) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8(bytes);
    }
    // 0 is what codePageForCharset returns for an unknown character set.
    if (codePage == 0 || codePage == 1252)
        return decode1252(bytes);
    if (const char* name = iconvName(codePage))
        return decodeIconv(bytes, name);
    // A code page with no iconv name is decoded as 1252 rather than refused.
    return decode1252(bytes);
}

int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return 0;
    }
}

} // namespace platform
