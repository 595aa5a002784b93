#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Database;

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
    QSqlQuery q = db->run("SELECT name FROM t WHERE name = ? ", {hostile.toUpper()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), hostile);
    EXPECT_TRUE(db->hasTable("T"));
}

TEST_F(DatabaseTest, BrokenSchemaLeavesNoFileBehind)
{
    const platform::Schema schema{{"CREATE TABLE t (a)", "NOT SQL AT ALL"}};
    QString error;
    EXPECT_EQ(Database::open(path("bad.mdb"), &schema, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseIsReported)
{
    QFile file(path("junk.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_EQ(Database::open(path("junk.mdb"), nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("not a database")) << error.toStdString();
}

TEST(TableNameTest, OnlyPlainIdentifiers)
{
    for (const char* good : {"List1", "my_list_2", "A"})
        EXPECT_TRUE(Database::isSafeTableName(good)) << good;
    for (const char* bad : {"", "List 1", "x;DROP", "a\"b", "List1--", "läxa"})
        EXPECT_FALSE(Database::isSafeTableName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(Database::isSafeTableName(QString(65, 'a')));
}
