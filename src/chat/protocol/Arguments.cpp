/*
 * Parses and cleans message arguments: it cuts them at delimiters, reads numbers, checks drawn
 * strokes against the pad's limits and drops control characters that a format does not allow.
 */
#include "chat/protocol/Arguments.h"

#include "chat/protocol/Catalogue.h"
#include "chat/protocol/Limits.h"
#include "platform/LeadingNumber.h"

#include <cmath>
#include <limits>

namespace chat::protocol {

QString GetPiece(QStringView text, QStringView delimiter, int n)
{
    if (n < 1 || delimiter.isEmpty())
        return {};
    qsizetype from = 0;
    // Example: "1:2:3" cut at ":" with n = 2 skips "1", sets from to 2, then returns the text
    // before the next colon, "2". With n = 4 the third search fails first and gives empty.
    for (int count = 1;; ++count) {
        const qsizetype q = text.indexOf(delimiter, from);
        if (count == n)
            return (q < 0 ? text.mid(from) : text.mid(from, q - from)).toString();
        if (q < 0)
            return {};
        from = q + delimiter.size();
    }
}

double leadingNumber(QStringView text)
{
    return platform::leadingNumber(text);
}

namespace {
template <typename T>
std::optional<T> roundTo(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value); // the default mode rounds halves to even
    // The range is checked on the double before the cast, because casting an out-of-range value is
    // undefined; 32767.6 rounds to 32768 and fails for qint16.
    if (r < std::numeric_limits<T>::min() || r > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(r);
}
} // namespace

std::optional<qint16> roundToInt16(double value)
{
    return roundTo<qint16>(value);
}
std::optional<qint32> roundToInt32(double value)
{
    return roundTo<qint32>(value);
}

std::optional<QLineF> strokeLine(QStringView argument)
{
    qint16 c[4];
    for (int i = 0; i < 4; ++i) {
        // Pieces 1 and 3 are x, pieces 2 and 4 are y. A missing piece is an empty string and reads
        // as 0.
        const auto v = roundToInt16(leadingNumber(GetPiece(argument, u":", i + 1)));
        if (!v)
            return std::nullopt;
        c[i] = *v;
    }
    // Bounds are inclusive, so a point may lie up to reach twips outside the pad on either side.
    const auto within = [](int v, int size, int reach) { return v >= -reach && v <= size + reach; };
    for (int i = 0; i < 4; i += 2)
        if (!within(c[i], kPadWidthTwips, kPadReachXTwips) || !within(c[i + 1], kPadHeightTwips, kPadReachYTwips))
            return std::nullopt;
    return QLineF(c[0], c[1], c[2], c[3]);
}

std::optional<qint64> wholeNumber(QStringView text)
{
    qsizetype i = 0;
    if (!text.isEmpty() && text[0] == u'-')
        i = 1;
    // Eighteen characters hold at most 18 digits, which is below the qint64 limit, so toLongLong
    // cannot overflow; an empty text or a lone "-" is rejected.
    if (i == text.size() || text.size() > 18)
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k].unicode() < '0' || text[k].unicode() > '9')
            return std::nullopt;
    return text.toLongLong();
}

QString cleanArgument(QStringView allowedControls, QStringView argument)
{
    QString out;
    out.reserve(argument.size());
    for (QChar c : argument) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7f;
        if (!control) {
            out.append(c);
            continue;
        }
        // These three are dropped even when allowedControls lists them.
        if (u == '\r' || u == '\n' || u == 0x01)
            continue;
        if (allowedControls.contains(c))
            out.append(c);
    }
    return out;
}

QString cleanArgument(const MessageShape& shape, QStringView argument)
{
    return cleanArgument(QString::fromLatin1(shape.controls), argument);
}

} // namespace chat::protocol
