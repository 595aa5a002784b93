// The list store over a scratch list database: which names are taken, and
// the rules for creating and removing lists and rows.
#include "chat/classroom/ListStore.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using chat::classroom::ListStore;

namespace {

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // open returns null on failure and fills the error text, which the assertion prints so a
        // failed setup says why.
        m_store = ListStore::open(m_dir.filePath("vivovarivedovi.mdb"), &error);
        ASSERT_TRUE(m_store) << error.toStdString();
    }
    // m_dir is declared before m_store, so the store is destroyed first and its file is closed
    // before the temporary directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<ListStore> m_store;
};

// The rules for list names: 64 characters pass and 65 do not; blanks may sit inside a name but not
// at either end; a leading underscore, quotes, brackets, dots, semicolons and tabs are refused; a
// name starting with "sqlite_" in any letter case is refused, while "sqlitefoo" passes.
TEST(ListNames, LettersOfAnyScriptDigitsAndBlanksAreAccepted)
{
    struct Case {
        QString name;
        bool accepted;
    } cases[] = {
        {"Verbs", true},
        {"a", true},
        {"HSK_1", true},
        {"HSK 1", true},
        {"1List", true},
        {"第一课", true},
        {"Liste\u00E4", true},
        {"\u0939\u093F\u0928\u094D\u0926\u0940", true}, // letters with combining signs
        {"\U00020000 x", true},                         // beyond the first plane
        {QString(64, 'a'), true},
        {QString(65, 'a'), false},
        {"", false},
        {" x", false},
        {"x ", false},
        {"_x", false},
        {"x;DROP TABLE List1", false},
        {"x\"y", false},
        {"x'y", false},
        {"[x]", false},
        {"a.b", false},
        {"a\tb", false},
        {"sqlite_master", false},
        {"SQLITE_x", false},
        {"sqlitefoo", true},
    };
    // Each name is printed on failure, so the failing case can be read off directly.
    for (const Case& c : cases)
        EXPECT_EQ(ListStore::isAcceptedName(c.name), c.accepted) << c.name.toStdString();
}

TEST_F(ListsTest, UnicodeNamesWorkAsListsFromCreateToRemove)
{
    // Each name goes through the whole life of a list: created, given a row through a second
    // connection, read back, viewed and emptied again.
    for (const QString& name : {QStringLiteral("HSK 1"), QStringLiteral("第一课"), QStringLiteral("Läxa 2")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(m_store->createList(name));
        EXPECT_TRUE(m_store->hasList(name));
        auto db = platform::Database::open(m_store->path(), nullptr);
        // quoteTable is needed because these names hold blanks and letters outside ASCII that a
        // bare table name in SQL would not take.
        ASSERT_TRUE(db->run("INSERT INTO " + platform::Database::quoteTable(name)
                            + " (Chinese, Pinyin, Translations) VALUES ('20320:', 'ni3', 'you')")
                        .isActive());
        const auto rows = m_store->rows(name);
        ASSERT_TRUE(rows && rows->size() == 1);
        EXPECT_EQ(rows->front().translations, "you");
        ASSERT_TRUE(m_store->table(name));
        // removeRow takes the id that rows() reported, not a position in the list.
        EXPECT_TRUE(m_store->removeRow(name, rows->front().id));
        EXPECT_TRUE(m_store->rows(name)->empty());
    }
    // tables() puts the model list first and the others after it in the order they were created,
    // so the removal below leaves the remaining order unchanged.
    EXPECT_EQ(m_store->tables(), QStringList({"List1", "HSK 1", "第一课", "Läxa 2"}));
    EXPECT_TRUE(m_store->removeList("第一课"));
    EXPECT_EQ(m_store->tables(), QStringList({"List1", "HSK 1", "Läxa 2"}));
}

TEST_F(ListsTest, ANewFileHoldsTheModelListAndCreatedListsFollowInOrder)
{
    // A fresh file holds only the model list, List1.
    EXPECT_EQ(m_store->tables(), QStringList({"List1"}));
    ASSERT_TRUE(m_store->createList("Verbs"));
    ASSERT_TRUE(m_store->createList("Animals"));
    EXPECT_EQ(m_store->tables(), QStringList({"List1", "Verbs", "Animals"}));
    const auto view = m_store->table("Verbs");
    ASSERT_TRUE(view);
    // A created list gets the same four columns, ID first, which the viewer shows as they are.
    EXPECT_EQ(view->columns, QStringList({"ID", "Chinese", "Pinyin", "Translations"}));
    EXPECT_TRUE(view->rows.empty());
}

TEST_F(ListsTest, RefusedNamesGiveTheViewersTextAndChangeNothing)
{
    // "list1" is refused as well as "List1", so a name that differs from an existing list only in
    // letter case counts as taken; every refusal gives the same text.
    for (const QString& name :
         {QString(), QStringLiteral("List1"), QStringLiteral("list1"), QStringLiteral("x; DROP TABLE List1"),
          QStringLiteral("x\" (a); DROP TABLE List1; --"), QStringLiteral("[List1]"), QStringLiteral("sqlite_x")}) {
        QString error;
        EXPECT_FALSE(m_store->createList(name, &error)) << name.toStdString();
        EXPECT_EQ(error, ListStore::refusedNameText());
    }
    // After all the refusals the file still holds only the model list.
    EXPECT_EQ(m_store->tables(), QStringList({"List1"}));
    // The refusal says what a name may be made of.
    EXPECT_TRUE(ListStore::refusedNameText().contains("letters, digits, blanks"));
}

TEST_F(ListsTest, TheModelListIsNeverRemovedAndOnlyExistingListsAre)
{
    QString error;
    // With no list but the model, removing does nothing at all.
    EXPECT_TRUE(m_store->removeList("List1", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(m_store->tables(), QStringList({"List1"}));

    ASSERT_TRUE(m_store->createList("Verbs"));
    // Once another list exists, the model list cannot be removed, and the error is modelListText.
    EXPECT_FALSE(m_store->removeList("List1", &error));
    EXPECT_EQ(error, ListStore::modelListText());
    // An unknown name and a malformed name are both refused without touching the other tables.
    EXPECT_FALSE(m_store->removeList("Nouns", &error));
    EXPECT_FALSE(m_store->removeList("Verbs; DROP TABLE List1", &error));
    EXPECT_EQ(m_store->tables(), QStringList({"List1", "Verbs"}));

    EXPECT_TRUE(m_store->removeList("Verbs", &error));
    EXPECT_EQ(m_store->tables(), QStringList({"List1"}));
}

TEST_F(ListsTest, RowsAreRemovedByIdAndReadInOrder)
{
    ASSERT_TRUE(m_store->createList("Verbs"));
    // The three placeholders are bound in order from the list passed to run.
    const QString insert = "INSERT INTO \"Verbs\" (Chinese, Pinyin, Translations) VALUES (?, ?, ?)";
    // Rows go in through a second connection, as the dictionary's study list
    // writes them.
    {
        auto writer = platform::Database::open(m_store->path(), nullptr);
        ASSERT_TRUE(writer);
        for (const char* word : {"one", "two", "three"})
            ASSERT_TRUE(writer->run(insert, {"20320:", " ni3 ", word}).isActive());
    }
    auto rows = m_store->rows("Verbs");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    // The middle row, "two", is removed by its id, and the two rows left keep their order.
    EXPECT_TRUE(m_store->removeRow("Verbs", (*rows)[1].id));
    // removeRow on a list that does not exist returns false.
    EXPECT_FALSE(m_store->removeRow("Nouns", 1));
    rows = m_store->rows("Verbs");
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].translations, "one");
    EXPECT_EQ((*rows)[1].translations, "three");
    EXPECT_EQ((*rows)[0].pinyin, " ni3 "); // a test reads the row as stored

    // The viewer shows the fields after the first trimmed.
    const auto view = m_store->table("Verbs");
    // Column 2 of the view is Pinyin (after ID and Chinese), so the stored " ni3 " is shown as
    // "ni3".
    EXPECT_EQ(view->rows[0][2], "ni3");
}

TEST_F(ListsTest, NewListsNumberTheirRowsOnAndNeverReuseAnId)
{
    ASSERT_TRUE(m_store->createList("Verbs"));
    auto writer = platform::Database::open(m_store->path(), nullptr);
    ASSERT_TRUE(writer);
    {
        // The list's CREATE statement is read back from sqlite_master to check its schema.
        QSqlQuery sql = writer->run("SELECT sql FROM sqlite_master WHERE name = 'Verbs'");
        ASSERT_TRUE(sql.next());
        EXPECT_TRUE(sql.value(0).toString().contains("ID INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT"))
            << sql.value(0).toString().toStdString();
    }

    const QString insert = "INSERT INTO \"Verbs\" (Chinese, Pinyin, Translations) VALUES ('1:', 'a', 'b')";
    ASSERT_TRUE(writer->run(insert).isActive());
    ASSERT_TRUE(m_store->removeRow("Verbs", m_store->rows("Verbs")->at(0).id));
    ASSERT_TRUE(writer->run(insert).isActive());
    // Because of AUTOINCREMENT, the first row gets id 1; after it is removed, the next insert gets
    // 2 rather than reusing 1.
    EXPECT_EQ(m_store->rows("Verbs")->at(0).id, 2);
}

TEST_F(ListsTest, TablesWithoutAPlainNameAreNeitherListedNorTouched)
{
    // Tables another program left in the file, under names no list may have.
    auto writer = platform::Database::open(m_store->path(), nullptr);
    ASSERT_TRUE(writer);
    // The outer double quotes let SQLite accept these names, which ListStore itself would refuse.
    for (const char* name : {"\"x[1]\"", "\"x;DROP TABLE List1\"", "\" lead\""})
        ASSERT_TRUE(writer->run(QString("CREATE TABLE %1 (ID INTEGER)").arg(name)).isActive()) << name;
    ASSERT_TRUE(m_store->createList("Verbs")); // AUTOINCREMENT adds sqlite_sequence
    EXPECT_EQ(m_store->tables(), QStringList({"List1", "Verbs"}));

    // None of the odd tables, nor sqlite_sequence, can be removed, viewed or have a row removed
    // through the store.
    for (const char* name : {"x[1]", "x;DROP TABLE List1", " lead", "sqlite_sequence"}) {
        QString error;
        EXPECT_FALSE(m_store->removeList(name, &error)) << name;
        EXPECT_FALSE(m_store->table(name)) << name;
        EXPECT_FALSE(m_store->removeRow(name, 1)) << name;
    }
    QSqlQuery left = writer->run("SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    ASSERT_TRUE(left.next());
    // Six tables remain: List1, Verbs, the three odd ones and sqlite_sequence.
    EXPECT_EQ(left.value(0).toInt(), 6);
}

} // namespace
