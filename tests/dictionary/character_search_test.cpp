// The right-hand row of the dictionary tab against a small character
// database: by radical and further strokes, by radical, by stroke count.
#include "dictionary/CharacterSearch.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/SearchDisplay.h"
#include "dictionary/SearchFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dictionary;

using SearchTest = searchfixture::SearchFiles;

TEST_F(SearchTest, RadicalSearchesListWithTheTrueCount)
{
    const platform::Database* db = m_characters.get();
    // Surrounding spaces are trimmed here, and both "2.3" rows are listed as "character ,pinyin
    // ,meanings, " lines ending in CRLF. The display flags ask only for the list from its top and
    // a hidden picture.
    SearchDisplay shown = CharacterSearch::byRadicalStrokes(" 2.3 ", db);
    EXPECT_EQ(shown.result, "中 ,zhong1 ,middle, center, \r\n丰 ,feng1 ,abundant, \r\n");
    EXPECT_EQ(shown.line, "Found: 2 entries.");
    EXPECT_TRUE(shown.showListFromTop && shown.hidePicture);
    EXPECT_FALSE(shown.clearCells || shown.foundCharacters || shown.speak);
    // No stored value is a bare "2", so nothing matches.
    EXPECT_EQ(CharacterSearch::byRadicalStrokes("2", db).line, "Found: 0 entries.");

    shown = CharacterSearch::byRadical("2", db); // not radicals 12 or 20
    EXPECT_EQ(shown.result, "丨 ,gun3 ,line, \r\n中 ,zhong1 ,middle, center, \r\n丰 ,feng1 ,abundant, \r\n");
    EXPECT_EQ(shown.line, "Found: 3 entries.");
    // Unlike the search above, this one neither trims the input nor treats "%" or "_" as a
    // pattern.
    for (const char* none : {" 2", "2%", "_"})
        EXPECT_EQ(CharacterSearch::byRadical(none, db).line, "Found: 0 entries.") << none;

    // Empty input leaves result and line empty instead of reporting zero entries.
    shown = CharacterSearch::byRadical("", db);
    EXPECT_EQ(shown.result, "");
    EXPECT_EQ(shown.line, "");
    // Without a database, the line names the missing character file.
    EXPECT_EQ(CharacterSearch::byRadical("2", nullptr).line, unavailableMessage("Zozazad.era"));
}

TEST_F(SearchTest, StrokeCountSearch)
{
    const platform::Database* db = m_characters.get();
    // The leading number of "4 strokes" is used. 中 appears once per reading, and each meaning is
    // followed by " ,".
    SearchDisplay shown = CharacterSearch::byStrokeCount("4 strokes", db);
    EXPECT_EQ(shown.result, "水 ,shui3 ,water ,\r\n中 ,zhong1 ,middle ,center ,\r\n中 ,zhong4 ,middle ,center ,\r\n"
                            "丰 ,feng1 ,abundant ,\r\n");
    EXPECT_EQ(shown.line, "Found: 4 entries.");
    EXPECT_FALSE(shown.translations || shown.tonePinyin); // only the result box was emptied

    // A first meaning that is empty still ends the line.
    EXPECT_EQ(CharacterSearch::byStrokeCount("6", db).result, "丅 ,xia4 ,below ,\r\n");

    shown = CharacterSearch::byStrokeCount("20", db);
    // 60 characters match; only kStrokeLineLimit lines, 49, are listed, and the line reports both
    // counts.
    EXPECT_EQ(shown.result->count(QStringLiteral("\r\n")), CharacterSearch::kStrokeLineLimit);
    EXPECT_EQ(shown.line, "Found: 60 entries; only the first 49 are listed.");

    // Input that is not a plain whole number finds nothing.
    for (const char* none : {"abc", "4.5", "-4"})
        EXPECT_EQ(CharacterSearch::byStrokeCount(none, db).line, "Found: 0 entries.") << none;
    // Empty input leaves the result unset, not merely empty.
    EXPECT_FALSE(CharacterSearch::byStrokeCount("", db).result);
}
