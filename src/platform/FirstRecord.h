#pragma once

#include "platform/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// A settings file of one record whose fields the windows address by
// position only: the first record of one table, read whole and written
// field by field.
namespace platform::first_record {

// The schema of a new file: the table, then one record of the design values
// (constants of the caller, never data).
Schema schema(const QString& createTable, const QString& table, const QVariantList& designValues);

// The first `count` values of the first record; values the file lacks are
// Null. Nothing when the file cannot be read or holds no record; a missing
// file is created from `fresh` first.
std::optional<QVariantList> read(const QString& path, const Schema& fresh, const QString& table, int count,
                                 QString* error = nullptr);

// Writes values[i] into the field at positions[i] of the first record, in
// one transaction, leaving every other field as it was. A missing table or
// record is made anew; a file that is no database is kept aside and replaced
// (Database::openOrReplace). A file with fewer fields keeps what it has.
bool write(const QString& path, const Schema& fresh, const QString& createTable, const QString& table,
           const QList<int>& positions, const QVariantList& values, QString* error = nullptr);

} // namespace platform::first_record
