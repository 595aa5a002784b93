#include "exchange/MissingWordsFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MissingWordsFileTest, ReadsRecordsAsWrittenAndSkipsEmptyOnes)
{
    EXPECT_EQ(exchange::MissingWordsFile::parse("\"water\"\r\n\"\"\r\n\"ice cream\",\"tea\"\r\nplain\n"),
              QStringList({"water", "ice cream", "tea", "plain"}));
    QTemporaryDir dir;
    QStringList words{"x"};
    EXPECT_TRUE(exchange::MissingWordsFile::read(dir.path(), &words));
    EXPECT_TRUE(words.isEmpty()); // no file yet: no missing words
    ASSERT_TRUE(exchange::MissingWordsFile::append(dir.path(), "water"));
    ASSERT_TRUE(exchange::MissingWordsFile::append(dir.path(), QString::fromUtf8("café")));
    EXPECT_TRUE(exchange::MissingWordsFile::read(dir.path(), &words));
    EXPECT_EQ(words, QStringList({"water", QString::fromUtf8("café")}));
}
