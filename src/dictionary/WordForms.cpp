/*
 * Finds the traditional spellings of a copied text by asking the character database what other
 * forms each non-ASCII character has, then matching those forms against the words stored in the
 * word dictionary. ask collects the copy's distinct characters, and characterFormsOf reads their
 * forms in batches into a CharacterForms. eachCharacter only maps each unit to its usual form. of
 * either ranks every spelling of a one-character or one-word copy, or walks the copy from the left
 * with longestWordsAt, whose prefix queries WordsByPrefix prepares once and caches. Every query
 * reports into one error string, which keeps the first message it gets.
 */
#include "dictionary/WordForms.h"

#include "dictionary/CharacterCode.h"
#include "platform/Database.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dictionary {

namespace {

// Values bound to one statement: well under SQLite's limit on parameters.
constexpr qsizetype kCharactersPerQuery = 400;

// Writes only while the caller's string is still empty, so of several failing queries the first
// one's message is the one reported; a null pointer drops the message.
void setError(QString* out, const QString& text)
{
    if (out && out->isEmpty())
        *out = text;
}

// ASCII and lone halves of a surrogate pair have no other forms.
bool mayHaveForms(char16_t unit)
{
    // Characters beyond U+FFFF are never asked for either: their halves pass through usualOf
    // unchanged.
    return unit >= 0x80 && !QChar::isSurrogate(unit);
}

// What the character database says of the copy's characters.
struct CharacterForms {
    // Per character: the forms a stored word may spell it with, besides itself.
    QHash<char16_t, std::vector<char16_t>> others;
    // Per character: its usual traditional form, where it has one of its own.
    QHash<char16_t, char16_t> usual;

    // A stored character stands for a copied one when it is the same or is listed among the copied
    // one's others. That list holds its usual traditional form and each character the query gave
    // it as forenklaform.
    bool isForm(char16_t copied, char16_t stored) const
    {
        if (copied == stored)
            return true;
        const auto it = others.constFind(copied);
        return it != others.constEnd() && std::find(it->begin(), it->end(), stored) != it->end();
    }
    // A character with no usual traditional form of its own maps to itself.
    char16_t usualOf(char16_t unit) const { return usual.value(unit, unit); }
};

// A linear search is enough for these short lists, and it keeps the order of first insertion,
// which byRank keeps for spellings the dictionary lacks.
void addOnce(std::vector<char16_t>& forms, char16_t unit)
{
    if (std::find(forms.begin(), forms.end(), unit) == forms.end())
        forms.push_back(unit);
}

// For example, placeholders(3) gives "?, ?, ?".
QString placeholders(qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return text;
}

// With `traditionalOnly`, only the characters' own usual traditional forms.
CharacterForms characterFormsOf(const platform::Database& characters, const std::vector<char16_t>& wanted,
                                bool traditionalOnly, QString* error)
{
    CharacterForms forms;
    const QSet<char16_t> asked(wanted.begin(), wanted.end());
    // For example, 900 distinct characters make queries of 400, 400 and 100 codes. Outside
    // traditionalOnly the list appears twice in the statement, so each batch binds its codes twice
    // (800 values at most).
    for (qsizetype from = 0; from < qsizetype(wanted.size()); from += kCharactersPerQuery) {
        const qsizetype count = std::min<qsizetype>(kCharactersPerQuery, qsizetype(wanted.size()) - from);
        QVariantList codes;
        for (qsizetype i = 0; i < count; ++i)
            codes << codeOf(wanted[size_t(from + i)]);
        const QString list = placeholders(count);
        QString why;
        const QString which = traditionalOnly ? QStringLiteral("teckenkod IN (%1)")
                                              : QStringLiteral("teckenkod IN (%1) OR forenklaform IN (%1)");
        // ORDER BY ChineseID makes the first row met for a character the one the searches read;
        // the usual check below lets no later row replace it.
        QSqlQuery query = characters.run(QStringLiteral("SELECT teckenkod, forenklaform, traditionellform FROM chinese "
                                                        "WHERE %1 ORDER BY ChineseID")
                                             .arg(which.arg(list)),
                                         traditionalOnly ? codes : codes + codes, &why);
        setError(error, why);
        while (query.next()) {
            const auto unit = unitOfCode(query.value(0).toString().trimmed());
            // Rows whose code does not decode to a unit are skipped.
            if (!unit)
                continue;
            const auto simplified = unitOfCode(query.value(1).toString().trimmed());
            const auto traditional = unitOfCode(query.value(2).toString().trimmed());
            // The first row of a character is the one the searches read.
            if (asked.contains(*unit) && traditional && *traditional != *unit && !forms.usual.contains(*unit)) {
                // The usual form comes only from an asked character's own row, and only when it
                // differs from the character. It also goes into others, so that isForm accepts it.
                forms.usual.insert(*unit, *traditional);
                addOnce(forms.others[*unit], *traditional);
            }
            // A row reached through forenklaform makes its own character another form of the asked
            // simplified one, even when that character was not asked.
            if (simplified && *simplified != *unit && asked.contains(*simplified))
                addOnce(forms.others[*simplified], *unit);
        }
    }
    return forms;
}

// A stored word's number (commonest first) and its decoded code units.
struct StoredWord {
    qint64 chinaid = 0;
    std::u16string units;
};

// The stored words that begin with a run of codes, read through the index
// on chinese: every code's characters sort below "~", in either case.
class WordsByPrefix {
public:
    // The statement is prepared once and rebound for each prefix; a failed prepare leaves its
    // message in the shared error.
    WordsByPrefix(const platform::Database& words, QString* error) : m_query(words.handle()), m_error(error)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(QStringLiteral("SELECT chinaid, chinese FROM chinese WHERE chinese >= ? AND chinese < ?")))
            setError(m_error, m_query.lastError().text());
    }

    const std::vector<StoredWord>& beginningWith(const std::u16string& prefix)
    {
        // The range from key up to key + "~" holds exactly the code runs that begin with key,
        // since no code character sorts at or above "~".
        const QString key = wordOf(QStringView(prefix.data(), qsizetype(prefix.size())));
        auto it = m_found.find(key);
        // Each prefix is queried once per WordsByPrefix. A pair met at several places in the copy,
        // or through several form combinations, costs one query.
        if (it != m_found.end())
            return it->second;
        // std::map keeps references to its values valid across later insertions, so the vector
        // returned here stays usable as more prefixes are added. A failed exec leaves this entry
        // empty.
        std::vector<StoredWord>& found = m_found[key];
        m_query.bindValue(0, key);
        m_query.bindValue(1, key + QLatin1Char('~'));
        if (!m_query.exec()) {
            setError(m_error, m_query.lastError().text());
            return found;
        }
        // Stored words whose text does not decode to units are left out.
        while (m_query.next())
            if (auto units = unitsOfWord(m_query.value(1).toString()))
                found.push_back({m_query.value(0).toLongLong(), std::move(*units)});
        // finish releases the result set so the statement can run again for the next prefix.
        m_query.finish();
        return found;
    }

private:
    QSqlQuery m_query;
    QString* m_error;
    std::map<QString, std::vector<StoredWord>> m_found;
};

// The longest stored words of two or more characters that stand for the
// copy from `at` on, each spelling once with its commonest number.
std::map<std::u16string, qint64> longestWordsAt(const std::u16string& copy, size_t at, const CharacterForms& forms,
                                                WordsByPrefix& words)
{
    std::map<std::u16string, qint64> found;
    // With fewer than two units left from `at`, no word of two or more characters can start here.
    if (at + 1 >= copy.size())
        return found;
    // The first two positions are matched by choosing the prefix: every pairing of the copied unit
    // or one of its forms is queried. For example, two choices for the first and three for the
    // second make six prefixes.
    std::vector<char16_t> firsts{copy[at]};
    std::vector<char16_t> seconds{copy[at + 1]};
    for (char16_t form : forms.others.value(copy[at]))
        addOnce(firsts, form);
    for (char16_t form : forms.others.value(copy[at + 1]))
        addOnce(seconds, form);
    // Only words at least as long as the longest match so far are kept, starting from two
    // characters.
    size_t longest = 2;
    for (char16_t first : firsts) {
        for (char16_t second : seconds) {
            for (const StoredWord& word : words.beginningWith({first, second})) {
                const size_t length = word.units.size();
                // A word that would run past the end of the copy cannot stand for it.
                if (length < longest || at + length > copy.size())
                    continue;
                bool stands = true;
                // From position 2 on each character is checked with isForm, since the prefix fixed
                // only the first two.
                for (size_t k = 2; k < length && stands; ++k)
                    stands = forms.isForm(copy[at + k], word.units[k]);
                if (!stands)
                    continue;
                // A longer match drops all shorter ones. With a four-unit copy and matching words
                // of lengths 2 and 3, only the length-3 spellings remain.
                if (length > longest) {
                    found.clear();
                    longest = length;
                }
                // A spelling stored under several numbers keeps the smallest, its commonest.
                auto [it, added] = found.try_emplace(word.units, word.chinaid);
                if (!added)
                    it->second = std::min(it->second, word.chinaid);
            }
        }
    }
    return found;
}

QString textOf(const std::u16string& units)
{
    // char16_t and QChar are both 16-bit units, so the units are taken as they are.
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

// The spellings, commonest first; those the dictionary lacks last, in the
// order given.
QStringList byRank(const std::vector<std::u16string>& spellings, const std::map<std::u16string, qint64>& ranks)
{
    // A spelling with no rank takes the largest qint64. The pairs sort by rank and then by index,
    // so unranked spellings and ties keep the order given. For example, ranks {7, none, 3} give
    // the third, the first, then the second.
    std::vector<std::pair<qint64, size_t>> order;
    for (size_t i = 0; i < spellings.size(); ++i) {
        const auto it = ranks.find(spellings[i]);
        order.emplace_back(it == ranks.end() ? std::numeric_limits<qint64>::max() : it->second, i);
    }
    std::stable_sort(order.begin(), order.end());
    QStringList forms;
    for (const auto& [rank, i] : order)
        forms << textOf(spellings[i]);
    return forms;
}

// The commonest number of each stored single character among `units`.
std::map<std::u16string, qint64> storedCharacters(const platform::Database& words, const std::vector<char16_t>& units,
                                                  QString* error)
{
    // One query covers the character and all its forms; GROUP BY with min gives each stored
    // spelling its commonest number.
    std::map<std::u16string, qint64> ranks;
    QVariantList codes;
    for (char16_t unit : units)
        codes << codeOf(unit);
    QString why;
    QSqlQuery query = words.run(QStringLiteral("SELECT chinese, min(chinaid) FROM chinese WHERE chinese IN (%1) "
                                               "GROUP BY chinese")
                                    .arg(placeholders(codes.size())),
                                codes, &why);
    setError(error, why);
    // Only results that decode to exactly one unit count as a stored character.
    while (query.next())
        if (auto stored = unitsOfWord(query.value(0).toString()); stored && stored->size() == 1)
            ranks[*stored] = query.value(1).toLongLong();
    return ranks;
}

// A copy's code units and what the character database says of its characters.
struct Asked {
    std::u16string units;
    CharacterForms forms;
};

// Nothing where there is nothing to ask.
std::optional<Asked> ask(const platform::Database* characters, const QString& copy, bool traditionalOnly,
                         QString* error)
{
    // With no character database or an empty copy there is nothing to ask, and both callers return
    // empty Spellings.
    if (!characters || copy.isEmpty())
        return std::nullopt;
    // The units are copied straight from the UTF-16; surrogate pairs are not decoded.
    Asked asked{{reinterpret_cast<const char16_t*>(copy.utf16()), size_t(copy.size())}, {}};
    std::vector<char16_t> distinct;
    // Only units that may have forms are asked for. A copy with none leaves the list empty, no
    // query runs, and the forms stay empty.
    for (char16_t unit : asked.units)
        if (mayHaveForms(unit))
            addOnce(distinct, unit);
    asked.forms = characterFormsOf(*characters, distinct, traditionalOnly, error);
    return asked;
}

} // namespace

Spellings WordForms::eachCharacter(const QString& copy, QString* error) const
{
    Spellings spellings;
    // traditionalOnly reads only the copy's own rows, which is all that usual forms need.
    const std::optional<Asked> asked = ask(m_characters, copy, true, error);
    // When no character has a usual form, the copy is its own traditional form and `forms` stays
    // empty.
    if (!asked || asked->forms.usual.isEmpty())
        return spellings;
    std::u16string traditional;
    traditional.reserve(asked->units.size());
    // Each unit is mapped on its own, without matching words, so the one spelling has the copy's
    // length.
    for (char16_t unit : asked->units)
        traditional.push_back(asked->forms.usualOf(unit));
    spellings.forms << textOf(traditional);
    return spellings;
}

Spellings WordForms::of(const QString& copy, QString* error) const
{
    Spellings spellings;
    // The wider query, so that others also holds the characters whose simplified form occurs in
    // the copy.
    const std::optional<Asked> asked = ask(m_characters, copy, false, error);
    // A copy whose characters have no other forms is its own traditional form.
    if (!asked || asked->forms.others.isEmpty())
        return spellings;
    const std::u16string& units = asked->units;
    const CharacterForms& forms = asked->forms;

    // A single character gives itself and then each of its others, ranked by their numbers as
    // stored single characters. Without the word database the ranks are empty and this order
    // stays, with the copy first.
    if (units.size() == 1) {
        std::vector<std::u16string> each{units};
        std::vector<char16_t> all{units.front()};
        for (char16_t form : forms.others.value(units.front())) {
            each.push_back({form});
            all.push_back(form);
        }
        const auto ranks = m_words ? storedCharacters(*m_words, all, error) : std::map<std::u16string, qint64>{};
        spellings.forms = byRank(each, ranks);
        spellings.wholeWord = true;
        return spellings;
    }

    // Without the word database nothing is ever found, so every character takes its usual form.
    std::optional<WordsByPrefix> words;
    if (m_words)
        words.emplace(*m_words, error);
    std::u16string traditional;
    // `at` advances by one character, or by the whole of a matched word.
    for (size_t at = 0; at < units.size();) {
        const auto found = words ? longestWordsAt(units, at, forms, *words) : std::map<std::u16string, qint64>{};
        if (found.empty()) {
            // No word starts here: this position takes its usual form, and the next position may
            // still start a word.
            traditional.push_back(forms.usualOf(units[at]));
            ++at;
            continue;
        }
        // All entries of found share one length; this picks the lowest number among them.
        const auto commonest = std::min_element(found.begin(), found.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        // The copy is one word only when the match starts at 0 and covers it all. Every spelling
        // found then has that length, and all of them are returned ranked.
        if (at == 0 && commonest->first.size() == units.size()) {
            std::vector<std::u16string> each;
            each.reserve(found.size());
            for (const auto& [spelling, rank] : found)
                each.push_back(spelling);
            spellings.forms = byRank(each, found);
            spellings.wholeWord = true;
            return spellings;
        }
        // Otherwise the commonest spelling is taken and its length skipped, so matched words never
        // overlap.
        traditional += commonest->first;
        at += commonest->first.size();
    }
    spellings.forms << textOf(traditional);
    return spellings;
}

} // namespace dictionary
