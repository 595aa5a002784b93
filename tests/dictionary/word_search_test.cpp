// The English and pinyin searches of the dictionary tab against a small
// dictionary: what each search shows, "Search more", the lists and their count
// lines, and the not-found path.
#include "dictionary/SearchFixture.h"
#include "dictionary/WordSearch.h"
#include "input/RadicalCodes.h"
#include "input/ToneMarks.h"

#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace dictionary;

namespace {

using searchfixture::number;

QString simplifiedRadical(int n)
{
    return characterOfCode(input::SimplifiedRadicalCode(n));
}
QString traditionalRadical(int n)
{
    return characterOfCode(input::TraditionalRadicalCode(n));
}

class SearchTest : public searchfixture::SearchFiles {
protected:
    SearchSources sources() const { return {m_words.get(), m_characters.get()}; }

    WordSearch m_english{WordSearch::Kind::English};
    WordSearch m_pinyin{WordSearch::Kind::Pinyin};
};

} // namespace

TEST_F(SearchTest, EnglishWordIsShownInFullThenSearchMoreRunsOut)
{
    SearchOptions o;
    const SearchDisplay shown = m_english.search(" water ", o, sources()); // exact matching trims
    EXPECT_EQ(shown.result, "水");
    EXPECT_EQ(shown.line, "shui3");
    EXPECT_EQ(shown.tonePinyin, input::PinyinTrans("shui3"));
    EXPECT_EQ(shown.translations, "water ,river,  ");
    EXPECT_EQ(shown.voiceText, "水");
    EXPECT_EQ(shown.foundCharacters, QStringList{number(u'水')});
    ASSERT_EQ(shown.cells.size(), 1u);
    EXPECT_EQ(shown.cells[0], (CharacterCell{simplifiedRadical(85), "85.0", "&H6c34"}));
    EXPECT_TRUE(shown.clearCells && shown.hidePicture && shown.speak);
    EXPECT_FALSE(shown.missingWord);
    EXPECT_EQ(m_english.currentWordId(), 1);

    const SearchDisplay more = m_english.more(" water ", o, sources());
    EXPECT_EQ(more.line, noMoreRecordsMessage());
    EXPECT_EQ(more.result, "");
    EXPECT_TRUE(more.clearCells);
    EXPECT_FALSE(more.speak || more.hidePicture);
    // Past the end "Search more" only empties the result area.
    const SearchDisplay after = m_english.more(" water ", o, sources());
    EXPECT_EQ(after.line, "");
    EXPECT_EQ(after.result, "");
}

TEST_F(SearchTest, CharactersInTheirSimplifiedOrTraditionalForms)
{
    struct Case {
        bool simplified;
        bool spaces;
        QString result;
        std::vector<CharacterCell> cells;
    } cases[] = {
        {true, false, "中国", {{simplifiedRadical(2), "2.3", ""}, {simplifiedRadical(31), "31.5", "&H56fd"}}},
        // 國 has an animation page of blanks only: no "Strokes" button.
        {false, false, "中國", {{traditionalRadical(2), "2.3", ""}, {traditionalRadical(31), "31.8", ""}}},
        {true, true, "中 国 ", {{simplifiedRadical(2), "2.3", ""}, {simplifiedRadical(31), "31.5", "&H56fd"}}},
    };
    for (const Case& c : cases) {
        SearchOptions o;
        o.simplified = c.simplified;
        o.withSpaces = c.spaces;
        const SearchDisplay shown = m_english.search("china", o, sources());
        EXPECT_EQ(shown.result, c.result) << c.simplified << c.spaces;
        EXPECT_EQ(shown.voiceText, "中国") << "spoken in simplified forms, without blanks";
        EXPECT_EQ(shown.foundCharacters, (QStringList{number(u'中'), number(u'國')}));
        EXPECT_EQ(shown.cells, c.cells) << c.simplified << c.spaces;
    }
}

TEST_F(SearchTest, CellsFollowTheCharacterRows)
{
    SearchOptions o;
    // A character the character database lacks shows as itself, in an empty cell.
    SearchDisplay shown = m_english.search("odd water", o, sources());
    EXPECT_EQ(shown.result, "乙水");
    EXPECT_EQ(shown.voiceText, "乙水");
    EXPECT_EQ(shown.foundCharacters, (QStringList{"", number(u'水')}));
    ASSERT_EQ(shown.cells.size(), 2u);
    EXPECT_EQ(shown.cells[0], CharacterCell{});
    EXPECT_EQ(shown.cells[1].radicalStrokes, "85.0");

    // Eleven cells at most; the twelfth character is still shown.
    shown = m_english.search("twelve middles", o, sources());
    EXPECT_EQ(shown.result->size(), 12);
    EXPECT_EQ(shown.foundCharacters->size(), 12);
    EXPECT_EQ(shown.cells.size(), 11u);

    // A radical-and-strokes text without a point: the text, no radical, no button.
    shown = m_english.search("mouth", o, sources());
    ASSERT_EQ(shown.cells.size(), 1u);
    EXPECT_EQ(shown.cells[0], (CharacterCell{"", "30", ""}));

    o.radicals = false;
    shown = m_english.search("water", o, sources());
    EXPECT_TRUE(shown.cells.empty());
    EXPECT_TRUE(shown.clearCells);

    // Without the character database the word still shows from its codes.
    shown = m_english.search("water", SearchOptions{}, {m_words.get(), nullptr});
    EXPECT_EQ(shown.result, "水");
    EXPECT_EQ(shown.foundCharacters, QStringList{""});
    EXPECT_EQ(shown.line, "shui3");
}

TEST_F(SearchTest, SearchMoreAndViewAllResults)
{
    SearchOptions o;
    SearchDisplay shown = m_english.search("fruit", o, sources());
    EXPECT_EQ(shown.result, "水果");
    EXPECT_EQ(shown.translations, "fruit ,fresh fruit,  ");
    shown = m_english.more("fruit", o, sources());
    EXPECT_EQ(shown.result, "果");
    EXPECT_EQ(shown.line, "guo3");
    EXPECT_EQ(shown.translations, "fruit,  result,  ");
    EXPECT_TRUE(shown.speak);
    EXPECT_EQ(m_english.more("fruit", o, sources()).line, noMoreRecordsMessage());

    o.viewAll = true;
    shown = m_english.search("fruit", o, sources());
    EXPECT_EQ(shown.result, "水果 ,shui3 guo3 ,fruit ,fresh fruit ,\r\n果 ,guo3 ,fruit ,result ,\r\n");
    EXPECT_EQ(shown.line, "Found: 2 entries.");
    EXPECT_EQ(shown.foundCharacters, (QStringList{number(u'水'), number(u'果'), number(u'果')}));
    EXPECT_TRUE(shown.cells.empty());
    EXPECT_FALSE(shown.speak);
    // The list leaves the cursor at its end.
    shown = m_english.more("fruit", o, sources());
    EXPECT_EQ(shown.result, "");
    EXPECT_EQ(shown.line, "");

    // "Search more" in list mode lists the rest, without a count line.
    o.viewAll = false;
    m_english.search("fruit", o, sources());
    o.viewAll = true;
    o.withSpaces = true;
    shown = m_english.more("fruit", o, sources());
    EXPECT_EQ(shown.result, "果   ,guo3  ,fruit,  result,  \r\n");
    EXPECT_EQ(shown.line, "");
}

TEST_F(SearchTest, WildcardMatchingAndTypedPatternCharacters)
{
    SearchOptions o;
    o.exact = false;
    QStringList shownWords;
    for (SearchDisplay d = m_english.search("WATER", o, sources()); d.line != noMoreRecordsMessage();
         d = m_english.more("WATER", o, sources()))
        shownWords << *d.result;
    shownWords.sort();
    EXPECT_EQ(shownWords, (QStringList{"乙水", "水", "水边", "水边"})); // once per matching meaning

    // A blank typed before the word stays in the pattern.
    EXPECT_EQ(m_english.search(" water", o, sources()).result, "乙水");
    EXPECT_EQ(m_english.cursor().recordCount(), 2u);
    // "%" and apostrophes are searched for as text.
    EXPECT_EQ(m_english.search("100%", o, sources()).result, "水边");
    EXPECT_EQ(m_english.cursor().recordCount(), 1u);
    o.exact = true;
    EXPECT_EQ(m_english.search("water's edge", o, sources()).result, "水边");

    // A list of one- or two-letter matches is not run at all.
    o.exact = false;
    o.viewAll = true;
    SearchDisplay shown = m_english.search("wa", o, sources());
    EXPECT_EQ(shown.result, "");
    EXPECT_EQ(shown.line, "");
    EXPECT_FALSE(shown.missingWord);
    EXPECT_FALSE(m_english.cursor().isOpen());
    EXPECT_EQ(m_english.more("wa", o, sources()).line, "");
    EXPECT_EQ(m_english.search("wat", o, sources()).line, "Found: 4 entries.");
}

TEST_F(SearchTest, WordsThatAreNotFound)
{
    SearchOptions o;
    SearchDisplay shown = m_english.search("xyzzy", o, sources());
    EXPECT_EQ(shown.line, "Sorry, the word: 'xyzzy' could not be found in the database! Try another spelling.");
    EXPECT_EQ(shown.missingWord, "xyzzy");
    EXPECT_EQ(shown.result, "");
    o.viewAll = true;
    EXPECT_EQ(m_english.search("xyzzy", o, sources()).missingWord, "xyzzy");

    // The pinyin row lists nothing with a count of 0 in list mode.
    shown = m_pinyin.search("xyz9", o, sources());
    EXPECT_EQ(shown.line, "Found: 0 entries.");
    EXPECT_FALSE(shown.missingWord);
    o.viewAll = false;
    shown = m_pinyin.search("xyz9", o, sources());
    EXPECT_EQ(shown.line, notFoundMessage("xyz9"));
    EXPECT_EQ(shown.missingWord, "xyz9");

    // No dictionary: nothing is missing from it, it is not there.
    for (WordSearch* search : {&m_english, &m_pinyin}) {
        shown = search->search("water", o, {nullptr, m_characters.get()});
        EXPECT_EQ(shown.line, unavailableMessage("kinesiskBIG5kod.mdb"));
        EXPECT_FALSE(shown.missingWord);
        EXPECT_EQ(search->more("water", o, {nullptr, m_characters.get()}).line, "");
    }
}

TEST_F(SearchTest, PinyinSearch)
{
    SearchOptions o;
    o.withSpaces = true; // the pinyin row writes no blanks
    SearchDisplay shown = m_pinyin.search(" zhong1 GUO2 ", o, sources());
    EXPECT_EQ(shown.result, "中国");
    EXPECT_EQ(shown.voiceText, "中国"); // the whole word, not its last character
    EXPECT_EQ(shown.line, "Zhong1 guo2");
    EXPECT_EQ(shown.translations, "China ,Middle Kingdom,  ");
    EXPECT_EQ(shown.foundCharacters, (QStringList{number(u'中'), number(u'國')}));
    EXPECT_EQ(shown.cells.size(), 2u);
    o.simplified = false;
    shown = m_pinyin.search("zhong1 guo2", o, sources());
    EXPECT_EQ(shown.result, "中國");
    EXPECT_EQ(shown.voiceText, "中國");

    // Wildcard matching keeps the blank typed.
    o.exact = false;
    EXPECT_EQ(m_pinyin.search(" shui3", o, sources()).result, "乙水");

    o.viewAll = true;
    o.simplified = true;
    shown = m_pinyin.search("guo", o, sources());
    EXPECT_EQ(shown.result, "水果 ,shui3 guo3 ,fruit ,fresh fruit,  \r\n中国 ,Zhong1 guo2 ,China ,Middle Kingdom,  \r\n"
                            "果 ,guo3 ,fruit ,result,  \r\n");
    EXPECT_EQ(shown.line, "Found: 3 entries.");
    EXPECT_EQ(shown.foundCharacters, QStringList());

    // Empty text starts nothing; "Search more" in list mode shows nothing.
    EXPECT_FALSE(m_pinyin.search("", o, sources()).result);
    o.viewAll = false;
    m_pinyin.search("guo", o, sources());
    o.viewAll = true;
    shown = m_pinyin.more("guo", o, sources());
    EXPECT_EQ(shown.result, "");
    EXPECT_EQ(shown.line, "");
}

TEST_F(SearchTest, SearchMoreReadsPageAfterPage)
{
    const int total = int(WordSearch::kPageSize) * 2 + 10;
    m_words->handle().transaction();
    for (int i = 0; i < total; ++i) {
        m_words->run("INSERT INTO chinese VALUES (?, ?, ?)", {1000 + i, codeOf(char16_t(0x4E00 + i)), "many"});
        m_words->run("INSERT INTO transl VALUES (?, 'many')", {1000 + i});
    }
    m_words->handle().commit();
    SearchOptions o;
    QString shown = *m_english.search("many", o, sources()).result;
    QSet<QString> seen{shown};
    int count = 1;
    for (SearchDisplay d = m_english.more("many", o, sources()); d.line != noMoreRecordsMessage();
         d = m_english.more("many", o, sources())) {
        seen.insert(*d.result);
        ++count;
        // Part-way through the second page, list the rest.
        if (count == int(WordSearch::kPageSize) + 5) {
            o.viewAll = true;
            d = m_english.more("many", o, sources());
            EXPECT_EQ(d.result->count(QStringLiteral("\r\n")), total - count);
            for (const QString& line : d.result->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                seen.insert(line.section(QLatin1Char(' '), 0, 0));
            break;
        }
    }
    EXPECT_EQ(seen.size(), total); // every word once, none twice
}
