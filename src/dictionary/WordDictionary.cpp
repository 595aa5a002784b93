#include "dictionary/WordDictionary.h"

#include <QCryptographicHash>
#include <QMultiHash>
#include <QSqlError>
#include <QtEndian>

#include <algorithm>

namespace dictionary {

namespace {

// The service's new words that downloads took, each with the word it became
// (none for a word passed over). A dictionary gets the tables with its first
// download. downloadedwords, by the service's id alone, is the record an
// older version reads and writes; it is still written, so that version adds
// nothing twice, but a word is known by downloadedstamps: the service's id
// with the word's stamp (datum, empty for a word without one) and its text as
// received (wordhash, WordDictionary::serviceWordHash), since a new service,
// or one restored from a backup, gives its words ids that another word had,
// and may stamp them in the same second. A row an older version recorded is
// carried over with no stamp (datum NULL) and the place downloads had reached
// (carriedupto); one it recorded with a stamp has no wordhash, and is matched
// by the text of the word it became.
const QString kDownloaded = QStringLiteral("downloadedwords");
const QString kStamped = QStringLiteral("downloadedstamps");
const QString kHash = QStringLiteral("wordhash");
const QString kStampedIndex = QStringLiteral("downloadedstamps_word");
const QStringList kCreateDownloaded{
    QStringLiteral("CREATE TABLE IF NOT EXISTS downloadedwords (id INTEGER PRIMARY KEY, chinaid INTEGER)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS downloadedstamps (id INTEGER NOT NULL, datum TEXT, chinaid INTEGER, "
                   "carriedupto TEXT, wordhash INTEGER)")};
// The unique index under the name an older version makes it by (with IF NOT
// EXISTS, so that version still opens the file and writes to it), widened by
// the text: two words of one id and stamp are two words.
const QString kCreateIndex =
    QStringLiteral("CREATE UNIQUE INDEX downloadedstamps_word ON downloadedstamps (id, datum, wordhash)");

// One record of downloadedstamps, or one not yet carried over, as a word is
// matched with it.
struct Taken {
    bool carried = false; // no stamp: known by its id
    QString datum;
    QString carriedUpTo;
    std::optional<qint64> hash; // the text as received, where this version recorded it
    bool added = false;         // the word it became is there to compare
    QString chinese;
    QString pinyin;

    bool isOf(const WordDictionary::ServiceWord& word, qint64 wordHash) const
    {
        if (!carried) {
            if (datum != word.stamp)
                return false;
            if (hash)
                return *hash == wordHash;
            // Recorded by an older version: the word it became has the text
            // it was received with; a word passed over, by id and stamp.
            return !added || (chinese == word.chinese && pinyin == word.pinyin);
        }
        // The same service row asked again has the same characters and
        // pinyin; another service's word under that id differs.
        if (added)
            return chinese == word.chinese && pinyin == word.pinyin;
        // A word passed over: the downloads that passed it went no further
        // than its place.
        return carriedUpTo.isEmpty() || (!word.stamp.isEmpty() && word.stamp <= carriedUpTo);
    }
};

bool hasColumn(const platform::Database& db, const QString& table, const QString& column)
{
    return db.run(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column}).next();
}

// Makes the tables of downloaded words where they are missing, and brings
// downloadedstamps of an older version up to this one's: the column of the
// words' texts, and the unique index widened by it.
bool makeDownloadedTables(const platform::Database& db, QString* error)
{
    for (const QString& statement : kCreateDownloaded) {
        if (!db.run(statement, {}, error).isActive())
            return false;
    }
    if (!hasColumn(db, kStamped, kHash)
        && !db.run(QStringLiteral("ALTER TABLE downloadedstamps ADD COLUMN wordhash INTEGER"), {}, error).isActive())
        return false;
    if (db.run(QStringLiteral("SELECT 1 FROM pragma_index_info(?) WHERE name = ?"), {kStampedIndex, kHash}).next())
        return true;
    return db.run(QStringLiteral("DROP INDEX IF EXISTS downloadedstamps_word"), {}, error).isActive()
           && db.run(kCreateIndex, {}, error).isActive();
}

QString escapedForLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

} // namespace

QString containingPattern(const QString& text)
{
    return QLatin1Char('%') + escapedForLike(text) + QLatin1Char('%');
}

QString endingPattern(const QString& text)
{
    return QLatin1Char('%') + escapedForLike(text);
}

std::vector<WordRow> WordDictionary::words(const QString& sql, const QString& value, QString* error, qint64 limit,
                                           qint64 offset) const
{
    std::vector<WordRow> rows;
    QSqlQuery query =
        m_db.run(sql + QStringLiteral(" LIMIT ? OFFSET ?"), {value, limit < 0 ? -1 : limit, offset}, error);
    while (query.next())
        rows.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong()});
    return rows;
}

std::vector<WordRow> WordDictionary::findByTranslation(const QString& text, Match match, QString* error, qint64 limit,
                                                       qint64 offset) const
{
    // The builder stores the meanings in the order the search lists them,
    // the everyday word's first; meanings stored later (downloaded words)
    // follow in the order they came. Both the index on transls and a scan
    // read them so, so a page of a long list stops early.
    if (match == Match::Exact)
        return words(QStringLiteral("SELECT chinese.chinese, chinese.pinyin, chinese.chinaid FROM chinese "
                                    "INNER JOIN transl ON chinese.chinaid = transl.chinaid WHERE transl.transls = ? "
                                    "ORDER BY transl.rowid"),
                     text, error, limit, offset);
    return words(QStringLiteral("SELECT chinese.chinese, chinese.pinyin, chinese.chinaid FROM chinese "
                                "INNER JOIN transl ON chinese.chinaid = transl.chinaid "
                                "WHERE transl.transls LIKE ? ESCAPE '\\' ORDER BY transl.rowid"),
                 containingPattern(text), error, limit, offset);
}

std::vector<WordRow> WordDictionary::findByPinyin(const QString& text, Match match, QString* error, qint64 limit,
                                                  qint64 offset) const
{
    // Words are numbered commonest first, words stored later after them.
    if (match == Match::Exact)
        return words(QStringLiteral("SELECT chinese, pinyin, chinaid FROM chinese WHERE pinyin = ? ORDER BY chinaid"),
                     text, error, limit, offset);
    return words(
        QStringLiteral("SELECT chinese, pinyin, chinaid FROM chinese WHERE pinyin LIKE ? ESCAPE '\\' ORDER BY chinaid"),
        containingPattern(text), error, limit, offset);
}

QStringList WordDictionary::translationsOf(qint64 chinaid, QString* error) const
{
    QStringList meanings;
    QSqlQuery query =
        m_db.run(QStringLiteral("SELECT transls FROM transl WHERE chinaid = ? ORDER BY rowid"), {chinaid}, error);
    while (query.next())
        meanings << query.value(0).toString();
    return meanings;
}

std::vector<WordMeaning> WordDictionary::meaningsOfWord(const QString& codes, QString* error) const
{
    std::vector<WordMeaning> rows;
    QSqlQuery query = m_db.run(QStringLiteral("SELECT transl.transls, chinese.pinyin FROM chinese "
                                              "INNER JOIN transl ON chinese.chinaid = transl.chinaid "
                                              "WHERE chinese.chinese = ? ORDER BY chinese.chinaid, transl.rowid"),
                               {codes}, error);
    while (query.next())
        rows.push_back({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

std::optional<bool> WordDictionary::wasDownloaded(const ServiceWord& word, const QString& carriedUpTo,
                                                  QString* error) const
{
    const std::optional<std::vector<bool>> taken = downloadedAmong({word}, carriedUpTo, error);
    if (!taken)
        return std::nullopt;
    return taken->front();
}

std::optional<std::vector<bool>> WordDictionary::downloadedAmong(const std::vector<ServiceWord>& words,
                                                                 const QString& carriedUpTo, QString* error) const
{
    std::vector<bool> found(words.size(), false);
    const bool stamped = m_db.hasTable(kStamped);
    const bool older = m_db.hasTable(kDownloaded);
    if (words.empty() || (!stamped && !older))
        return found;
    const bool hashed = stamped && hasColumn(m_db, kStamped, kHash);
    std::vector<qint64> hashes(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        hashes[i] = serviceWordHash(words[i].chinese, words[i].pinyin);
    constexpr size_t kAtOnce = 500;
    for (size_t at = 0; at < words.size(); at += kAtOnce) {
        const size_t count = std::min(kAtOnce, words.size() - at);
        QVariantList ids;
        ids.reserve(qsizetype(count));
        for (size_t i = at; i < at + count; ++i)
            ids << words[i].id;
        const QString marks = QStringLiteral("?") + QStringLiteral(",?").repeated(qsizetype(count) - 1);
        QStringList parts;
        QVariantList values;
        if (stamped) {
            // A file no download of this version has written to has no
            // texts yet.
            const QString hash = hashed ? QStringLiteral("d.wordhash") : QStringLiteral("NULL");
            parts << QStringLiteral(
                         "SELECT d.id, d.datum, d.carriedupto, c.chinese, c.pinyin, %2 FROM downloadedstamps d "
                         "LEFT JOIN chinese c ON (d.datum IS NULL OR %2 IS NULL) AND c.chinaid = d.chinaid "
                         "WHERE d.id IN (%1)")
                         .arg(marks, hash);
            values << ids;
        }
        if (older) {
            // Rows an older version wrote since the last carry-over: as it
            // would carry them over now.
            parts << QStringLiteral("SELECT o.id, NULL, ?, c.chinese, c.pinyin, NULL FROM downloadedwords o "
                                    "LEFT JOIN chinese c ON c.chinaid = o.chinaid WHERE o.id IN (%1)%2")
                         .arg(marks, stamped ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM downloadedstamps d "
                                                              "WHERE d.id = o.id)")
                                             : QString());
            values << (carriedUpTo.isEmpty() ? QVariant() : QVariant(carriedUpTo));
            values << ids;
        }
        QSqlQuery query = m_db.run(parts.join(QStringLiteral(" UNION ALL ")), values, error);
        if (!query.isActive())
            return std::nullopt;
        QMultiHash<qint64, Taken> taken;
        while (query.next())
            taken.insert(query.value(0).toLongLong(),
                         Taken{query.isNull(1), query.value(1).toString(), query.value(2).toString(),
                               query.isNull(5) ? std::nullopt : std::optional(query.value(5).toLongLong()),
                               !query.isNull(3), query.value(3).toString(), query.value(4).toString()});
        for (size_t i = at; i < at + count; ++i) {
            for (auto it = taken.constFind(words[i].id); it != taken.constEnd() && it.key() == words[i].id; ++it) {
                if (it->isOf(words[i], hashes[i])) {
                    found[i] = true;
                    break;
                }
            }
        }
    }
    return found;
}

qint64 WordDictionary::serviceWordHash(QStringView chinese, QStringView pinyin)
{
    // Each text after its length, so that no two pairs run together alike.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QStringView text : {chinese, pinyin}) {
        const QByteArray bytes = text.toUtf8();
        const quint64 length = qToBigEndian(quint64(bytes.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
        hash.addData(bytes);
    }
    return qFromBigEndian<qint64>(hash.result().constData());
}

std::optional<bool> WordDictionary::downloadedAt(const QString& second, QString* error) const
{
    if (!m_db.hasTable(kStamped))
        return false;
    // Its newest rows come last: the place a download keeps is mostly theirs.
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT 1 FROM downloadedstamps WHERE datum = ? ORDER BY rowid DESC LIMIT 1"), {second}, error);
    if (!query.isActive())
        return std::nullopt;
    return query.next();
}

std::optional<QStringList> WordDictionary::downloadedSecondsBefore(const QString& second,
                                                                   const std::function<bool(qint64 nth)>& picked,
                                                                   QString* error) const
{
    QStringList seconds;
    if (!m_db.hasTable(kStamped))
        return seconds;
    QSqlQuery query = m_db.run(QStringLiteral("SELECT DISTINCT datum FROM downloadedstamps WHERE datum > '' AND "
                                              "datum < ? ORDER BY datum DESC"),
                               {second}, error);
    if (!query.isActive())
        return std::nullopt;
    for (qint64 nth = 1; query.next(); ++nth) {
        if (picked(nth))
            seconds << query.value(0).toString();
    }
    return seconds;
}

bool WordDictionary::carryOverDownloaded(const QString& upTo, QString* error) const
{
    if (!m_db.hasTable(kDownloaded))
        return true;
    QSqlDatabase db = m_db.handle();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!makeDownloadedTables(m_db, error)) {
        db.rollback();
        return false;
    }
    if (!m_db.run(QStringLiteral("INSERT INTO downloadedstamps (id, datum, chinaid, carriedupto) "
                                 "SELECT o.id, NULL, o.chinaid, ? FROM downloadedwords o WHERE NOT EXISTS "
                                 "(SELECT 1 FROM downloadedstamps d WHERE d.id = o.id)"),
                  {upTo.isEmpty() ? QVariant() : QVariant(upTo)}, error)
             .isActive()) {
        db.rollback();
        return false;
    }
    if (db.commit())
        return true;
    if (error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

std::optional<bool> WordDictionary::hasTranslationEndingWith(const QString& text, QString* error) const
{
    QSqlQuery query = m_db.run(QStringLiteral("SELECT 1 FROM transl WHERE transls LIKE ? ESCAPE '\\' LIMIT 1"),
                               {endingPattern(text)}, error);
    if (!query.isActive())
        return std::nullopt;
    return query.next();
}

std::vector<WordTranslation> WordDictionary::translationsContaining(const QString& text, QString* error) const
{
    std::vector<WordTranslation> rows;
    QSqlQuery query = m_db.run(QStringLiteral("SELECT chinaid, transls FROM transl WHERE transls LIKE ? ESCAPE '\\'"),
                               {containingPattern(text)}, error);
    while (query.next())
        rows.push_back({query.value(0).toLongLong(), query.value(1).toString()});
    return rows;
}

std::optional<qint64> WordDictionary::insertWord(const NewWord& word, QString* error) const
{
    // The older record too, so that an older version opening the
    // dictionary adds nothing twice; where another word had the id, it
    // keeps that word.
    const auto record = [this, &word, error](const QVariant& chinaid) {
        return m_db.run(QStringLiteral("INSERT %1 INTO downloadedstamps (id, datum, chinaid, wordhash) "
                                       "VALUES (?, coalesce(?, ''), ?, ?)")
                            .arg(word.passedOver ? QStringLiteral("OR IGNORE") : QString()),
                        {*word.serviceId, word.serviceStamp, chinaid,
                         word.serviceHash ? *word.serviceHash : serviceWordHash(word.chinese, word.pinyin)},
                        error)
                   .isActive()
               && m_db.run(QStringLiteral("INSERT OR IGNORE INTO downloadedwords (id, chinaid) VALUES (?, ?)"),
                           {*word.serviceId, chinaid}, error)
                      .isActive();
    };
    if (word.passedOver) {
        // A service that sent the word twice may have had it added once.
        if (word.serviceId && !record(QVariant()))
            return std::nullopt;
        return 0;
    }
    QSqlQuery row = m_db.run(QStringLiteral("INSERT INTO chinese (chinese, pinyin) VALUES (?, ?)"),
                             {word.chinese, word.pinyin}, error);
    if (!row.isActive())
        return std::nullopt;
    const qint64 id = row.lastInsertId().toLongLong();
    for (const QString& transls : word.translations) {
        if (!m_db.run(QStringLiteral("INSERT INTO transl (chinaid, transls) VALUES (?, ?)"), {id, transls}, error)
                 .isActive())
            return std::nullopt;
    }
    if (word.serviceId && !record(id))
        return std::nullopt;
    return id;
}

std::optional<qint64> WordDictionary::addWord(const QString& chinese, const QString& pinyin,
                                              const QStringList& translations, QString* error) const
{
    const std::optional<std::vector<qint64>> ids =
        addWords({NewWord{chinese, pinyin, translations, std::nullopt}}, error);
    if (!ids)
        return std::nullopt;
    return ids->front();
}

std::optional<std::vector<qint64>> WordDictionary::addWords(const std::vector<NewWord>& words, QString* error) const
{
    std::vector<qint64> ids;
    ids.reserve(words.size());
    if (!addEach(
            qsizetype(words.size()), [&words](qsizetype i) { return words[size_t(i)]; }, &ids, error))
        return std::nullopt;
    return ids;
}

std::optional<qsizetype> WordDictionary::addWords(qsizetype count, const std::function<NewWord(qsizetype)>& wordAt,
                                                  QString* error) const
{
    if (!addEach(count, wordAt, nullptr, error))
        return std::nullopt;
    return count;
}

bool WordDictionary::addEach(qsizetype count, const std::function<NewWord(qsizetype)>& wordAt, std::vector<qint64>* ids,
                             QString* error) const
{
    QSqlDatabase db = m_db.handle();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // The table of downloaded ids is made with the first word that has one.
    bool downloadedMade = false;
    for (qsizetype i = 0; i < count; ++i) {
        const NewWord word = wordAt(i);
        if (word.serviceId && !downloadedMade) {
            if (!makeDownloadedTables(m_db, error)) {
                db.rollback();
                return false;
            }
            downloadedMade = true;
        }
        const std::optional<qint64> id = insertWord(word, error);
        if (!id) {
            db.rollback();
            return false;
        }
        if (ids)
            ids->push_back(*id);
    }
    if (db.commit())
        return true;
    if (error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

} // namespace dictionary
