#include "dictionary/WordDictionary.h"

#include <QSqlError>

#include <algorithm>

namespace dictionary {

namespace {

// The service's ids of the new words that downloads added, each with the
// word it became. A dictionary gets the table with its first download.
const QString kDownloaded = QStringLiteral("downloadedwords");
const QString kCreateDownloaded =
    QStringLiteral("CREATE TABLE IF NOT EXISTS downloadedwords (id INTEGER PRIMARY KEY, chinaid INTEGER)");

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

std::optional<bool> WordDictionary::wasDownloaded(qint64 serviceId, QString* error) const
{
    if (!m_db.hasTable(kDownloaded))
        return false;
    QSqlQuery query = m_db.run(QStringLiteral("SELECT 1 FROM downloadedwords WHERE id = ?"), {serviceId}, error);
    if (!query.isActive())
        return std::nullopt;
    return query.next();
}

std::optional<std::vector<qint64>> WordDictionary::downloadedAmong(const std::vector<qint64>& serviceIds,
                                                                   QString* error) const
{
    std::vector<qint64> found;
    if (serviceIds.empty() || !m_db.hasTable(kDownloaded))
        return found;
    constexpr size_t kAtOnce = 500;
    for (size_t at = 0; at < serviceIds.size(); at += kAtOnce) {
        const size_t count = std::min(kAtOnce, serviceIds.size() - at);
        QVariantList values;
        values.reserve(qsizetype(count));
        for (size_t i = at; i < at + count; ++i)
            values << serviceIds[i];
        QString marks = QStringLiteral("?");
        marks += QStringLiteral(",?").repeated(qsizetype(count) - 1);
        QSqlQuery query =
            m_db.run(QStringLiteral("SELECT id FROM downloadedwords WHERE id IN (%1)").arg(marks), values, error);
        if (!query.isActive())
            return std::nullopt;
        while (query.next())
            found.push_back(query.value(0).toLongLong());
    }
    std::sort(found.begin(), found.end());
    return found;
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
    if (word.passedOver) {
        // A service that sent the word twice may have had it added once.
        if (word.serviceId
            && !m_db.run(QStringLiteral("INSERT OR IGNORE INTO downloadedwords (id, chinaid) VALUES (?, NULL)"),
                         {*word.serviceId}, error)
                    .isActive())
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
    if (word.serviceId
        && !m_db.run(QStringLiteral("INSERT INTO downloadedwords (id, chinaid) VALUES (?, ?)"), {*word.serviceId, id},
                     error)
                .isActive())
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
            if (!m_db.run(kCreateDownloaded, {}, error).isActive()) {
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
