#include "chat/protocol/CodeItems.h"

#include "input/CodeText.h"
#include "input/ToneMarks.h"

namespace chat::protocol::code {

QString codeItem(char16_t character)
{
    return input::codeTextOf(character) + u':';
}

QString letterItem(QChar typed)
{
    return QString(kLetterMark) + typed + u':';
}

namespace {
// A character a word item cannot carry: ":" would end it early, a control
// character could pass for an item mark.
bool breaksWordItem(QChar c)
{
    return c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f;
}
} // namespace

QString wordItem(QStringView word, bool leadingBlank)
{
    qsizetype cut = 0;
    while (cut < word.size() && !breaksWordItem(word[cut]))
        ++cut;
    QString item;
    if (cut > 0 || word.isEmpty()) {
        if (leadingBlank)
            item += u' ';
        item += kWordMark;
        item += word.first(cut);
        item += u':';
    } else {
        // A word item always shows a blank first, the board's too, so a word
        // that cannot start with one sends that blank as a letter item.
        item += letterItem(u' ');
    }
    // The rest travels as items every decoder reads one character at a time:
    // the characters a word item cannot carry as code items, the others as
    // letter items (a surrogate pair stays in one).
    for (qsizetype i = cut; i < word.size(); ++i) {
        if (breaksWordItem(word[i])) {
            item += codeItem(word[i].unicode());
        } else if (word[i].isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            item += QString(kLetterMark) + word.mid(i, 2).toString() + u':';
            ++i;
        } else {
            item += letterItem(word[i]);
        }
    }
    return item;
}

std::optional<char16_t> toneMark(QChar digit)
{
    switch (digit.unicode()) {
    case u'1': return u'\u0304';
    case u'2': return u'\u0301';
    case u'3': return u'\u0306';
    case u'4': return u'\u0300';
    default: return std::nullopt;
    }
}

QString toneItem(QChar digit)
{
    const auto mark = toneMark(digit);
    if (!mark)
        return {};
    return QStringLiteral("&H") + QString::number(*mark, 16).toUpper() + u':';
}

bool makeToneBearer(QString& shown, QString& code)
{
    if (shown.isEmpty())
        return false;
    const QChar typed = shown.back();
    const QChar bearer = input::toneBearer(typed);
    const QString item = letterItem(typed);
    if (bearer == typed || !code.endsWith(item))
        return false;
    shown.back() = bearer;
    code.replace(code.size() - item.size(), item.size(), letterItem(bearer));
    return true;
}

std::optional<char16_t> itemValue(QStringView text)
{
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    qint64 value = 0;
    if (text.size() > 2 && text[0] == u'&' && (text[1] == u'H' || text[1] == u'h')) {
        for (QChar c : text.mid(2)) {
            const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
            if (d < 0 || c.unicode() > 127)
                return std::nullopt;
            value = value * 16 + d;
        }
    } else {
        const bool negative = text[0] == u'-';
        const QStringView digits = negative ? text.mid(1) : text;
        if (digits.isEmpty())
            return std::nullopt;
        for (QChar c : digits) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        if (negative)
            value = -value;
    }
    if (value < -32768 || value > 65535)
        return std::nullopt;
    return static_cast<char16_t>(value < 0 ? value + 65536 : value);
}

bool dropLastItem(QString& text)
{
    qsizetype last = -1;
    for (qsizetype at = 0; at < text.size();) {
        last = at;
        qsizetype from = at;
        if (text[at] == kLetterMark)
            from = at + 2; // the typed character may itself be ":"
        else if (text[at] == kWordMark || (text[at] == u' ' && at + 1 < text.size() && text[at + 1] == kWordMark))
            from = text.indexOf(kWordMark, at) + 1;
        const qsizetype end = from < text.size() ? text.indexOf(u':', from) : -1;
        at = end < 0 ? text.size() : end + 1;
    }
    if (last < 0)
        return false;
    text.truncate(last);
    return true;
}

} // namespace chat::protocol::code
