// "Save to study list" on a small character database: the Chinese value in
// either character set, the row it adds to "List1", and the found list it
// empties so a second save stores nothing.
#include "dictionary/SearchFixture.h"
#include "dictionary/StudyList.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace dictionary;

namespace {

using searchfixture::number;

class StudyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isOpen());
        const platform::Schema schema = studyListSchema();
        m_lists = platform::Database::open(m_files.dir.filePath(studyListFile()), &schema);
        ASSERT_TRUE(m_lists);
        // 国 names 國 as its traditional form; 丰 names a form the database lacks.
        m_characters->run("UPDATE chinese SET traditionellform = ? WHERE nummer = ?", {"&H570B", numberOf(u'国')});
        m_characters->run("UPDATE chinese SET forenklaform = ?, traditionellform = ? WHERE nummer = ?",
                          {"&H9999", "&H9999", numberOf(u'丰')});
    }

    struct Row {
        QString chinese, pinyin, translations;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows(const QString& table = "List1") const
    {
        std::vector<Row> found;
        QSqlQuery q = m_lists->run("SELECT * FROM \"" + table + "\" ORDER BY ID");
        while (q.next())
            found.push_back({q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return found;
    }

    searchfixture::Files m_files;
    std::unique_ptr<platform::Database>& m_characters = m_files.characters;
    std::unique_ptr<platform::Database> m_lists;
};

} // namespace

TEST_F(StudyListTest, ChineseValueInTheChosenCharacterSet)
{
    struct Case {
        QStringList found;
        bool simplified;
        QString expected;
    };
    const std::vector<Case> cases = {
        {{number(u'你'), number(u'阿')}, true, "20320:-27073:"},
        {{number(u'你'), number(u'阿')}, false, "20320:-27073:"},
        // 國 is stored as 国 in simplified mode, 国 as 國 in traditional mode.
        {{number(u'國')}, true, number(u'国') + ":"},
        {{number(u'國')}, false, number(u'國') + ":"},
        {{number(u'国')}, false, number(u'國') + ":"},
        {{number(u'国')}, true, number(u'国') + ":"},
        // No row, no row for the named form, an empty or unreadable entry: no item.
        {{number(u'一'), number(u'丰'), "", "x1", number(u'水')}, true, number(u'水') + ":"},
        {{number(u'丰')}, false, ""},
        {{}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found.join(' ').toStdString() + (c.simplified ? " simplified" : " traditional"));
        EXPECT_EQ(StudyList::chineseValue(c.found, c.simplified, m_characters.get()), c.expected);
    }
}

TEST_F(StudyListTest, SaveAddsOneRowAndEmptiesTheFoundList)
{
    QStringList found{number(u'你'), number(u'阿')};
    const StudyListSave first =
        StudyList::saveFound(found, true, "nǐ ā", "you there ,", m_lists.get(), m_characters.get());
    EXPECT_TRUE(first.stored);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_TRUE(found.isEmpty());

    // The second click finds nothing to store.
    const StudyListSave second =
        StudyList::saveFound(found, true, "nǐ ā", "you there ,", m_lists.get(), m_characters.get());
    EXPECT_FALSE(second.stored);
    EXPECT_TRUE(second.error.isEmpty());
    EXPECT_EQ(rows(), (std::vector<Row>{{"20320:-27073:", "nǐ ā", "you there ,"}}));

    // Values are stored whole, past the old column width, and as text, quotes and all.
    found = {number(u'水')};
    const QString translations = QString("water's ").repeated(40);
    EXPECT_TRUE(StudyList::saveFound(found, false, "shuǐ", translations, m_lists.get(), m_characters.get()).stored);
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1], (Row{number(u'水') + ":", "shuǐ", translations}));

    // A list named in any script, with blanks, takes rows the same way.
    const QString lesson = QStringLiteral("第一课 HSK 1");
    ASSERT_TRUE(m_lists->run(listTableStatement(lesson)).isActive());
    found = {number(u'水')};
    EXPECT_TRUE(StudyList::saveFound(found, true, "shuǐ", "water ,", m_lists.get(), m_characters.get(), lesson).stored);
    EXPECT_EQ(rows(lesson), (std::vector<Row>{{number(u'水') + ":", "shuǐ", "water ,"}}));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(StudyListTest, NothingIsStoredWithoutAListToStoreInOrAnythingToStore)
{
    struct Case {
        const char* why;
        QStringList found;
        const platform::Database* lists;
        QString table;
        bool error;
    };
    const std::vector<Case> cases = {
        {"before any search", {}, m_lists.get(), "List1", false},
        {"no character left", {number(u'一')}, m_lists.get(), "List1", false},
        {"no list file", {number(u'水')}, nullptr, "List1", true},
        {"no such list", {number(u'水')}, m_lists.get(), "List2", true},
        {"a name with quotes and a semicolon", {number(u'水')}, m_lists.get(), "List1\"; DROP TABLE \"List1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QStringList found = c.found;
        const StudyListSave save = StudyList::saveFound(found, true, "p", "t", c.lists, m_characters.get(), c.table);
        EXPECT_FALSE(save.stored);
        EXPECT_EQ(!save.error.isEmpty(), c.error);
        EXPECT_TRUE(found.isEmpty());
    }
    EXPECT_TRUE(m_lists->hasTable("List1"));
    EXPECT_TRUE(rows().empty());
}
