#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {
class Database;
}

namespace chat::classroom {

// A table as the viewers' table browser shows it: column names and every
// row's values as text, the values after the first trimmed.
struct TableView {
    QStringList columns;
    std::vector<QStringList> rows;
};

// A name platform::Database::isSafeTableName() accepts (letters of any
// script, digits, "_" and blanks), never "sqlite_...". Only such a name is
// ever put into a statement, and then quoted.
bool isPlainTableName(const QString& name);

// The database's own tables in the order they were made, leaving out the
// engine's ("sqlite_...") and any name that is not plain.
QStringList browsableTables(const platform::Database& db);

// Every row of one of browsableTables(); any other name is an error.
std::optional<TableView> browseTable(const platform::Database& db, const QString& name, QString* error = nullptr);

} // namespace chat::classroom
