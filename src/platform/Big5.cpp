#include "platform/Big5.h"

#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

// Bytes of the UTF-8 sequence a lead byte starts (1 for a stray byte).
qsizetype utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QByteArray toBig5(const QString& text, bool* whole)
{
    if (whole)
        *whole = true;
    if (text.isEmpty())
        return {};
    // A lone surrogate turns into U+FFFD here, which Big5 lacks: "?" as well.
    QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("BIG5", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr): iconv_open's failure value
        // No Big5 table: ASCII passes, everything else is unwritable.
        QByteArray out;
        for (qsizetype i = 0; i < in.size(); i += utf8Length(static_cast<unsigned char>(in[i]))) {
            const bool ascii = static_cast<unsigned char>(in[i]) < 0x80;
            out += ascii ? in[i] : '?';
            if (!ascii && whole)
                *whole = false;
        }
        return out;
    }
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    // Two Big5 bytes at most for each character, which is never fewer UTF-8 bytes.
    QByteArray out(in.size() * 2 + 2, Qt::Uninitialized);
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // One character Big5 cannot write: a "?" in its place, then on.
        const auto skip = std::min<size_t>(inLeft, static_cast<size_t>(utf8Length(static_cast<unsigned char>(*inPtr))));
        inPtr += skip;
        inLeft -= skip;
        *outPtr++ = '?';
        --outLeft;
        if (whole)
            *whole = false;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    iconv_close(cd);
    return out;
}

QString fromBig5(const QByteArray& bytes)
{
    return decodeCodePage(bytes, 950);
}

} // namespace platform
