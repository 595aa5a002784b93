#include "chat/protocol/CodeStringDecoders.h"

#include "chat/protocol/CodeItems.h"

#include <algorithm>
#include <limits>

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

// The next ":" after a position, for lookups made at rising positions. It
// keeps its last answer, so a long run of word marks with no ":" after them
// costs one scan of the text, not one per mark.
class NextColon {
public:
    explicit NextColon(QStringView text) : m_text(text) {}

    qsizetype after(qsizetype i)
    {
        if (m_from > i + 1 || (m_found >= 0 && m_found <= i)) {
            m_from = i + 1;
            m_found = m_text.indexOf(u':', m_from);
        }
        return m_found;
    }

private:
    QStringView m_text;
    qsizetype m_from = std::numeric_limits<qsizetype>::max(); // nothing asked yet
    qsizetype m_found = -1;
};

// The word item whose mark stands at i: appends " " and the word when a ":"
// ends it and moves i to the position before that ":", so the walk goes on
// at the ":" and its own rules still apply. A word is read once: a mark
// inside it is part of its text, never the start of another copy.
void appendWord(QString& out, QStringView text, qsizetype& i, NextColon& colons)
{
    const qsizetype end = colons.after(i);
    if (end < 0)
        return;
    out.append(u' ');
    out.append(itemBetween(text, i + 1, end));
    i = end - 1;
}

} // namespace

QString tecken(QStringView text)
{
    QString out;
    const qsizetype n = text.size();
    const qsizetype firstColon = text.indexOf(u':');
    NextColon colons(text);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (i == firstColon)
            appendValue(out, text.first(i));
        if (c == u':' && !(i + 1 < n && text[i + 1] == code::kLetterMark) && !startsWithAt(text, i + 1, u"&h")) {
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
        if (c == code::kWordMark)
            appendWord(out, text, i, colons);
        else if (c == code::kLetterMark)
            appendCharacterAfter(out, text, i);
    }
    return out;
}

namespace {

// The frame the three line decodings share; rule(out, argument, k, itemStart,
// colons) is applied at every position after the sender's ":" and may move k
// past a word item it has read.
template <typename Rule>
QString decodeLine(QStringView argument, Rule rule)
{
    const qsizetype colon = argument.indexOf(u':');
    if (colon < 0)
        return argument.toString() + kCrLf;
    QString out = argument.first(colon + 1).toString();
    qsizetype itemStart = colon + 1;
    NextColon colons(argument);
    for (qsizetype k = colon + 1; k < argument.size(); ++k)
        rule(out, argument, k, itemStart, colons);
    return out + kCrLf;
}

} // namespace

QString AppendChineseLine(QStringView argument)
{
    return decodeLine(argument, [](QString& out, QStringView a, qsizetype& k, qsizetype& start, NextColon&) {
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
    return decodeLine(argument, [](QString& out, QStringView a, qsizetype& k, qsizetype&, NextColon&) {
        if (startsWithAt(a, k, u":&H"))
            appendValue(out, a.mid(k + 1, 5));
        if (a[k] == code::kLetterMark)
            appendCharacterAfter(out, a, k);
    });
}

QString AppendMixedLine(QStringView argument)
{
    return decodeLine(argument, [](QString& out, QStringView a, qsizetype& k, qsizetype& start, NextColon& colons) {
        if (a[k] == u':' && !startsWithAt(a, k + 1, u"&H")) {
            appendValue(out, itemBetween(a, start, k));
            start = k + 1;
        }
        if (startsWithAt(a, k, u":&H"))
            appendValue(out, a.mid(k + 1, 5));
        if (a[k] == code::kWordMark) {
            appendWord(out, a, k, colons);
        } else if (a[k] == code::kLetterMark) {
            appendCharacterAfter(out, a, k);
            start = k + 2;
        }
    });
}

} // namespace chat::protocol
