#pragma once

#include "platform/Database.h"

#include <QString>
#include <memory>

// The service's own database: the words users missed, the new words and
// their translations, and the character rows with their animations.
namespace service {

class CentralDatabase {
public:
    // Opens the file, creating it with empty tables when it is missing.
    static std::unique_ptr<platform::Database> open(const QString& path, QString* error = nullptr);
    // One more connection to a file open() made, for a thread of its own; a
    // missing file is an error here, and so is one that is no database.
    static std::unique_ptr<platform::Database> connect(const QString& path, QString* error = nullptr);
    // Whether the file begins as every SQLite database does. Each new
    // connection asks first: SQLite opened on anything else put in the
    // file's place (junk, or an empty file) takes the database's write-ahead
    // log beside it for its own, and closing it deletes that log, with the
    // changes not yet copied back, from under the connections of the real
    // file.
    static bool isDatabase(const QString& path, QString* error = nullptr);
    static const platform::Schema& schema();
};

} // namespace service
