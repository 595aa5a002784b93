/*
 * Keeps a settings file of one record in one table. schema builds the create and insert statements
 * for a new file, and read fetches the first record by rowid, padded to a fixed width. write
 * updates chosen fields of that record inside one transaction. Both check the table name before
 * building any SQL, and both open through Database with the fresh schema for a missing file.
 */
#include "platform/FirstRecord.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace platform::first_record {

Schema schema(const QString& createTable, const QString& table, const QVariantList& designValues)
{
    QStringList values;
    for (const QVariant& v : designValues) {
        // Design values are written into the SQL as literals: Null as NULL, strings quoted with
        // inner quotes doubled (it's becomes 'it''s'), others by their text form.
        if (v.isNull())
            values << QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QString)
            values << QLatin1Char('\'') + v.toString().replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
        else
            values << v.toString();
    }
    return {{createTable, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                              .arg(Database::quoteTable(table), values.join(QStringLiteral(", ")))}};
}

std::optional<QVariantList> read(const QString& path, const Schema& fresh, const QString& table, int count,
                                 QString* error)
{
    if (!Database::isSafeTableName(table))
        return std::nullopt;
    auto db = Database::open(path, &fresh, error);
    if (!db)
        return std::nullopt;
    QSqlQuery query =
        db->run(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(Database::quoteTable(table)), {}, error);
    if (!query.isActive())
        return std::nullopt;
    if (!query.next()) {
        if (error)
            *error = QStringLiteral("the settings table holds no record");
        return std::nullopt;
    }
    QVariantList record;
    const int stored = query.record().count();
    // Pads to `count`: with count 5 and a table of 3 columns, the last two values are Null; stored
    // columns past `count` are dropped.
    for (int i = 0; i < count; ++i)
        record << (i < stored ? query.value(i) : QVariant());
    return record;
}

bool write(const QString& path, const Schema& fresh, const QString& createTable, const QString& table,
           const QList<int>& positions, const QVariantList& values, QString* error, const Upgrade& upgrade)
{
    if (!Database::isSafeTableName(table) || positions.size() != values.size())
        return false;
    auto db = Database::openOrReplace(path, fresh, error);
    if (!db)
        return false;
    QSqlDatabase handle = db->handle();
    if (!handle.transaction()) {
        if (error)
            *error = QStringLiteral("the settings file is busy");
        return false;
    }
    // Every later failure rolls back, so no new table or half-written record stays in the file.
    const auto fail = [&] {
        handle.rollback();
        return false;
    };
    const QString quoted = Database::quoteTable(table);
    if (!db->hasTable(table) && !db->run(createTable, {}, error).isActive())
        return fail();
    if (upgrade && !upgrade(*db, error))
        return fail();
    const QStringList names = db->columnNames(table);
    QSqlQuery count = db->run(QStringLiteral("SELECT count(*) FROM %1").arg(quoted));
    // A table with no record gets one of default values first, so the UPDATE below has a row to
    // change.
    if (!count.next()
        || (count.value(0).toInt() == 0
            && !db->run(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted), {}, error).isActive()))
        return fail();

    QStringList sets;
    QVariantList bound;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // Positions past the file's columns are skipped, so an older file with fewer fields keeps
        // what it has.
        if (positions[i] < 0 || positions[i] >= names.size())
            continue;
        sets << Database::quoteColumn(names.at(positions[i])) + QStringLiteral(" = ?");
        bound << values[i];
    }
    // min(rowid) picks the same record that read takes with ORDER BY rowid LIMIT 1.
    if (!sets.isEmpty()) {
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = (SELECT min(rowid) FROM %1)")
                                .arg(quoted, sets.join(QStringLiteral(", ")));
        if (!db->run(sql, bound, error).isActive())
            return fail();
    }
    return handle.commit();
}

} // namespace platform::first_record
