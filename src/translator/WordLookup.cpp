#include "translator/WordLookup.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/WordDictionary.h"
#include "translator/WordIndex.h"

#include <QSet>
#include <array>

namespace translator {

namespace {

qint32 keyPartOf(const QString& code)
{
    if (code.isEmpty())
        return WordIndex::kSkip;
    const auto unit = dictionary::unitOfCode(code);
    return unit ? qint32(*unit) : WordIndex::kNoMatch;
}

// The rows' translations, each between `before` and `after`, leaving out
// those already on the line (`shown`): the character query pairs every
// reading with every meaning, and the readings of a word share meanings.
QString newTranslations(const std::vector<dictionary::WordMeaning>& rows, QSet<QString>& shown, QLatin1String before,
                        QLatin1String after)
{
    QString text;
    for (const auto& row : rows) {
        const qsizetype known = shown.size();
        shown.insert(row.transls);
        if (shown.size() != known)
            text += before + row.transls + after;
    }
    return text;
}

} // namespace

QString WordLookup::keyCode(const TileCodes& codes, bool simplified)
{
    if (!simplified)
        return codes.traditional;
    return codes.simplified.isEmpty() ? codes.traditional : codes.simplified;
}

QString WordLookup::singleCode(const TileCodes& codes)
{
    return codes.simplified.isEmpty() ? codes.traditional : codes.simplified;
}

qint32 WordLookup::keyPart(const TileCodes& codes, bool simplified)
{
    return keyPartOf(keyCode(codes, simplified));
}

Lookup WordLookup::word(const TilePage& page, int position, bool simplified) const
{
    if (!m_index || !m_words || position < 0 || position >= page.size())
        return {};
    std::array<qint32, WordIndex::kLongestWord> parts{};
    const int available = std::min(WordIndex::kLongestWord, page.size() - position);
    for (int i = 0; i < available; ++i)
        parts[size_t(i)] = keyPart(page.codesAt(position + i), simplified);
    quint32 lengths = m_index->wordLengths(std::span(parts).first(size_t(available)));
    const dictionary::WordDictionary dictionary(*m_words);
    // Longest first; a word the dictionary lost since the index was built
    // gives way to the next shorter one. A key in the simplified set stands
    // for every stored word it is the simplified key of.
    while (lengths != 0) {
        const int length = 31 - __builtin_clz(lengths);
        lengths &= ~(1u << length);
        Lookup found;
        QSet<QString> shown;
        for (const std::u16string& stored : m_index->storedWords(std::span(parts).first(size_t(length)))) {
            const auto rows = dictionary.meaningsOfWord(dictionary::wordOf(QStringView(stored)));
            if (rows.empty())
                continue;
            if (found.length == 0)
                found.pinyin = rows.front().pinyin;
            found.length = length;
            found.translations += newTranslations(rows, shown, QLatin1String(" ,"), QLatin1String());
        }
        if (found.length > 0)
            return found;
    }
    return {};
}

Lookup WordLookup::character(const TilePage& page, int position) const
{
    const QString code = singleCode(page.codesAt(position));
    if (!m_characters || code.isEmpty())
        return {};
    const auto rows = dictionary::CharacterDatabase(*m_characters).meaningsOfCode(code);
    if (rows.empty())
        return {};
    Lookup found;
    found.length = 1;
    found.pinyin = rows.front().pinyin;
    QSet<QString> shown;
    found.translations = newTranslations(rows, shown, QLatin1String(), QLatin1String(" ,"));
    return found;
}

Lookup WordLookup::item(const TilePage& page, int position, bool simplified) const
{
    Lookup found = word(page, position, simplified);
    return found.length > 0 ? found : character(page, position);
}

CharacterClick WordLookup::clickedCharacter(const TilePage& page, int position) const
{
    CharacterClick click;
    const QString code = singleCode(page.codesAt(position));
    if (code.isEmpty())
        return click;
    if (m_words) {
        // The dictionary holds words by their traditional spelling: a
        // simplified character is asked for as every stored word its key
        // stands for (itself when the index knows none).
        QStringList spellings;
        if (m_index) {
            const qint32 part = keyPartOf(code);
            for (const std::u16string& stored : m_index->storedWords(std::span(&part, 1)))
                spellings.append(dictionary::wordOf(QStringView(stored)));
        }
        if (spellings.isEmpty())
            spellings.append(code);
        const dictionary::WordDictionary dictionary(*m_words);
        QSet<QString> shown;
        for (const QString& spelling : spellings) {
            const auto rows = dictionary.meaningsOfWord(spelling);
            if (rows.empty())
                continue;
            if (!click.inWordDictionary)
                click.pinyin = rows.front().pinyin;
            click.inWordDictionary = true;
            click.translations += newTranslations(rows, shown, QLatin1String(), QLatin1String(" ,"));
        }
    }
    if (m_characters) {
        const auto rows = dictionary::CharacterDatabase(*m_characters).meaningsOfCode(code);
        if (!rows.empty()) {
            click.translations += QLatin1Char('(');
            // The character database's meanings are a list of their own.
            QSet<QString> shown;
            click.translations += newTranslations(rows, shown, QLatin1String(" ,"), QLatin1String());
            click.translations += QLatin1Char(')');
            click.pinyin += QStringLiteral(", (") + rows.front().pinyin + QLatin1Char(')');
        }
    }
    return click;
}

} // namespace translator
