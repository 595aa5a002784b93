// The dictionary files' tables and columns in the order the program reads them.
#include "dictionary/DatabaseHelpers.h"
#include "dictionary/Schemas.h"

#include <gtest/gtest.h>

using namespace dictionary;
using namespace dictionarytest;

TEST(Schemas, ColumnsInTheirOrder)
{
    // Each file gets one schema, in a temporary folder that is removed when dir goes out of scope.
    QTemporaryDir dir;
    auto words = create(dir, "w.mdb", wordDictionarySchema());
    auto chars = create(dir, "c.era", characterDatabaseSchema());
    auto lists = create(dir, "l.mdb", studyListSchema());
    ASSERT_TRUE(words && chars && lists);
    EXPECT_EQ(columnsOf(*words, "chinese"), (QStringList{"chinaid", "chinese", "pinyin"}));
    EXPECT_EQ(columnsOf(*words, "transl"), (QStringList{"chinaid", "transls"}));
    // RadicalInfoTest inserts into this table by position with eight values, so its statement
    // relies on this order.
    EXPECT_EQ(columnsOf(*chars, "chinese"),
              (QStringList{"nummer", "ChineseID", "teckenkod", "forenklaform", "traditionellform", "kinesisktradikal",
                           "summa", "strokeanimation"}));
    // Each reading table pairs ChineseID with one column named after the table.
    for (const char* t : {"pinyin", "korean", "kun", "cantonese", "tang"})
        EXPECT_EQ(columnsOf(*chars, t), (QStringList{"ChineseID", t}));
    EXPECT_EQ(columnsOf(*chars, "transl"), (QStringList{"ChineseID", "Transls"}));
    // On is an SQL keyword, so the table name is given in brackets.
    EXPECT_EQ(columnsOf(*chars, "[on]"), (QStringList{"ChineseID", "on"}));
    EXPECT_EQ(columnsOf(*lists, "List1"), (QStringList{"ID", "Chinese", "Pinyin", "Translations"}));

    // One more list of the same shape; a name that is not an identifier makes none.
    const QString statement = listTableStatement("Lesson_2");
    exec(*lists, statement);
    EXPECT_EQ(columnsOf(*lists, "Lesson_2"), columnsOf(*lists, "List1"));
    // A name carrying a quote and a second statement yields an empty statement, so nothing is run
    // for it.
    EXPECT_TRUE(listTableStatement("x\"; DROP TABLE List1; --").isEmpty());
}
