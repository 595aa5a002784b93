#include "chat/protocol/CodeStringDecoders.h"

#include "chat/protocol/CodeItems.h"

namespace chat::protocol {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void appendValue(QString& out, QStringView item)
{
    if (const auto v = code::itemValue(item))
        out.append(QChar(*v));
}

// The one character after position i; a surrogate pair stays whole.
void appendCharacterAfter(QString& out, QStringView text, qsizetype i)
{
    if (i + 1 >= text.size())
        return;
    out.append(text[i + 1]);
    if (text[i + 1].isHighSurrogate() && i + 2 < text.size() && text[i + 2].isLowSurrogate())
        out.append(text[i + 2]);
}

bool startsWithAt(QStringView text, qsizetype i, QStringView what)
{
    return text.mid(i, what.size()) == what;
}

QStringView itemBetween(QStringView text, qsizetype start, qsizetype end)
{
    if (start >= end || start < 0)
        return {};
    return text.mid(start, end - start);
}

} // namespace

QString tecken(QStringView text)
{
    QString out;
    const qsizetype n = text.size();
    const qsizetype firstColon = text.indexOf(u':');
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (i == firstColon)
            appendValue(out, text.first(i));
        if (c == u':' && !(i + 1 < n && text[i + 1] == code::kLetterMark)
            && !startsWithAt(text, i + 1, u"&h")) {
            const qsizetype limit = std::min(i + 8, n - 1);
            qsizetype next = -1;
            for (qsizetype j = i + 1; j <= limit; ++j)
                if (text[j] == u':') {
                    next = j;
                    break;
                }
            appendValue(out, next >= 0 ? itemBetween(text, i + 1, next) : text.mid(i + 1, 8));
        }
        if (startsWithAt(text, i, u":&h"))
            appendValue(out, text.mid(i + 1, 5));
        if (c == code::kWordMark) {
            const qsizetype next = text.indexOf(u':', i + 1);
            if (next >= 0)
                out += u' ' + itemBetween(text, i + 1, next).toString();
        }
        if (c == code::kLetterMark)
            appendCharacterAfter(out, text, i);
    }
    return out;
}

namespace {

// The frame the three line decodings share; rule(out, argument, k, itemStart)
// is applied at every position after the sender's ":".
template <typename Rule>
QString decodeLine(QStringView argument, Rule rule)
{
    const qsizetype colon = argument.indexOf(u':');
    if (colon < 0)
        return argument.toString() + kCrLf;
    QString out = argument.first(colon + 1).toString();
    qsizetype itemStart = colon + 1;
    for (qsizetype k = colon + 1; k < argument.size(); ++k)
        rule(out, argument, k, itemStart);
    return out + kCrLf;
}

} // namespace

QString AppendChineseLine(QStringView argument)
{
    return decodeLine(argument, [](QString& out, QStringView a, qsizetype k, qsizetype& start) {
        if (a[k] == u':' && !(k + 1 < a.size() && a[k + 1] == code::kWordMark)) {
            appendValue(out, itemBetween(a, start, k));
            start = k + 1;
        }
        if (a[k] == code::kWordMark) {
            appendCharacterAfter(out, a, k);
            start = k + 2;
        }
    });
}

QString AppendPinyinLine(QStringView argument)
{
    return decodeLine(argument, [](QString& out, QStringView a, qsizetype k, qsizetype&) {
        if (startsWithAt(a, k, u":&H"))
            appendValue(out, a.mid(k + 1, 5));
        if (a[k] == code::kLetterMark)
            appendCharacterAfter(out, a, k);
    });
}

QString AppendMixedLine(QStringView argument)
{
    return decodeLine(argument, [](QString& out, QStringView a, qsizetype k, qsizetype& start) {
        if (a[k] == u':' && !startsWithAt(a, k + 1, u"&H")) {
            appendValue(out, itemBetween(a, start, k));
            start = k + 1;
        }
        if (startsWithAt(a, k, u":&H"))
            appendValue(out, a.mid(k + 1, 5));
        if (a[k] == code::kWordMark) {
            const qsizetype next = a.indexOf(u':', k + 1);
            if (next >= 0)
                out += u' ' + itemBetween(a, k + 1, next).toString();
        }
        if (a[k] == code::kLetterMark) {
            appendCharacterAfter(out, a, k);
            start = k + 2;
        }
    });
}

} // namespace chat::protocol
