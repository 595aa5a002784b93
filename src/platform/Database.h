#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

// One SQLite file under the name the program gives it (a ".mdb" name is still
// SQLite here). Values are always bound; nothing builds SQL from data.
namespace platform {

struct Schema {
    // Run in order, in one transaction, when the file does not exist yet:
    // CREATE TABLE statements first, then the rows a new file starts with.
    QStringList statements;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file. A missing file is created from `schema` when one is
    // given (written aside and moved into place, so no half-made file is
    // left); without a schema a missing file is an error, never an empty file.
    static std::unique_ptr<Database> open(const QString& path, const Schema* schema, QString* error = nullptr);

    // Opens the file as open() does; a file that is there but is no database
    // is kept aside under ".damaged" (replacing an older one) and the file is
    // made anew from the schema, so the next writer finds a good file.
    static std::unique_ptr<Database> openOrReplace(const QString& path, const Schema& schema, QString* error = nullptr);

    QSqlDatabase handle() const { return QSqlDatabase::database(m_connection, false); }
    const QString& path() const { return m_path; }

    // Prepares, binds the values in order and runs one statement. On failure
    // the returned query is inactive and `error` (when given) says why.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}, QString* error = nullptr) const;

    // Tells whether the rows may have changed since an earlier mark taken
    // through this object: commits of any other connection, in this program
    // or another, and rows changed through this one. Nothing when it cannot
    // be read.
    struct ChangeMark {
        qint64 others = 0; // PRAGMA data_version
        qint64 own = 0;    // total_changes()
        bool operator==(const ChangeMark&) const = default;
    };
    std::optional<ChangeMark> changeMark() const;

    // True when a table of this name exists.
    bool hasTable(const QString& table) const;

    // The column names of a table in their order, so records can be
    // addressed by position whatever a file calls its columns; empty when
    // the table is missing or its name is no plain identifier.
    QStringList columnNames(const QString& table) const;
    // A column name from a file, quoted for SQL.
    static QString quoteColumn(const QString& name);

    // Whether a stored Yes/No value counts as set: a non-zero number or the
    // text "true"; Null and everything else count as clear.
    static bool isYes(const QVariant& value);

    // A table name taken from data (a list name, say) is used only when it is
    // 1 to kMaxTableName letters of any script, digits, "_" and blanks,
    // starting with a letter or a digit and not ending in a blank.
    static constexpr int kMaxTableName = 64;
    static bool isSafeTableName(const QString& name);
    // Any table name as an SQL identifier: in double quotes, quotes doubled.
    static QString quoteTable(const QString& name);

private:
    Database(QString path, QString connection);
    static bool createFromSchema(const QString& path, const Schema& schema, QString* error);

    QString m_path;
    QString m_connection;
};

} // namespace platform
