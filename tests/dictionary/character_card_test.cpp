// The character card's look-ups on a small character database: one label per
// found character, the ten value lines with their commas, the radical text
// split at its point, and empty lines for what the database lacks.
#include "dictionary/CharacterCard.h"
#include "dictionary/SearchFixture.h"

#include <gtest/gtest.h>

using namespace dictionary;

namespace {

using searchfixture::number;

// Each test gets its own fixture on the shared search files, so the rows added and changed in
// SetUp hold only for that test.
class CharacterCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without open files every later look-up would run on no database, so the test stops here.
        ASSERT_TRUE(m_files.isOpen());
        // 水 (ChineseID 1) gets every reading, two of one kind; 千 loses its stroke count.
        for (const auto& [table, value] : std::vector<std::pair<QString, QString>>{{"korean", "su"},
                                                                                   {"[on]", "sui"},
                                                                                   {"kun", "mizu"},
                                                                                   {"kun", "mi"},
                                                                                   {"cantonese", "seoi2"},
                                                                                   {"tang", "*zhviː"}})
            m_characters->run("INSERT INTO " + table + " VALUES (1, ?)", {value});
        // This is why the "no stroke count" case below ends in a lone comma: the row is found but
        // its count is NULL.
        m_characters->run("UPDATE chinese SET summa = NULL WHERE nummer = ?", {numberOf(u'千')});
    }

    CharacterCard::Lines values(const QString& entry) const { return CharacterCard::values(entry, m_characters.get()); }

    searchfixture::Files m_files;
    // A reference into m_files: it is declared after m_files so that m_files exists before the
    // reference is bound.
    std::unique_ptr<platform::Database>& m_characters = m_files.characters;
};

} // namespace

TEST_F(CharacterCardTest, OneLabelPerFoundCharacterEmptyEntriesSkipped)
{
    const QStringList found{number(u'水'), "", number(u'阿'), "no number", number(u'果')};
    // Each label keeps its index into the found list, so the skipped empty and numberless entries
    // leave gaps at 1 and 3.
    EXPECT_EQ(CharacterCard::labels(found), (std::vector<CardLabel>{{0, "水"}, {2, "阿"}, {4, "果"}})); // 阿 is -27073
    EXPECT_TRUE(CharacterCard::labels({}).empty());
    EXPECT_TRUE(CharacterCard::labels({"", ""}).empty());
}

TEST_F(CharacterCardTest, TenValueLinesFromTheEightLookUps)
{
    using L = CharacterCard::Lines;
    struct Case {
        const char* what;
        QString entry;
        L expected;
    };
    // A look-up that finds nothing gives an empty line, while a found value always carries its
    // comma. An unknown character, an empty entry or text that is no number gives no lines at all,
    // not ten empty ones.
    const std::vector<Case> cases = {
        {"every reading", number(u'水'),
         L{"water,", "shui3,", "85,", "0,", "su,", "sui,", "mizu,mi,", "seoi2,", "*zhviː,", "4,"}},
        {"two meanings and readings, no others", number(u'中'),
         L{"middle,center,", "zhong1,zhong4,", "2,", "3,", "", "", "", "", "", "4,"}},
        {"an empty meaning still has its comma", number(u'丅'),
         L{",below,", "xia4,", "1,", "1,", "", "", "", "", "", "6,"}},
        {"a radical text without a point", number(u'口'), L{"mouth,", "kou3,", "", "", "", "", "", "", "", "3,"}},
        {"no stroke count", number(u'千'), L{"thousand,", "qian1,", "24,", "1,", "", "", "", "", "", ","}},
        {"no row", number(u'一'), L{}},
        {"an empty entry", "", L{}},
        {"no number", "20320 OR 1=1", L{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(values(c.entry), c.expected);
    }
    EXPECT_EQ(CharacterCard::values(number(u'水'), nullptr), L{});
}

TEST_F(CharacterCardTest, RadicalTextSplitsAtItsFirstPoint)
{
    struct Case {
        QString stored, radical, strokes;
    };
    // Only the first point splits: "9.1.2" keeps "1.2" as the further strokes, and ".7" leaves an
    // empty radical that still has its comma.
    const std::vector<Case> cases = {
        {"85.3", "85,", "3,"}, {"140.5", "140,", "5,"}, {"9.0", "9,", "0,"}, {".7", ",", "7,"}, {"9.1.2", "9,", "1.2,"},
    };
    for (const Case& c : cases) {
        // Each case overwrites 水's radical text before reading it, so every case sees only its own
        // stored value.
        m_characters->run("UPDATE chinese SET kinesisktradikal = ? WHERE nummer = ?", {c.stored, numberOf(u'水')});
        const auto lines = values(number(u'水'));
        EXPECT_EQ(lines[CharacterCard::RadicalNumber], c.radical) << c.stored.toStdString();
        EXPECT_EQ(lines[CharacterCard::FurtherStrokes], c.strokes) << c.stored.toStdString();
    }
}
