/*
 * Each Database object owns one named Qt SQLite connection; names come from a process-wide
 * counter, so several files can be open at once. open() creates a missing file from a schema by
 * writing a temporary file and renaming it into place, then opens the file and probes it with a
 * read. openOrReplace() moves an unreadable file aside and opens once more, which recreates it.
 * run() is the one path for statements, binding values by position; hasTable, columnNames and
 * changeMark build on it.
 */
#include "platform/Database.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <algorithm>

namespace platform {

namespace {

QString newConnectionName()
{
    // Static and atomic, so each call returns a distinct name even across threads: the first is
    // "velmora-db-0".
    static QAtomicInt counter;
    return QStringLiteral("velmora-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

void setError(QString* error, const QString& text)
{
    // A null pointer means the caller does not want the message.
    if (error)
        *error = text;
}

} // namespace

Database::Database(QString path, QString connection) : m_path(std::move(path)), m_connection(std::move(connection)) {}

Database::~Database()
{
    {
        // The inner scope destroys this handle before removeDatabase, which Qt expects to find no
        // handle still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Database::createFromSchema(const QString& path, const Schema& schema, QString* error)
{
    // The random suffix keeps two creators from sharing a temporary file; it sits beside the
    // target so the rename stays on one file system.
    const QString temporary = path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString connection = newConnectionName();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temporary);
        if (!db.open()) {
            setError(error, db.lastError().text());
            ok = false;
        } else {
            // One transaction, so the statements take effect all together or not at all.
            db.transaction();
            for (const QString& statement : schema.statements) {
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    setError(error, query.lastError().text());
                    ok = false;
                    break;
                }
            }
            // A failed commit also counts as failure.
            if (ok)
                ok = db.commit();
            else
                db.rollback();
            db.close();
        }
    }
    // Only after the scope ends, when no handle to the connection remains.
    QSqlDatabase::removeDatabase(connection);
    // QFile::rename does not overwrite, so a file that appeared at path meanwhile makes this fail
    // and stays untouched.
    if (ok && !QFile::rename(temporary, path)) {
        setError(error, QStringLiteral("cannot create %1").arg(path));
        ok = false;
    }
    // Open, statement, commit or rename failure: the temporary file never stays behind.
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

std::unique_ptr<Database> Database::open(const QString& path, const Schema* schema, QString* error)
{
    // Only a missing file is created; an existing file, even an empty one, is opened as it is.
    if (!QFileInfo::exists(path)) {
        if (!schema) {
            setError(error, QStringLiteral("%1 is missing").arg(QFileInfo(path).fileName()));
            return nullptr;
        }
        if (!createFromSchema(path, *schema, error))
            return nullptr;
    }
    const QString connection = newConnectionName();
    // Made before addDatabase so that, on each early return below, its destructor removes the
    // connection again.
    std::unique_ptr<Database> database(new Database(path, connection));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        setError(error, db.lastError().text());
        return nullptr;
    }
    // A file that is not a database fails on its first read, not on open.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        setError(error,
                 QStringLiteral("%1 is not a database: %2").arg(QFileInfo(path).fileName(), probe.lastError().text()));
        return nullptr;
    }
    return database;
}

std::unique_ptr<Database> Database::openOrReplace(const QString& path, const Schema& schema, QString* error)
{
    auto db = open(path, &schema, error);
    // Only a file that exists is set aside; a missing file that could not be created is not tried
    // again.
    if (!db && QFileInfo::exists(path)) {
        const QString aside = path + QStringLiteral(".damaged");
        // rename fails when the target exists, so an older damaged copy goes first.
        QFile::remove(aside);
        // path is now gone, so this open creates it from the schema; if the rename fails, the
        // first error stands and nothing is returned.
        if (QFile::rename(path, aside))
            db = open(path, &schema, error);
    }
    return db;
}

QSqlQuery Database::run(const QString& sql, const QVariantList& values, QString* error) const
{
    QSqlQuery query(handle());
    // A statement that fails to prepare gets no values bound and comes back inactive.
    if (!query.prepare(sql)) {
        setError(error, query.lastError().text());
        return query;
    }
    // Bound in order to the "?" placeholders.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        setError(error, query.lastError().text());
    return query;
}

std::optional<Database::ChangeMark> Database::changeMark() const
{
    QSqlQuery others = run(QStringLiteral("PRAGMA data_version"));
    QSqlQuery own = run(QStringLiteral("SELECT total_changes()"));
    if (!others.next() || !own.next())
        return std::nullopt;
    return ChangeMark{others.value(0).toLongLong(), own.value(0).toLongLong()};
}

bool Database::hasTable(const QString& table) const
{
    // The name is bound; NOCASE matches table names regardless of letter case.
    QSqlQuery query =
        run(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    return query.isActive() && query.next();
}

QStringList Database::columnNames(const QString& table) const
{
    QStringList names;
    if (!isSafeTableName(table))
        return names;
    QSqlQuery info = run(QStringLiteral("PRAGMA table_info(%1)").arg(quoteTable(table)));
    while (info.next())
        names << info.value(1).toString();
    return names;
}

QString Database::quoteColumn(const QString& name)
{
    QString escaped = name;
    // A name such as a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool Database::isYes(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return false;
    bool ok = false;
    // Numbers and numeric text count by value: "2" is set and "0" is clear; other text counts only
    // when it is "true" in any case, so "yes" is clear.
    const qlonglong number = value.toLongLong(&ok);
    if (ok)
        return number != 0;
    return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool Database::isSafeTableName(const QString& name)
{
    // size() counts UTF-16 units, so a letter beyond U+FFFF counts twice against the limit.
    if (name.isEmpty() || name.size() > kMaxTableName)
        return false;
    // Code points, so a letter beyond U+FFFF is tested whole rather than as two surrogates.
    const QList<uint> points = name.toUcs4();
    if (!QChar::isLetterOrNumber(char32_t(points.first())) || points.last() == uint(' '))
        return false;
    // Marks too, as many scripts write a letter with a combining sign.
    return std::all_of(points.begin(), points.end(), [](uint point) {
        const auto c = char32_t(point);
        return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_' || c == U' ';
    });
}

QString Database::quoteTable(const QString& name)
{
    // Tables follow the same quoting rule as columns.
    return quoteColumn(name);
}

} // namespace platform
