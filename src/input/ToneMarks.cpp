#include "input/ToneMarks.h"

namespace input {

namespace {

bool isVowel(QChar lower)
{
    return lower == u'a' || lower == u'e' || lower == u'i' || lower == u'o' || lower == u'u' || lower == u'ü'
           || lower == u'v';
}

// Where the mark goes in one syllable (the text from the syllable's start to
// its tone digit): the position of the vowel that carries it, or -1.
qsizetype markedVowel(const QString& syllable)
{
    const QString lower = syllable.toLower();
    for (QChar first : {QChar(u'a'), QChar(u'e')}) {
        const qsizetype at = lower.indexOf(first);
        if (at >= 0)
            return at;
    }
    const qsizetype ou = lower.indexOf(QStringLiteral("ou"));
    if (ou >= 0)
        return ou;
    for (qsizetype i = lower.size() - 1; i >= 0; --i)
        if (isVowel(lower.at(i)))
            return i;
    return -1;
}

// The start of the syllable that ends just before `end`: the letters (and
// the colon of "u:") directly in front of its tone digit, never before `from`.
qsizetype syllableStart(const QString& text, qsizetype from, qsizetype end)
{
    qsizetype at = end;
    while (at > from && (text.at(at - 1).isLetter() || text.at(at - 1) == u':'))
        --at;
    return at;
}

} // namespace

QChar toneMark(int tone)
{
    switch (tone) {
    case 1: return QChar(0x0304);
    case 2: return QChar(0x0301);
    case 3: return QChar(0x0306);
    case 4: return QChar(0x0300);
    default: return QChar();
    }
}

QString PinyinTrans(const QString& numbered)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < numbered.size(); ++i) {
        const QChar c = numbered.at(i);
        if (c < u'1' || c > u'5')
            continue;
        // Separators and syllables without a digit before this one are kept
        // as they stand; the mark goes only on the syllable the digit ends.
        const qsizetype begin = syllableStart(numbered, start, i);
        out += numbered.mid(start, begin - start);
        const QString syllable = numbered.mid(begin, i - begin);
        const qsizetype vowel = c == u'5' ? -1 : markedVowel(syllable);
        if (vowel < 0) {
            out += syllable; // neutral tone, or no vowel to carry a mark
        } else {
            out += syllable.left(vowel + 1);
            out += toneMark(c.digitValue());
            out += syllable.mid(vowel + 1);
        }
        start = i + 1;
    }
    out += numbered.mid(start);
    return out;
}

QChar toneBearer(QChar letter)
{
    if (letter == u'v')
        return QChar(u'ü');
    if (letter == u'V')
        return QChar(u'Ü');
    return letter;
}

QString appendToneMark(const QString& text, int tone)
{
    const QChar mark = toneMark(tone);
    if (mark.isNull())
        return text;
    if (text.isEmpty())
        return QString(mark);
    const QString last = toneBearer(text.back());
    const QString composed = (last + mark).normalized(QString::NormalizationForm_C);
    return text.left(text.size() - 1) + (composed.size() == 1 ? composed : last + mark);
}

bool ApplyToneMark(QChar key, QString& text, qsizetype caret)
{
    if (key < u'1' || key > u'4')
        return false;
    // One row per vowel key: the vowel, then its four tones.
    static const char16_t rows[6][5] = {
        {u'a', u'ā', u'á', u'ǎ', u'à'}, {u'e', u'ē', u'é', u'ě', u'è'}, {u'i', u'ī', u'í', u'ǐ', u'ì'},
        {u'o', u'ō', u'ó', u'ǒ', u'ò'}, {u'u', u'ū', u'ú', u'ǔ', u'ù'}, {u'y', u'ǖ', u'ǘ', u'ǚ', u'ǜ'},
    };
    const qsizetype at = (caret < 0 || caret > text.size() ? text.size() : caret) - 1;
    if (at < 0)
        return true;
    for (const auto& row : rows)
        for (char16_t vowel : row)
            if (text.at(at) == QChar(vowel)) {
                text[at] = QChar(row[key.digitValue()]);
                return true;
            }
    return true;
}

} // namespace input
