/*
 * Goes through a collection of stroke entries loaded whole from one database and, for the current
 * entry, looks up matching characters in the character database. open() reads every entry in rowid
 * order and sets the cursor on the first one. next() and skip() move it, and dropping the
 * candidates each time keeps them from being paired with another entry. match() takes a value from
 * the current entry, or the typed text, fills the candidates in the character table's row order,
 * and candidate() and nextCandidate() walk them.
 */
#include "exchange/StrokeCollection.h"

#include "dictionary/DictionaryFiles.h"
#include "dictionary/WordDictionary.h"

#include <QDir>
#include <QSqlRecord>

namespace exchange {

namespace {

// Splits on ";" and gives the trimmed part at `index`, or an empty text when there are fewer
// parts. For example, "horse; mare" with index 1 gives "mare".
QString part(const QString& transl, int index)
{
    const QStringList parts = transl.split(QLatin1Char(';'));
    return index < parts.size() ? parts.at(index).trimmed() : QString();
}

} // namespace

platform::Schema StrokeCollection::schema()
{
    return {{QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, transl TEXT, pinyin TEXT, "
                            "cordinates TEXT)")}};
}

bool StrokeCollection::open(const QString& folder, QString* error)
{
    QString why;
    // The collection is opened only once the character database has opened, so `why` holds the
    // first failure.
    auto characters =
        platform::Database::open(QDir(folder).filePath(dictionary::characterDatabaseFile()), nullptr, &why);
    const platform::Schema entriesSchema = schema();
    auto collection =
        characters ? platform::Database::open(QDir(folder).filePath(fileName()), &entriesSchema, &why) : nullptr;
    std::vector<StrokeEntry> entries;
    if (collection) {
        // Column 0 is taken as the entry's first field; the other fields are looked up by name.
        QSqlQuery query = collection->run(QStringLiteral("SELECT * FROM entries ORDER BY rowid"), {}, &why);
        const QSqlRecord record = query.record();
        const int transl = record.indexOf(QStringLiteral("transl"));
        const int pinyin = record.indexOf(QStringLiteral("pinyin"));
        const int cordinates = record.indexOf(QStringLiteral("cordinates"));
        // When an active query lacks a needed column, `why` is set and no rows are read.
        if (query.isActive() && (transl < 0 || pinyin < 0 || cordinates < 0))
            why = QStringLiteral("the table entries lacks transl, pinyin or cordinates");
        else
            while (query.next())
                entries.push_back({query.value(0).toString(), query.value(transl).toString(),
                                   query.value(pinyin).toString(), query.value(cordinates).toString()});
        // A failed query, or a missing column, drops the collection so that open() fails below.
        if (!query.isActive() || !why.isEmpty())
            collection.reset();
    }
    // The candidates and the cursor are reset whether or not the open succeeds.
    dropCandidates();
    m_entry = 0;
    // A failed open leaves no database and no entries from before, so entry() gives nullptr.
    if (!characters || !collection) {
        m_characters.reset();
        m_entries.clear();
        if (error)
            *error = why;
        return false;
    }
    // Only a complete open replaces what was held.
    m_characters = std::move(characters);
    m_entries = std::move(entries);
    return true;
}

const StrokeEntry* StrokeCollection::entry() const
{
    // Past the last entry there is no entry, so this gives nullptr.
    return m_entry < m_entries.size() ? &m_entries[m_entry] : nullptr;
}

void StrokeCollection::dropCandidates()
{
    m_candidates.clear();
    m_candidate = 0;
}

bool StrokeCollection::next()
{
    dropCandidates();
    // The cursor stops at one past the last entry, so next() keeps returning false there.
    if (m_entry < m_entries.size())
        ++m_entry;
    return entry() != nullptr;
}

void StrokeCollection::skip(int count)
{
    dropCandidates();
    // Moves at most `count` entries, stopping at the end; a count of zero or less only drops the
    // candidates.
    for (int i = 0; i < count && m_entry < m_entries.size(); ++i)
        ++m_entry;
}

std::optional<QString> StrokeCollection::valueFor(MatchBy by, const QString& typed) const
{
    const StrokeEntry* current = entry();
    switch (by) {
    // With no current entry there is no value, so match() finds nothing.
    case MatchBy::WholeTranslation: return current ? std::optional(current->transl.trimmed()) : std::nullopt;
    case MatchBy::FirstTranslation: return current ? std::optional(part(current->transl, 0)) : std::nullopt;
    case MatchBy::SecondPartInPinyin:
        // Needs a ";" in the translation and takes the part after the first one. For example,
        // "horse;ma3" gives "ma3".
        if (!current || !current->transl.contains(QLatin1Char(';')))
            return std::nullopt;
        return part(current->transl, 1);
    case MatchBy::TranslationContaining:
    // The typed text is used as it is, even with no current entry.
    case MatchBy::PinyinContaining: return typed;
    }
    return std::nullopt;
}

QString StrokeCollection::statementText(MatchBy by, const QString& typed) const
{
    const std::optional<QString> value = valueFor(by, typed);
    if (!value)
        return {};
    const QString translations = QStringLiteral("select transl.transls,chinese.nummer from transl,chinese where "
                                                "chinese.chineseid = transl.chineseid and transl.transls ");
    const QString pinyins = QStringLiteral("select pinyin.pinyin,chinese.nummer from pinyin,chinese where "
                                           "chinese.chineseid = pinyin.chineseid and pinyin.pinyin ");
    switch (by) {
    case MatchBy::WholeTranslation:
    case MatchBy::FirstTranslation: return translations + QStringLiteral("='") + *value + QLatin1Char('\'');
    case MatchBy::TranslationContaining: return translations + QStringLiteral("like'%") + *value + QStringLiteral("%'");
    case MatchBy::SecondPartInPinyin:
    case MatchBy::PinyinContaining: return pinyins + QStringLiteral("like '%") + *value + QStringLiteral("%'");
    }
    return {};
}

bool StrokeCollection::match(MatchBy by, const QString& typed, QString* error)
{
    // A match that finds nothing never leaves an earlier entry's characters
    // to be paired with this entry's page.
    dropCandidates();
    const std::optional<QString> value = valueFor(by, typed);
    if (!m_characters || !value)
        return false;
    // The two exact ways compare the whole translation with "=". The others compare with LIKE,
    // using a backslash as the escape character.
    const bool exact = by == MatchBy::WholeTranslation || by == MatchBy::FirstTranslation;
    const bool byPinyin = by == MatchBy::SecondPartInPinyin || by == MatchBy::PinyinContaining;
    const QString sql =
        byPinyin ? QStringLiteral("SELECT pinyin.pinyin, chinese.nummer FROM pinyin, chinese "
                                  "WHERE chinese.ChineseID = pinyin.ChineseID AND pinyin.pinyin LIKE ? ESCAPE '\\' "
                                  "ORDER BY pinyin.rowid")
        : exact  ? QStringLiteral("SELECT transl.Transls, chinese.nummer FROM transl, chinese "
                                   "WHERE chinese.ChineseID = transl.ChineseID AND transl.Transls = ? "
                                   "ORDER BY transl.rowid")
                 : QStringLiteral("SELECT transl.Transls, chinese.nummer FROM transl, chinese "
                                   "WHERE chinese.ChineseID = transl.ChineseID AND transl.Transls LIKE ? ESCAPE '\\' "
                                   "ORDER BY transl.rowid");
    // The value goes in as a bound parameter. For LIKE it is first turned into a pattern by
    // dictionary::containingPattern.
    QSqlQuery query = m_characters->run(sql, {exact ? *value : dictionary::containingPattern(*value)}, error);
    // On failure the candidates stay empty, since they were dropped above.
    if (!query.isActive())
        return false;
    std::vector<CharacterMatch> found;
    while (query.next())
        found.push_back({query.value(0).toString(), query.value(1).toLongLong()});
    // The candidates are replaced only after every row has been read, and the first one is
    // current.
    m_candidates = std::move(found);
    return true;
}

const CharacterMatch* StrokeCollection::candidate() const
{
    // With no candidates, this gives nullptr.
    return m_candidate < m_candidates.size() ? &m_candidates[m_candidate] : nullptr;
}

bool StrokeCollection::nextCandidate()
{
    // At the last candidate, or with none, the cursor stays where it is and the result is false.
    if (m_candidate + 1 >= m_candidates.size())
        return false;
    ++m_candidate;
    return true;
}

} // namespace exchange
