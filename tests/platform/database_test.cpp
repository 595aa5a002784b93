/*
 * Exercises Database::open in a temporary directory. A missing file fails unless a Schema is
 * given, in which case the schema's statements build the file. Any failure leaves no file behind
 * and fills the error string. Opened databases run statements with bound values, and quoteTable
 * and isSafeTableName keep outside table names from changing a statement.
 */
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Database;

// Each test gets a fresh temporary directory, which is removed with its files afterwards.
class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

TEST_F(DatabaseTest, MissingFileWithoutSchemaIsAnErrorAndStaysMissing)
{
    QString error;
    EXPECT_EQ(Database::open(path("words.mdb"), nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("words.mdb")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("words.mdb")));
}

TEST_F(DatabaseTest, MissingFileIsCreatedFromItsSchemaWithBoundValues)
{
    const platform::Schema schema{
        {"CREATE TABLE t (name TEXT COLLATE NOCASE, n INTEGER)", "INSERT INTO t VALUES ('first', 1)"}};
    auto db = Database::open(path("s.mdb"), &schema);
    ASSERT_NE(db, nullptr);
    const QString hostile = "x'); DROP TABLE t; --";
    db->run("INSERT INTO t VALUES (?, ?)", {hostile, 2});
    // The uppercased value still matches through COLLATE NOCASE, and the row holds the input
    // unchanged, so its quote and semicolons were bound as data.
    QSqlQuery q = db->run("SELECT name FROM t WHERE name = ? ", {hostile.toUpper()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), hostile);
    // Table t is found as "T", so hasTable ignores case.
    EXPECT_TRUE(db->hasTable("T"));
}

TEST_F(DatabaseTest, BrokenSchemaLeavesNoFileBehind)
{
    const platform::Schema schema{{"CREATE TABLE t (a)", "NOT SQL AT ALL"}};
    QString error;
    EXPECT_EQ(Database::open(path("bad.mdb"), &schema, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // Counting all files also catches a journal left beside bad.mdb.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseIsReported)
{
    QFile file(path("junk.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes of 'x' lack a SQLite header, so the file exists but is no database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_EQ(Database::open(path("junk.mdb"), nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("not a database")) << error.toStdString();
}

TEST_F(DatabaseTest, AQuotedTableNameStaysOneNameWhateverItHolds)
{
    const platform::Schema schema{{"CREATE TABLE t (n INTEGER)"}};
    auto db = Database::open(path("q.mdb"), &schema);
    ASSERT_NE(db, nullptr);
    for (const QString& hostile : {QStringLiteral("x\" (a); DROP TABLE t; --"), QStringLiteral("[t]; DELETE FROM t"),
                                   QStringLiteral("\"\""), QStringLiteral("第一课 'x'")}) {
        SCOPED_TRACE(hostile.toStdString());
        const QString quoted = Database::quoteTable(hostile);
        // Names holding quotes, brackets or whole statements must each act as one identifier.
        ASSERT_TRUE(db->run("CREATE TABLE " + quoted + " (n INTEGER)").isActive());
        ASSERT_TRUE(db->run("INSERT INTO " + quoted + " VALUES (7)").isActive());
        EXPECT_TRUE(db->hasTable(hostile));
        QSqlQuery q = db->run("SELECT n FROM " + quoted);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
    }
    // Table t surviving shows that no statement inside a name ran.
    EXPECT_TRUE(db->hasTable("t"));
}

TEST(TableNameTest, LettersDigitsBlanksAndUnderscoreOnly)
{
    for (const char* good : {"List1", "my_list_2", "A", "List 1", "läxa", "第一课", "2024"})
        EXPECT_TRUE(Database::isSafeTableName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "x;DROP", "a\"b", "List1--", "[a]", " a", "a ", "_a", "a\nb"})
        EXPECT_FALSE(Database::isSafeTableName(QString::fromUtf8(bad))) << bad;
    // A 65-character name is too long. Blanks at either end and a leading underscore also fail,
    // although blanks and underscores inside a name pass.
    EXPECT_FALSE(Database::isSafeTableName(QString(65, 'a')));
}
