#pragma once

#include "platform/Database.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// The service's own database: the words users missed, the new words and
// their translations, and the character rows with their animations.
namespace service {

class CentralDatabase {
public:
    // Opens the file, creating it with empty tables when it is missing.
    static std::unique_ptr<platform::Database> open(const QString& path, QString* error = nullptr);
    // The file a path names, as the system tells files apart (its device
    // and inode), found without opening it; nothing, with the reason, when
    // there is none.
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    static std::optional<FileIdentity> identity(const QString& path, QString* error = nullptr);
    // Whether `path` still names `served`, the file the service opened when
    // it started (which its first connection holds until it stops, so no
    // other file takes its identity meanwhile). Each new connection asks
    // first: SQLite opened on anything else put in the file's place (junk,
    // an empty file, another database) takes the database's write-ahead log
    // beside it for its own, and closing it deletes that log, with the
    // changes not yet copied back, from under the connections of the real
    // file. It opens nothing: on Linux closing any descriptor of a file
    // drops every lock the process holds on it, SQLite's too, and another
    // program would then take the log for its own. With nothing served (no
    // file there when the service started), no file is.
    static bool isServed(const QString& path, const std::optional<FileIdentity>& served, QString* error = nullptr);
    // One more connection to `served`, the file open() made, for a thread
    // of its own; an error when `path` names no file or another one.
    static std::unique_ptr<platform::Database> connect(const QString& path, const std::optional<FileIdentity>& served,
                                                       QString* error = nullptr);
    static const platform::Schema& schema();
};

} // namespace service
