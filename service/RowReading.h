#pragma once

#include "ReadingConnections.h"
#include "webservice/Recordset.h"
#include "webservice/RowsetWriter.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// A reading statement, its rows read one at a time and each written into the
// answer as it is read: however many rows it has, only the row being read is
// held. Used by one thread at a time, not always the same one: an answer that
// waits for its client is taken up again by whichever worker is free.
//
// While its statement runs it holds the database as it was when the
// statement began (its snapshot), and SQLite cannot begin its write-ahead log
// afresh until every such snapshot is let go (see WriteAheadLog). So a
// reading never keeps its statement while its answer waits, nor longer than
// kHoldTime past its first row while it is made: it lets go of the statement
// and goes on later, on its own connection, by the key its rows are in order
// of (see ReadingStatement), on the database as it is then.
namespace service {

// The rowset type of a column the service sends, by the column's name: "int",
// "dateTime" or "string".
QString columnType(const QString& name);

// Why a reading passes a stored row over rather than send it, as the row's
// column before the hidden ones says (ReadingStatement::passesOver).
enum class PassedOver {
    Sent = 0,
    Unreadable = 1, // longer than the program reads as one row
    AtHorizon = 2,  // stamped at the end of time (webservice::served::kHorizonStamp)
};
inline constexpr int kPassedOverKinds = 3;

// What a reading runs.
struct ReadingStatement {
    const char* sql = nullptr;
    QVariantList binds;
    // Goes on after the last row read. Its values are `binds`, then the
    // values of that row's last `hidden` columns, which say where the
    // reading stands and are not sent. Its rows are those of `sql` that come
    // after that row, in the same order, with the same columns. Without it
    // the statement gives one row at most.
    const char* after = nullptr;
    int hidden = 0;
    // When given, what it reads, for the log: a row is passed over rather
    // than sent when the column before the hidden ones says why
    // (PassedOver), or when the program could not read it whole: its texts
    // past what a row holds (webservice::RowsetReader::kMaxRowChars) beside
    // its names, and its numbers and times at their longest. Such a row is
    // counted, and still moves where the reading stands.
    const char* passesOver = nullptr;
};

class RowReading {
public:
    // How long past its first row a statement holds its snapshot while its
    // rows are made; the row being read when it is up is the last.
    static constexpr std::chrono::milliseconds kHoldTime{250};

    // `cancelled` is asked before each row and between the database's steps;
    // once it says true the reading stops. `rowsRead` counts the rows read.
    RowReading(std::shared_ptr<const ReadingConnections> connections, ReadingStatement statement,
               std::function<bool()> cancelled, std::atomic<quint64>* rowsRead);
    ~RowReading();
    RowReading(const RowReading&) = delete;
    RowReading& operator=(const RowReading&) = delete;

    // False when the statement could not start (see error()).
    bool ok() const { return m_error.isEmpty(); }
    const QList<webservice::Recordset::Column>& columns() const { return m_columns; }

    // Writes the next row into `out`: false after the last row, once
    // cancelled, or when the database fails (see error()).
    bool next(const webservice::RowsetWriter& writer, QByteArray& out);
    // Lets go of the statement and its snapshot; the next row is read after
    // the last one, on a statement begun then.
    void letGo();

    bool cancelled() const { return m_cancelled; }
    // The rows passed over so far, for `why`; what the statement reads.
    quint64 passedOver(PassedOver why) const { return m_passedOver[size_t(why)]; }
    const char* passesOver() const { return m_text.passesOver; }
    // Why the statement failed; empty unless it did.
    const QString& error() const { return m_error; }

private:
    enum class Kind { Integer, DateTime, Text };
    struct FreeValue {
        void operator()(sqlite3_value* value) const;
    };
    using Value = std::unique_ptr<sqlite3_value, FreeValue>;

    static int progress(void* reading);
    // Binds the statement that reads from where the reading stands (the
    // first, or the one that goes on after its last row) on the reading's
    // connection (taken the first time): false, with the reason kept, when
    // it cannot.
    bool begin();
    // Resets the statement, letting go of its snapshot.
    void release();
    // Also finalises the statements and gives the connection back.
    void finish();
    void fail(const QString& what);
    // Writes a column's value: when it is a text, the bytes it took, never
    // fewer than the characters it takes in the rowset text.
    qsizetype write(const webservice::RowsetWriter& writer, QByteArray& out, int column) const;
    // The most characters a row's texts take and it is read whole.
    qsizetype mostTextChars(const webservice::RowsetWriter& writer);
    // Whether the program reads the row on the statement whole, counted
    // exactly: only asked of a row whose texts took more bytes than that.
    bool readable(const webservice::RowsetWriter& writer);

    const std::shared_ptr<const ReadingConnections> m_connections;
    const ReadingStatement m_text;
    std::function<bool()> m_isCancelled;
    std::atomic<quint64>* m_rowsRead = nullptr;
    // Given back once the reading ends.
    ReadingConnections::Lease m_connection;
    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_first = nullptr;
    sqlite3_stmt* m_after = nullptr;
    // The one being stepped; none once let go.
    sqlite3_stmt* m_statement = nullptr;
    // Whether it holds the log (from before a statement is bound until it is
    // reset).
    bool m_holding = false;
    std::chrono::steady_clock::time_point m_since;
    // The hidden values of the last row read: where the reading stands.
    std::vector<Value> m_where;
    bool m_rowOnStatement = false;
    QList<webservice::Recordset::Column> m_columns;
    QList<Kind> m_kinds;
    std::array<quint64, kPassedOverKinds> m_passedOver{};
    qsizetype m_mostTextChars = -1; // known at the first row
    bool m_done = false;
    bool m_cancelled = false;
    QString m_error;
};

} // namespace service
