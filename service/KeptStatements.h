#pragma once

#include "platform/Database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <memory>
#include <vector>

// The statements that change data, kept prepared on one connection to the
// central database from one request to the next. An upload's statement, with
// the programs of the triggers it fires (some 10 KB of SQL), took several
// times longer to prepare than to run.
//
// What SQLite guarantees is kept. A kept statement is reset as its use ends,
// so that it holds no snapshot of the database between requests (see
// WriteAheadLog), and its values are let go, so that it holds no request's
// text either. One prepared before a change of the schema (an admin's index
// or trigger, made with sqlite3 while the service runs) is prepared again by
// SQLite at its next step, as Qt's driver prepares with
// sqlite3_prepare16_v2, so it runs as a statement prepared then would. What
// is kept is bounded by the bytes the statements take (as SQLite counts
// them, and their text as Qt keeps it): the one used longest ago goes first,
// and one larger than the bound on its own is prepared for its use only.
//
// Used by the one thread its connection belongs to.
namespace service {

class KeptStatements {
public:
    // Room for every change the program sends at once, with some to spare:
    // each upload's statement takes some 190 KB, the reservation's 185 KB
    // (the upload's trigger is its too, and it counts the row it leaves),
    // the new word's insert 40 KB, the rest a few KB each, some 620 KB in
    // all. Each worker has a connection of its own, so the service keeps at
    // most 64 times this.
    static constexpr qint64 kMostBytes = qint64{1024} * 1024;

    // Keeps statements prepared on `database`, which outlives this object.
    explicit KeptStatements(const platform::Database& database, qint64 mostBytes = kMostBytes);
    ~KeptStatements();
    KeptStatements(const KeptStatements&) = delete;
    KeptStatements& operator=(const KeptStatements&) = delete;

    // A statement run: its rows are read through query() while this lives;
    // then it is reset, its values let go, and it is kept for the next use.
    class Use {
    public:
        Use(Use&& other) noexcept;
        Use& operator=(Use&&) = delete;
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use();
        // Inactive, with its lastError(), when the statement could not be
        // prepared or run.
        QSqlQuery& query() const { return *m_query; }

    private:
        friend class KeptStatements;
        Use(KeptStatements* owner, const char* sql, std::unique_ptr<QSqlQuery> query, bool prepared);
        KeptStatements* m_owner;
        const char* m_sql;
        std::unique_ptr<QSqlQuery> m_query;
        bool m_prepared;
    };

    // Runs `sql` with `values` bound in order, on the statement kept for it
    // or one prepared now. A statement is known by the address of its text,
    // which must live as long as this object (the service's statements are
    // literals); two uses of the same text at once prepare a second one.
    Use run(const char* sql, const QVariantList& values);

    const platform::Database& database() const { return m_database; }
    // What is kept now: the bytes the statements take, and how many.
    qint64 bytes() const { return m_bytes; }
    std::size_t count() const { return m_kept.size(); }

private:
    struct Kept {
        const char* sql = nullptr;
        std::unique_ptr<QSqlQuery> query;
        qint64 bytes = 0;
    };

    // Takes back a statement whose use has ended, reset, as the one used
    // last, and lets the oldest go while the bound is passed.
    void keep(const char* sql, std::unique_ptr<QSqlQuery> query);

    const platform::Database& m_database;
    const qint64 m_mostBytes;
    // The one used longest ago first.
    std::vector<Kept> m_kept;
    qint64 m_bytes = 0;
};

} // namespace service
