/*
 * Reads and updates the character database through the connection m_db. Every character query goes
 * through rows, which selects the kColumns columns from table chinese and maps them by position
 * into CharacterRow. Readings live in one table per kind, joined to chinese by ChineseID, and
 * tableOf names that table and its column. Stroke animation downloads are recorded in a
 * downloadedanimations table that recordDownloaded creates when needed and downloadedSince reads,
 * giving an empty result while the table is absent.
 */
#include "dictionary/CharacterDatabase.h"

#include "dictionary/WordDictionary.h"
#include "input/RadicalCodes.h"

#include <algorithm>

namespace dictionary {

namespace {

// rows reads these columns by position 0..7, so this order and the mapping in rows must change
// together.
const QString kColumns = QStringLiteral(
    "nummer, ChineseID, teckenkod, forenklaform, traditionellform, kinesisktradikal, summa, strokeanimation");

struct ReadingTable {
    // The brackets around "on" quote the name for SQLite; table and column are spliced into SQL
    // text, so they come only from this fixed switch.
    const char* table; // as written in SQL ("on" is a reserved word)
    const char* column;
};

ReadingTable tableOf(Reading kind)
{
    switch (kind) {
    case Reading::Pinyin: return {"pinyin", "pinyin"};
    case Reading::Meaning: return {"transl", "Transls"};
    case Reading::Korean: return {"korean", "korean"};
    case Reading::On: return {"[on]", "[on]"};
    case Reading::Kun: return {"kun", "kun"};
    case Reading::Cantonese: return {"cantonese", "cantonese"};
    case Reading::Tang: return {"tang", "tang"};
    }
    // Reached only for a value outside the enumerators; it falls back to the pinyin table.
    return {"pinyin", "pinyin"};
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

std::vector<CharacterRow> CharacterDatabase::rows(const QString& where, const QVariantList& values,
                                                  QString* error) const
{
    std::vector<CharacterRow> found;
    QSqlQuery query =
        m_db.run(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM chinese ") + where, values, error);
    while (query.next()) {
        CharacterRow row;
        row.nummer = query.value(0).toLongLong();
        row.chineseId = query.value(1).toLongLong();
        row.teckenkod = text(query.value(2));
        row.forenklaform = text(query.value(3));
        row.traditionellform = text(query.value(4));
        row.kinesisktradikal = text(query.value(5));
        // summa stays empty for NULL, which CharacterCard shows as a bare ","; strokeanimation is
        // kept as the raw QVariant.
        if (!query.value(6).isNull())
            row.summa = query.value(6).toLongLong();
        row.strokeanimation = query.value(7);
        found.push_back(std::move(row));
    }
    return found;
}

std::optional<CharacterRow> CharacterDatabase::byCode(const QString& code, QString* error) const
{
    // When several rows share a code, the one with the lowest ChineseID is returned.
    auto found = rows(QStringLiteral("WHERE teckenkod = ? ORDER BY ChineseID LIMIT 1"), {code}, error);
    return found.empty() ? std::nullopt : std::optional(found.front());
}

std::optional<CharacterRow> CharacterDatabase::byNumber(qint64 nummer, QString* error) const
{
    // There is no ORDER BY: should several rows share a number, which one comes back is up to
    // SQLite.
    auto found = rows(QStringLiteral("WHERE nummer = ? LIMIT 1"), {nummer}, error);
    return found.empty() ? std::nullopt : std::optional(found.front());
}

std::vector<CharacterRow> CharacterDatabase::byRadicalStrokes(const QString& text, QString* error) const
{
    return rows(QStringLiteral("WHERE kinesisktradikal = ? ORDER BY ChineseID"), {text}, error);
}

std::vector<CharacterRow> CharacterDatabase::byRadical(const QString& radicalText, QString* error) const
{
    // The pattern ends in ".%": the text, a point, anything.
    QString pattern = containingPattern(radicalText).mid(1);
    // For a pattern whose last character is "%", the point lands just before it.
    pattern.insert(pattern.size() - 1, QLatin1Char('.'));
    // The strokes after the point are cast to an integer for ordering, so "9.10" follows "9.2",
    // which text order would reverse; ChineseID breaks ties.
    return rows(QStringLiteral("WHERE kinesisktradikal LIKE ? ESCAPE '\\' "
                               "ORDER BY CAST(substr(kinesisktradikal, instr(kinesisktradikal, '.') + 1) AS INTEGER), "
                               "ChineseID"),
                {pattern}, error);
}

std::optional<CharacterRow> CharacterDatabase::radicalCharacter(int radical, QString* error) const
{
    // Several shapes share "R.0" (人 and 亻 are both 9.0); the usual one leads.
    auto found = rows(QStringLiteral("WHERE kinesisktradikal = ? ORDER BY teckenkod = ? DESC, ChineseID LIMIT 1"),
                      {QString::number(radical) + QStringLiteral(".0"), input::TraditionalRadicalCode(radical)}, error);
    return found.empty() ? std::nullopt : std::optional(found.front());
}

std::vector<StrokeCountRow> CharacterDatabase::byStrokeCount(qint64 summa, QString* error) const
{
    std::vector<StrokeCountRow> found;
    // The inner join drops characters with no pinyin row, and a character with two readings
    // appears twice, once per reading.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT chinese.teckenkod, chinese.ChineseID, pinyin.pinyin FROM chinese "
                                              "INNER JOIN pinyin ON chinese.ChineseID = pinyin.ChineseID "
                                              "WHERE chinese.summa = ? ORDER BY chinese.ChineseID, pinyin.rowid"),
                               {summa}, error);
    while (query.next())
        found.push_back({text(query.value(0)), query.value(1).toLongLong(), text(query.value(2))});
    return found;
}

std::vector<CharacterRow> CharacterDatabase::withTraditionalFormAndAnimation(QString* error) const
{
    // length > 1 leaves out NULL, empty and one-character values in either column.
    return rows(QStringLiteral("WHERE length(traditionellform) > 1 AND length(strokeanimation) > 1 ORDER BY ChineseID"),
                {}, error);
}

QStringList CharacterDatabase::readings(qint64 chineseId, Reading kind, QString* error) const
{
    const ReadingTable t = tableOf(kind);
    QStringList found;
    QSqlQuery query = m_db.run(QStringLiteral("SELECT %1 FROM %2 WHERE ChineseID = ? ORDER BY rowid")
                                   .arg(QLatin1String(t.column), QLatin1String(t.table)),
                               {chineseId}, error);
    while (query.next())
        found << text(query.value(0));
    return found;
}

QStringList CharacterDatabase::readingsOfNumber(qint64 nummer, Reading kind, QString* error) const
{
    const ReadingTable t = tableOf(kind);
    QStringList found;
    QSqlQuery query =
        m_db.run(QStringLiteral("SELECT r.%1 FROM chinese INNER JOIN %2 AS r ON chinese.ChineseID = r.ChineseID "
                                "WHERE chinese.nummer = ? ORDER BY r.rowid")
                     .arg(QLatin1String(t.column), QLatin1String(t.table)),
                 {nummer}, error);
    while (query.next())
        found << text(query.value(0));
    return found;
}

QStringList CharacterDatabase::readingsOfCode(const QString& code, Reading kind, QString* error) const
{
    const auto row = byCode(code, error);
    return row ? readings(row->chineseId, kind, error) : QStringList();
}

std::vector<WordMeaning> CharacterDatabase::meaningsOfCode(const QString& code, QString* error) const
{
    std::vector<WordMeaning> pairs;
    // Both reading tables are joined to the same character, so the pairs form a cross product: two
    // pinyin and three meanings give six pairs.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT transl.Transls, pinyin.pinyin FROM pinyin "
                                              "INNER JOIN chinese ON pinyin.ChineseID = chinese.ChineseID "
                                              "INNER JOIN transl ON transl.ChineseID = chinese.ChineseID "
                                              "WHERE chinese.teckenkod = ? "
                                              "ORDER BY chinese.ChineseID, pinyin.rowid, transl.rowid"),
                               {code}, error);
    while (query.next())
        pairs.push_back({text(query.value(0)), text(query.value(1))});
    return pairs;
}

bool CharacterDatabase::setStrokeAnimation(qint64 nummer, const QString& page, QString* error) const
{
    QSqlQuery query =
        m_db.run(QStringLiteral("UPDATE chinese SET strokeanimation = ? WHERE nummer = ?"), {page, nummer}, error);
    // A failed statement returns false without touching error here; a number that matches no row
    // updates nothing and is reported below.
    if (!query.isActive())
        return false;
    if (query.numRowsAffected() < 1) {
        if (error)
            *error = QStringLiteral("no character has the number %1").arg(nummer);
        return false;
    }
    return true;
}

bool CharacterDatabase::recordDownloaded(const QList<TakenUpload>& taken, QString* error) const
{
    for (const char* statement :
         {"CREATE TABLE IF NOT EXISTS downloadedanimations (nummer INTEGER PRIMARY KEY, uploaded TEXT NOT NULL)",
          "CREATE INDEX IF NOT EXISTS downloadedanimations_uploaded ON downloadedanimations (uploaded)"}) {
        // IF NOT EXISTS lets every call run these statements; the index on uploaded serves the
        // range query in downloadedSince.
        if (!m_db.run(QString::fromLatin1(statement), {}, error).isActive())
            return false;
    }
    // A few hundred rows a statement: one statement each costs more than
    // storing the animation.
    constexpr qsizetype kRowsAStatement = 500;
    for (qsizetype from = 0; from < taken.size(); from += kRowsAStatement) {
        // For 1200 rows the batches hold 500, 500 and 200 rows, each row binding two values.
        const qsizetype rows = std::min(kRowsAStatement, taken.size() - from);
        QVariantList values;
        values.reserve(2 * rows);
        for (qsizetype i = from; i < from + rows; ++i)
            values << taken[i].nummer << taken[i].uploaded;
        QStringList marks(rows, QStringLiteral("(?, ?)"));
        // OR REPLACE gives a number already recorded the new upload time instead of failing on the
        // primary key; a failing batch returns false after the earlier batches have run.
        if (!m_db.run(QStringLiteral("INSERT OR REPLACE INTO downloadedanimations (nummer, uploaded) VALUES ")
                          + marks.join(QStringLiteral(", ")),
                      values, error)
                 .isActive())
            return false;
    }
    return true;
}

std::optional<CharacterDatabase::TakenSince> CharacterDatabase::downloadedSince(const QString& second,
                                                                                QString* error) const
{
    TakenSince taken;
    // A missing table is no error: the result is empty, not nullopt.
    if (!m_db.hasTable(QStringLiteral("downloadedanimations")))
        return taken;
    // Text comparison picks rows uploaded at or after second; the second column is true only for
    // later ones, which sorts each number into later or at.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT nummer, uploaded > ? FROM downloadedanimations "
                                              "WHERE uploaded >= ? ORDER BY nummer"),
                               {second, second}, error);
    if (!query.isActive())
        return std::nullopt;
    while (query.next())
        (query.value(1).toBool() ? taken.later : taken.at) << query.value(0).toLongLong();
    return taken;
}

} // namespace dictionary
