/*
 * Compares a student's answer with the expected value for each kind of question: pinyin through a
 * normalised key, translations against a list of meanings, and Chinese by decoding code items into
 * characters. Each comparison is false when the value it keys on is empty.
 */
#include "chat/classroom/AnswerScoring.h"

#include "chat/protocol/CodeItems.h"

#include <QRegularExpression>

namespace chat::classroom::scoring {

namespace {
constexpr char16_t kBreve = 0x0306;
constexpr char16_t kCaron = 0x030C;
} // namespace

QString decodeCodeItems(QStringView code)
{
    QString out;
    qsizetype start = 0;
    // Only text ending in ":" forms an item, and each item is trimmed; "65 :66" gives "A", because
    // "66" has no colon after it.
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] != u':')
            continue;
        if (const auto v = protocol::code::itemValue(code.mid(start, i - start).trimmed()))
            out.append(QChar(*v));
        start = i + 1;
    }
    return out;
}

QString pinyinKey(QStringView pinyin)
{
    // Decomposed, a breve is one mark wherever it sits (also over ü), so it
    // is swapped there and the text composed again.
    QString text = pinyin.toString().normalized(QString::NormalizationForm_D);
    // "nĭ", written with a breve, and "nǐ", written with a caron, both end up as "nǐ".
    text.replace(QChar(kBreve), QChar(kCaron));
    text = text.normalized(QString::NormalizationForm_C).toLower();
    // For example, "Nǐ hǎo" becomes "nǐhǎo".
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

bool pinyinMatches(QStringView answer, QStringView expected)
{
    const QString key = pinyinKey(expected);
    return !key.isEmpty() && pinyinKey(answer) == key;
}

bool translationMatches(QStringView answer, QStringView translations)
{
    const QString wanted = answer.toString().trimmed().toLower();
    if (wanted.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    // "to see; to look, view" yields " to look" and " view" among its meanings; the answer "View"
    // matches once both sides are trimmed and lower-cased.
    const QStringList meanings = translations.toString().split(separators);
    for (const QString& meaning : meanings)
        if (meaning.trimmed().toLower() == wanted)
            return true;
    return false;
}

bool chineseMatches(QStringView answerCode, QStringView expectedCharacters)
{
    return !expectedCharacters.isEmpty() && decodeCodeItems(answerCode) == expectedCharacters;
}

} // namespace chat::classroom::scoring
