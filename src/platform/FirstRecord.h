#pragma once

#include "platform/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <functional>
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
// (Database::openOrReplace). A file with fewer fields keeps what it has;
// `upgrade`, when given, runs first in the same transaction to bring an
// older file's table up to date.
using Upgrade = std::function<bool(Database& db, QString* error)>;
bool write(const QString& path, const Schema& fresh, const QString& createTable, const QString& table,
           const QList<int>& positions, const QVariantList& values, QString* error = nullptr,
           const Upgrade& upgrade = {});

// The same for a record held as an array addressed by a field enum.
template <std::size_t N>
std::optional<std::array<QVariant, N>> readRecord(const QString& path, const Schema& fresh, const QString& table,
                                                  QString* error = nullptr)
{
    const auto values = read(path, fresh, table, int(N), error);
    if (!values)
        return std::nullopt;
    std::array<QVariant, N> record;
    for (std::size_t i = 0; i < N; ++i)
        record[i] = values->at(qsizetype(i));
    return record;
}

template <std::size_t N, typename Field>
bool writeFields(const QString& path, const Schema& fresh, const QString& createTable, const QString& table,
                 const std::array<QVariant, N>& record, const QList<Field>& fields, QString* error = nullptr,
                 const Upgrade& upgrade = {})
{
    QList<int> positions;
    QVariantList values;
    for (Field f : fields) {
        positions << int(f);
        values << record.at(std::size_t(f));
    }
    return write(path, fresh, createTable, table, positions, values, error, upgrade);
}

} // namespace platform::first_record
