/*
 * Converts between UTF-16 code units and the two forms the files store: six-character codes such
 * as "&H4e00", and signed 16-bit character numbers. Words are runs of codes that are split six
 * characters at a time.
 */
#include "dictionary/CharacterCode.h"

namespace dictionary {

QString codeOf(char16_t unit)
{
    // Width 4 with '0' fill keeps every code six characters long: unit 0x41 gives "&H0041".
    return QStringLiteral("&H") + QStringLiteral("%1").arg(static_cast<uint>(unit), 4, 16, QLatin1Char('0'));
}

std::optional<char16_t> unitOfCode(QStringView code)
{
    if (code.size() != 6 || code[0] != u'&' || (code[1] != u'H' && code[1] != u'h'))
        return std::nullopt;
    uint value = 0;
    for (QChar c : code.mid(2)) {
        const char16_t u = c.unicode();
        uint digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        // Four hexadecimal digits reach at most 0xFFFF, so the value always fits char16_t.
        value = value * 16 + digit;
    }
    return static_cast<char16_t>(value);
}

qint16 numberOf(char16_t unit)
{
    // Units above 0x7FFF wrap negative: 0x963F is 38463, and 38463 - 65536 = -27073.
    return static_cast<qint16>(unit);
}

std::optional<char16_t> unitOfNumber(qint64 number)
{
    if (number < -32768 || number > 65535)
        return std::nullopt;
    // Reverses numberOf: -27073 + 65536 = 38463, which is U+963F; 0..65535 pass unchanged.
    return static_cast<char16_t>(number < 0 ? number + 65536 : number);
}

QString wordOf(QStringView text)
{
    QString word;
    word.reserve(text.size() * 6);
    for (QChar c : text)
        word += codeOf(c.unicode());
    return word;
}

std::optional<std::u16string> unitsOfWord(QStringView word)
{
    if (word.isEmpty() || word.size() % 6 != 0)
        return std::nullopt;
    std::u16string units;
    units.reserve(size_t(word.size() / 6));
    for (qsizetype at = 0; at < word.size(); at += 6) {
        const auto unit = unitOfCode(word.sliced(at, 6));
        // One bad piece rejects the whole word, where textOfWord just skips it.
        if (!unit)
            return std::nullopt;
        units.push_back(*unit);
    }
    return units;
}

QStringList codesOfWord(QStringView word)
{
    QStringList codes;
    for (qsizetype at = 0; at < word.size(); at += 6)
        codes << word.mid(at, 6).toString();
    return codes;
}

QString textOfWord(QStringView word)
{
    QString text;
    for (const QString& code : codesOfWord(word)) {
        if (const auto unit = unitOfCode(code))
            text += QChar(*unit);
    }
    return text;
}

} // namespace dictionary
