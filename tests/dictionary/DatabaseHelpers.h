/*
 * Helpers for building small dictionary files in a test's temporary folder. create opens a
 * database there under a schema, exec runs one statement as a test check, and columnsOf lists a
 * table's column names.
 */
#pragma once

// Small dictionary files made from the real schemas in a test's own folder.
#include "platform/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace dictionarytest {

inline std::unique_ptr<platform::Database> create(const QTemporaryDir& dir, const QString& name,
                                                  const platform::Schema& schema)
{
    QString error;
    auto db = platform::Database::open(dir.filePath(name), &schema, &error);
    EXPECT_TRUE(db) << error.toStdString();
    return db;
}

inline void exec(const platform::Database& db, const QString& sql, const QVariantList& values = {})
{
    QString error;
    QSqlQuery q = db.run(sql, values, &error);
    // An ASSERT in a void helper returns only from exec, so the calling test keeps running after a
    // failed statement.
    ASSERT_TRUE(q.isActive()) << sql.toStdString() << ": " << error.toStdString();
}

inline QStringList columnsOf(const platform::Database& db, const QString& table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM %1").arg(table));
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

} // namespace dictionarytest
