#pragma once

#include "AnswerTurns.h"
#include "ThreadDatabase.h"
#include "platform/Database.h"
#include "webservice/Recordset.h"

#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Runs a statement the program sends, and nothing else: the text must have
// one of the program's shapes; its values are taken out of the text and
// bound to a fixed statement in the database's own dialect. Statements may
// run on many threads at once, each on its thread's own connection to the
// database; those that change data run one at a time.
namespace service {

// A statement as it will run: the service's own text and the values taken out
// of the program's.
struct PreparedStatement {
    bool ok = false;
    QString error; // when not ok: the text has no known shape or a value is unusable
    const char* sql = nullptr;
    QVariantList binds;
    bool mustChange = false;
    // Asked, with the last value, when a change finds no row: who holds it.
    const char* ownerSql = nullptr;
    // Asked, with every value but the first, when a change finds no row: a
    // row means the same change was stored before.
    const char* storedSql = nullptr;
    bool reads() const;
    // The same text for the same statement and values, a different one for any
    // other.
    QString key() const;
};

// What a running statement asks of the one that runs it.
struct RunControl {
    // True once nobody waits for the rows any more: the statement is
    // interrupted and the rows dropped.
    std::function<bool()> cancelled;
    // Asked to give back turns that only kept answers hold, while a large
    // answer waits for one.
    std::function<void()> makeRoom;
};

struct RunResult {
    bool ok = false;
    bool cancelled = false; // stopped because nobody waits for it
    bool refused = false;   // the text has no known shape or a value is unusable
    bool tooLarge = false;  // its rows would make an answer over the limit
    QString error;
    webservice::Recordset rows;
    // Held for a large answer until it is made (see AnswerTurns).
    AnswerTurns::Turn turn;
};

class StatementRunner {
public:
    // Rows beyond this much answer wait for a turn to make a large answer.
    static constexpr qint64 kLargeAnswerBytes = 256 * 1024;

    // Rows are read only while the answer they make stays within
    // `maxAnswerBytes`.
    StatementRunner(const platform::Database& database, qint64 maxAnswerBytes);
    PreparedStatement prepare(const QString& statement) const;
    RunResult run(const PreparedStatement& statement, const RunControl& control = {}) const;
    RunResult run(const QString& statement) const { return run(prepare(statement)); }
    // Grows with every statement that changes data, so an answer made before
    // a change is never taken for one made after it.
    quint64 dataVersion() const { return m_version.load(); }

    // "2005-03-12 14:5:60" and the like, with carries, as "yyyy-mm-dd hh:mm:ss";
    // an empty text stays empty. Nothing when it is no date and time.
    static std::optional<QString> normaliseDateTime(const QString& text);

private:
    ThreadDatabase m_database;
    qint64 m_maxAnswerBytes;
    mutable std::mutex m_writer;
    mutable AnswerTurns m_largeAnswers;
    mutable std::atomic<quint64> m_version{0};
};

} // namespace service
