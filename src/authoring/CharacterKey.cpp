/*
 * Turns key text into a number only when it is a plain decimal of at most six characters within 16
 * bits. Maps any number onto a UTF-16 code unit by wrapping it modulo 65536.
 */
#include "authoring/CharacterKey.h"

namespace authoring {

std::optional<qint64> parseCharacterKey(QStringView text)
{
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A minus counts only in front and never alone, so "-" by itself fails.
        const bool sign = i == 0 && c == u'-' && text.size() > 1;
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < -32768 || number > 65535)
        return std::nullopt;
    return number;
}

QChar characterOfKey(qint64 key)
{
    // Adding 65536 before the second modulo lifts a negative remainder: -1 % 65536 is -1, and -1 +
    // 65536 gives 65535.
    return QChar(char16_t(((key % 65536) + 65536) % 65536));
}

} // namespace authoring
