// The dictionary tab's toggle buttons: which option each flips, automatic
// speaking going off with all rows, when the character card opens, and what
// the flipped options change in the searches.
#include "dictionary/OptionToggles.h"
#include "dictionary/SearchFixture.h"
#include "dictionary/WordSearch.h"

#include <gtest/gtest.h>

using namespace dictionary;

namespace {

auto fields(const SearchOptions& o)
{
    return std::tuple(o.simplified, o.viewAll, o.exact, o.radicals, o.autoSpeak, o.withSpaces);
}

} // namespace

TEST(OptionToggles, EachButtonFlipsItsOptionAndAllRowsSwitchesSpeakingOff)
{
    const SearchOptions start; // simplified, one row, exact, speaking
    struct Case {
        std::vector<OptionToggle> presses;
        SearchOptions expected;
    };
    const auto with = [&](auto change) {
        SearchOptions o = start;
        change(o);
        return o;
    };
    const std::vector<Case> cases = {
        {{OptionToggle::CharacterSet}, with([](SearchOptions& o) { o.simplified = false; })},
        {{OptionToggle::CharacterSet, OptionToggle::CharacterSet}, start},
        {{OptionToggle::Matching}, with([](SearchOptions& o) { o.exact = false; })},
        {{OptionToggle::AutoSpeak}, with([](SearchOptions& o) { o.autoSpeak = false; })},
        {{OptionToggle::AutoSpeak, OptionToggle::AutoSpeak}, start},
        {{OptionToggle::ResultRows}, with([](SearchOptions& o) {
             o.viewAll = true;
             o.autoSpeak = false;
         })},
        // Back to one row: speaking stays off until switched on again.
        {{OptionToggle::ResultRows, OptionToggle::ResultRows}, with([](SearchOptions& o) { o.autoSpeak = false; })},
        {{OptionToggle::ResultRows, OptionToggle::ResultRows, OptionToggle::AutoSpeak}, start},
        // Switching speaking on in list mode is allowed; the searches only speak in one-row mode.
        {{OptionToggle::ResultRows, OptionToggle::AutoSpeak}, with([](SearchOptions& o) { o.viewAll = true; })},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SearchOptions o = start;
        for (OptionToggle t : cases[i].presses)
            o = toggled(o, t);
        EXPECT_EQ(fields(o), fields(cases[i].expected)) << "case " << i;
    }
}

TEST(OptionToggles, CharacterCardOpensOnlyAfterAnEnglishSearchInOneRowMode)
{
    SearchOptions oneRow;
    SearchOptions allRows;
    allRows.viewAll = true;
    EXPECT_TRUE(opensCharacterCard("water", oneRow));
    EXPECT_FALSE(opensCharacterCard("", oneRow)); // a pinyin search leaves the English box empty
    EXPECT_FALSE(opensCharacterCard("water", allRows));
}

TEST(OptionToggles, FlippedOptionsChangeWhatTheSearchesShowAndSpeak)
{
    const searchfixture::Files files;
    ASSERT_TRUE(files.isOpen());
    const SearchSources sources{files.words.get(), files.characters.get()};
    WordSearch english(WordSearch::Kind::English);
    const SearchOptions start;

    EXPECT_EQ(english.search("china", start, sources).result, "中国");
    EXPECT_EQ(english.search("china", toggled(start, OptionToggle::CharacterSet), sources).result, "中國");

    EXPECT_TRUE(english.search("wat", start, sources).missingWord);
    const SearchDisplay wildcard = english.search("wat", toggled(start, OptionToggle::Matching), sources);
    EXPECT_FALSE(wildcard.missingWord);
    EXPECT_EQ(english.cursor().recordCount(), 4u); // every meaning holding "wat"

    EXPECT_TRUE(english.search("water", start, sources).speak);
    EXPECT_FALSE(english.search("water", toggled(start, OptionToggle::AutoSpeak), sources).speak);

    const SearchOptions allRows = toggled(start, OptionToggle::ResultRows);
    const SearchDisplay list = english.search("fruit", allRows, sources);
    EXPECT_EQ(list.line, "Found: 2 entries.");
    EXPECT_FALSE(list.speak);
    EXPECT_FALSE(english.search("water", toggled(allRows, OptionToggle::ResultRows), sources).speak);
}
