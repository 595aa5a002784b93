#pragma once

#include "ReadingConnections.h"
#include "webservice/Recordset.h"
#include "webservice/RowsetWriter.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A reading statement on a connection of its own, its rows read one at a
// time and each written into the answer as it is read: however many rows it
// has, only the row being read is held. Used by one thread at a time, not
// always the same one: an answer that waits for its client is taken up
// again by whichever worker is free.
namespace service {

// The rowset type of a column the service sends, by the column's name: "int",
// "dateTime" or "string".
QString columnType(const QString& name);

class RowReading {
public:
    // `cancelled` is asked before each row and between the database's steps;
    // once it says true the reading stops. `rowsRead` counts the rows read.
    RowReading(ReadingConnections::Lease database, const char* sql, const QVariantList& binds,
               std::function<bool()> cancelled, std::atomic<quint64>* rowsRead);
    ~RowReading();
    RowReading(const RowReading&) = delete;
    RowReading& operator=(const RowReading&) = delete;

    // False when the statement could not start (see error()).
    bool ok() const { return m_statement != nullptr && m_error.isEmpty(); }
    const QList<webservice::Recordset::Column>& columns() const { return m_columns; }

    // Writes the next row into `out`: false after the last row, once
    // cancelled, or when the database fails (see error()).
    bool next(const webservice::RowsetWriter& writer, QByteArray& out);

    bool cancelled() const { return m_cancelled; }
    // Why the statement failed; empty unless it did.
    const QString& error() const { return m_error; }

private:
    enum class Kind { Integer, DateTime, Text };

    static int progress(void* reading);
    void fail(const QString& what);
    void write(const webservice::RowsetWriter& writer, QByteArray& out, int column) const;

    // Given back once the statement is finalised.
    ReadingConnections::Lease m_connection;
    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::function<bool()> m_isCancelled;
    std::atomic<quint64>* m_rowsRead = nullptr;
    QList<webservice::Recordset::Column> m_columns;
    QList<Kind> m_kinds;
    bool m_done = false;
    bool m_cancelled = false;
    QString m_error;
};

} // namespace service
