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

// A word with quotes keeps every character through the file, and files
// written before quotes were doubled read as they always did.
TEST(MissingWordsFileTest, QuotesSurviveTheFile)
{
    QTemporaryDir dir;
    const QStringList words{"to say \"hello\"", "\"", "\"\"", "a, \"b\"\r\nc", "plain"};
    for (const QString& w : words)
        ASSERT_TRUE(exchange::MissingWordsFile::append(dir.path(), w));
    QStringList back;
    ASSERT_TRUE(exchange::MissingWordsFile::read(dir.path(), &back));
    EXPECT_EQ(back, words);
    ASSERT_TRUE(exchange::MissingWordsFile::write(dir.path(), back));
    ASSERT_TRUE(exchange::MissingWordsFile::read(dir.path(), &back));
    EXPECT_EQ(back, words);

    // An older file: an empty record, and a word the old writer wrote with
    // its quotes unchanged, which read cut short then and still does.
    EXPECT_EQ(exchange::MissingWordsFile::parse("\"\"\r\n\"water\"\r\n\"to say \"hello\"\"\r\n\"tea\"\r\n"),
              QStringList({"water", "to say ", "tea"}));
}
