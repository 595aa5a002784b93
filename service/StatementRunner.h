#pragma once

#include "ReadingConnections.h"
#include "RowReading.h"
#include "ThreadDatabase.h"
#include "WriteAheadLog.h"
#include "platform/Database.h"
#include "webservice/Recordset.h"
#include "webservice/ServiceBounds.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Runs a statement the program sends, and nothing else: the text must have
// one of the program's shapes; its values are taken out of the text and
// bound to a fixed statement in the database's own dialect. Statements may
// run on many threads at once: those that change data one at a time, each on
// its thread's own connection to the database; those that read each on a
// connection of its own while its rows are read, given back whenever the
// reading lets go (see RowReading).
namespace service {

// What the service stamps new words and uploaded animations with (see
// StatementRunner.cpp): its clock, read as local time, and the most bytes
// the rows stamped in one second take in the answer that reads them.
struct Stamping {
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    qint64 wordBytesInASecond = webservice::served::kMostNewWordBytesInASecond;
    qint64 animationBytesInASecond = webservice::served::kMostAnimationBytesInASecond;
};

// A change that makes no row when it would pass what it is bound by, told
// apart by what it is bound by; its bounds are bound after its values.
enum class ChangeBound {
    None,
    // A translation: its word's translations joined, at most one box of
    // the new-word window.
    TranslationRoom,
    // An upload: the animation's row it leaves, with the character's own
    // texts, one the program reads whole. Bound: the characters its texts
    // take.
    UploadedRow,
    // A reservation: the same of the row with the name and page it keeps,
    // and an uploaded animation's second within its bound with the date.
    // Bound: the characters the date takes, and the most bytes of a second.
    ReservedRow,
};

// A statement as it will run: the service's own text and the values taken out
// of the program's.
struct PreparedStatement {
    bool ok = false;
    QString error; // when not ok: the text has no known shape or a value is unusable
    const char* sql = nullptr;
    QVariantList binds;
    // What a change is bound by (see ChangeBound), bound after `binds`.
    QVariantList bounds;
    // Asked, with its values and bounds, when a change so bound finds no
    // row: what the row it would change would hold (see boundMet).
    const char* boundSql = nullptr;
    // For a reading: how it goes on after letting go (see ReadingStatement).
    const char* afterSql = nullptr;
    int hidden = 0;
    const char* passesOver = nullptr;
    bool mustChange = false;
    // Asked, with the last value, when a change finds no row: who holds it.
    const char* ownerSql = nullptr;
    // Asked, with every value but the first, when a change finds no row: a
    // row means the same change was stored before.
    const char* storedSql = nullptr;
    ChangeBound bound = ChangeBound::None;
    // A change that stamps its row: the most bytes of its second, bound
    // after its bounds, and after it the clock's time as it runs.
    std::optional<qint64> secondBytes;
    bool reads() const;
};

struct RunResult {
    bool ok = false;
    // Refused for what the request asks (a Client fault): a text of no known
    // shape, a value that is unusable, a bound it would pass, or no row it may
    // change. Not ok and not refused (a Server fault): the database failed,
    // or no stamp is left before the horizon.
    bool refused = false;
    QString error;
    webservice::Recordset rows;
};

class StatementRunner {
public:
    explicit StatementRunner(const platform::Database& database, Stamping stamping = {});
    PreparedStatement prepare(const QString& statement) const;
    // Runs a statement that changes data (or refuses one that has no known
    // shape), and gives the rows it returns.
    RunResult run(const PreparedStatement& statement) const;
    // Starts a statement that reads, on a connection of its own; its rows are
    // then read one at a time, by one thread at a time, not always the same
    // (see RowReading: not ok(), with its error(), when it cannot start).
    // `cancelled` stops the reading once true.
    std::unique_ptr<RowReading> read(const PreparedStatement& statement, std::function<bool()> cancelled) const;
    // Rows read so far by every reading.
    quint64 rowsRead() const { return m_rowsRead.load(); }

    // "2005-03-12 14:5:60" and the like, with carries, as "yyyy-mm-dd hh:mm:ss";
    // an empty text stays empty. Nothing when it is no date and time.
    static std::optional<QString> normaliseDateTime(const QString& text);

private:
    // Runs a change on a connection with its kept statements, `stamp` bound
    // after its values; `failed` says whether the database failed (not the
    // change: it may find no row to change).
    RunResult change(KeptStatements& statements, const PreparedStatement& statement, const QVariantList& stamp,
                     bool* failed) const;

    // Why a change bound by `statement.bound` made no row, for the sender.
    static QString boundMet(const platform::Database& database, const PreparedStatement& statement);

    Stamping m_stamping;
    std::shared_ptr<WriteAheadLog> m_log;
    ThreadDatabase m_database;
    std::shared_ptr<const ReadingConnections> m_readers;
    mutable std::mutex m_writer;
    mutable std::atomic<quint64> m_rowsRead{0};
};

} // namespace service
