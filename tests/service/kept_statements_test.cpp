// Statements kept prepared on a connection to the central database between
// requests: each use runs as a statement prepared then would, on the schema
// as an admin left it; nothing of a use (its snapshot, its transaction, its
// values) is held after it; and what is kept stays within its bytes.
#include "CentralDatabase.h"
#include "KeptStatements.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <memory>

using service::KeptStatements;

namespace {

constexpr const char* kUpload = "UPDATE chinese SET strokes = ? WHERE nummer = ?";
constexpr const char* kCharacters = "SELECT nummer FROM chinese ORDER BY nummer";
constexpr const char* kMissingWord = "INSERT INTO missingwords (word) VALUES (?) RETURNING id";
constexpr const char* kWordCount = "SELECT count(*) FROM missingwords";

sqlite3_stmt* statementOf(const KeptStatements::Use& use)
{
    const QVariant handle = use.query().result()->handle();
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

class KeptStatementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("central.db"));
        QString error;
        m_db = service::CentralDatabase::open(m_path, &error);
        ASSERT_NE(m_db, nullptr) << error.toStdString();
        for (int nummer = 1; nummer <= 3; ++nummer)
            ASSERT_TRUE(
                m_db->run(QStringLiteral("INSERT INTO chinese (chineseid, nummer) VALUES (?, ?)"), {nummer, nummer})
                    .isActive());
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_admin, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(m_admin, 5000);
    }
    void TearDown() override { sqlite3_close(m_admin); }

    sqlite3* connectionOf() const
    {
        const QVariant handle = m_db->handle().driver()->handle();
        return *static_cast<sqlite3* const*>(handle.constData());
    }
    // The statements prepared on the service's connection now, each by the
    // start of its text (Qt names each "?" in the rest).
    QSet<QString> prepared() const
    {
        QSet<QString> texts;
        for (sqlite3_stmt* s = sqlite3_next_stmt(connectionOf(), nullptr); s; s = sqlite3_next_stmt(connectionOf(), s))
            texts.insert(QString::fromUtf8(sqlite3_sql(s)).left(20));
        return texts;
    }
    // What another program (an admin's sqlite3) reads or changes.
    QString admin(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_admin, sql, -1, &s, nullptr) != SQLITE_OK)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_admin));
        QStringList row;
        const int stepped = sqlite3_step(s);
        if (stepped == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
        } else if (stepped != SQLITE_DONE) {
            row << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_admin));
        }
        sqlite3_finalize(s);
        return row.join(QLatin1Char('|'));
    }
    QString strokesOf(int nummer) const
    {
        QSqlQuery q = m_db->run(QStringLiteral("SELECT strokes FROM chinese WHERE nummer = ?"), {nummer});
        return q.next() ? q.value(0).toString() : QString();
    }
    // A use of the upload that changed its one row, as the service reads it.
    static bool uploaded(KeptStatements& kept, const QString& strokes, int nummer)
    {
        const KeptStatements::Use use = kept.run(kUpload, {strokes, nummer});
        return use.query().isActive() && use.query().numRowsAffected() == 1;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<platform::Database> m_db;
    sqlite3* m_admin = nullptr;
};

TEST_F(KeptStatementsTest, AStatementIsPreparedOnceAndRunsWithEachUsesValues)
{
    KeptStatements kept(*m_db);
    sqlite3_stmt* first = nullptr;
    for (int nummer = 1; nummer <= 3; ++nummer) {
        const KeptStatements::Use use = kept.run(kUpload, {QStringLiteral("#1PR:%1,2;").arg(nummer), nummer});
        ASSERT_TRUE(use.query().isActive()) << use.query().lastError().text().toStdString();
        EXPECT_EQ(use.query().numRowsAffected(), 1);
        if (!first)
            first = statementOf(use);
        EXPECT_EQ(statementOf(use), first) << "use " << nummer << " prepared its statement again";
    }
    for (int nummer = 1; nummer <= 3; ++nummer)
        EXPECT_EQ(strokesOf(nummer), QStringLiteral("#1PR:%1,2;").arg(nummer));
    EXPECT_EQ(kept.count(), 1u);
    EXPECT_GT(kept.bytes(), 0);
}

// A reading left after its first row, and an insert whose returned row was
// never read: once the use ends, neither holds a snapshot or a transaction,
// so another program writes and empties the write-ahead log, and the insert
// is there for it to read.
TEST_F(KeptStatementsTest, NothingOfAUseIsHeldAfterIt)
{
    KeptStatements kept(*m_db);
    const QString page = QStringLiteral("#1PR:") + QStringLiteral("19,40;").repeated(10000);
    ASSERT_TRUE(uploaded(kept, page, 1)); // something in the log to empty
    {
        const KeptStatements::Use use = kept.run(kCharacters, {});
        ASSERT_TRUE(use.query().next());
        EXPECT_EQ(use.query().value(0).toInt(), 1);
    }
    {
        const KeptStatements::Use use = kept.run(kMissingWord, {QStringLiteral("unread")});
        ASSERT_TRUE(use.query().isActive()) << use.query().lastError().text().toStdString();
    }
    for (sqlite3_stmt* s = sqlite3_next_stmt(connectionOf(), nullptr); s; s = sqlite3_next_stmt(connectionOf(), s))
        EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);
    EXPECT_EQ(admin("SELECT word FROM missingwords"), QStringLiteral("unread"));
    EXPECT_EQ(admin("INSERT INTO missingwords (word) VALUES ('by the admin')"), QString());
    EXPECT_EQ(admin("PRAGMA wal_checkpoint(TRUNCATE)"), QStringLiteral("0|0|0"));
    EXPECT_EQ(QFileInfo(m_path + QStringLiteral("-wal")).size(), 0);

    // Nor does it keep a request's text: SQLite's binding and Qt's value of
    // it are let go.
    ASSERT_TRUE(uploaded(kept, page, 2));
    for (sqlite3_stmt* s = sqlite3_next_stmt(connectionOf(), nullptr); s; s = sqlite3_next_stmt(connectionOf(), s)) {
        char* expanded = sqlite3_expanded_sql(s);
        EXPECT_FALSE(QByteArray(expanded).contains("19,40;")) << sqlite3_sql(s);
        sqlite3_free(expanded);
    }
    EXPECT_EQ(prepared().size(), 3);
}

// An admin's sqlite3 changes the schema while a statement is kept: each use
// after it runs as the schema then is, on the statement kept.
TEST_F(KeptStatementsTest, AKeptStatementRunsAsTheSchemaNowIs)
{
    KeptStatements kept(*m_db);
    ASSERT_TRUE(uploaded(kept, QStringLiteral("before"), 1));
    const struct {
        const char* admin;
        const char* audited; // the admin's record of the upload after it
    } changes[] = {
        {"CREATE INDEX chinese_strokes ON chinese (strokes)", "error: no such table: audit"},
        {"CREATE TABLE audit (nummer INTEGER, strokes TEXT)", "0"},
        {"CREATE TRIGGER audited AFTER UPDATE OF strokes ON chinese BEGIN "
         "INSERT INTO audit VALUES (NEW.nummer, NEW.strokes); END",
         "1"},
        {"ALTER TABLE chinese ADD COLUMN checked TEXT", "1"},
        {"DROP TRIGGER audited", "0"},
        {"DROP INDEX chinese_strokes", "0"},
    };
    sqlite3_stmt* statement = nullptr;
    int step = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.admin);
        ASSERT_EQ(admin(change.admin), QString());
        const QString strokes = QStringLiteral("after %1").arg(++step);
        {
            const KeptStatements::Use use = kept.run(kUpload, {strokes, 2});
            ASSERT_TRUE(use.query().isActive()) << use.query().lastError().text().toStdString();
            EXPECT_EQ(use.query().numRowsAffected(), 1);
            if (!statement)
                statement = statementOf(use);
            EXPECT_EQ(statementOf(use), statement);
            EXPECT_GE(sqlite3_stmt_status(statementOf(use), SQLITE_STMTSTATUS_REPREPARE, 0), step);
        }
        EXPECT_EQ(strokesOf(2), strokes);
        const QByteArray audited = "SELECT count(*) FROM audit WHERE strokes = '" + strokes.toLatin1() + "'";
        EXPECT_EQ(admin(audited.constData()), QString::fromLatin1(change.audited));
    }
    EXPECT_EQ(kept.count(), 1u);
}

// The statements kept take at most their bound: the one used longest ago
// goes first, and one that passes the bound alone runs but is not kept.
TEST_F(KeptStatementsTest, WhatIsKeptStaysWithinItsBytes)
{
    qint64 upload = 0;
    qint64 characters = 0;
    qint64 words = 0;
    {
        KeptStatements measuring(*m_db);
        ASSERT_TRUE(uploaded(measuring, QStringLiteral("x"), 1));
        upload = measuring.bytes();
        {
            const KeptStatements::Use use = measuring.run(kCharacters, {});
        }
        characters = measuring.bytes() - upload;
        {
            const KeptStatements::Use use = measuring.run(kWordCount, {});
        }
        words = measuring.bytes() - upload - characters;
    }
    ASSERT_TRUE(upload > 0 && characters > 0 && words > 0);

    {
        KeptStatements kept(*m_db, upload + std::max(characters, words));
        ASSERT_TRUE(uploaded(kept, QStringLiteral("a"), 1));
        {
            const KeptStatements::Use use = kept.run(kCharacters, {});
        }
        ASSERT_TRUE(uploaded(kept, QStringLiteral("b"), 1)); // now the one used last
        {
            const KeptStatements::Use use = kept.run(kWordCount, {});
        }
        EXPECT_EQ(prepared(),
                  (QSet<QString>{QString::fromLatin1(kUpload).left(20), QString::fromLatin1(kWordCount).left(20)}));
        EXPECT_EQ(kept.count(), 2u);
        EXPECT_LE(kept.bytes(), upload + std::max(characters, words));
    }

    KeptStatements small(*m_db, upload - 1);
    ASSERT_TRUE(uploaded(small, QStringLiteral("c"), 3));
    EXPECT_EQ(strokesOf(3), QStringLiteral("c"));
    EXPECT_EQ(small.count(), 0u);
    EXPECT_EQ(small.bytes(), 0);
    EXPECT_TRUE(prepared().isEmpty());
}

TEST_F(KeptStatementsTest, AStatementThatCannotBePreparedSaysWhyAndIsNotKept)
{
    KeptStatements kept(*m_db);
    {
        const KeptStatements::Use use = kept.run("UPDATE nosuchtable SET a = ?", {1});
        EXPECT_FALSE(use.query().isActive());
        EXPECT_TRUE(use.query().lastError().text().contains(QStringLiteral("no such table")))
            << use.query().lastError().text().toStdString();
    }
    EXPECT_EQ(kept.count(), 0u);
    EXPECT_TRUE(uploaded(kept, QStringLiteral("still runs"), 1));
}

} // namespace
