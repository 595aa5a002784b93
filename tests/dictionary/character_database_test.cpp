// Look-ups and writes of the character database, against a small one made from the real schema.
#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DatabaseHelpers.h"
#include "dictionary/Schemas.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace dictionary;
using namespace dictionarytest;

// Each test gets a fresh character database file in a temporary directory, built from the shipped
// schema. It holds eleven characters; only ChineseID 2, and 7 and 11 for pinyin, have readings.
class CharacterLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file lives in m_dir, so it is removed with the fixture and no test sees another's
        // writes.
        m_db = create(m_dir, "Zozazad.era", characterDatabaseSchema());
        ASSERT_TRUE(m_db);
        // ChineseID, character, simplified, traditional, radical and strokes, total strokes
        const struct {
            int id;
            char16_t ch;
            const char* simp;
            const char* trad;
            const char* rs;
            int summa;
        } rows[] = {
            {1, 0x4EBB, nullptr, nullptr, "9.0", 2}, // the side form ahead of the radical itself
            {2, 0x4EBA, nullptr, nullptr, "9.0", 2},
            {3, 0x4F60, nullptr, nullptr, "9.5", 7},
            {4, 0x50B3, "&H4f20", nullptr, "9.12", 13},
            {5, 0x4F20, nullptr, "&H50b3", "9.4", 6},
            {6, 0x5029, nullptr, nullptr, "9.8", 10},
            {7, 0x9EBD, nullptr, nullptr, "90.1", 5}, // stands in for radical 90 rows
            {8, 0x5B5A, nullptr, nullptr, "19.2", 5},
            {9, 0x4E2A, nullptr, nullptr, "9.1", 3},
            {10, 0x4FEE, nullptr, nullptr, "9.10", 10},
            {11, 0x963F, nullptr, nullptr, "170.5", 7},
        };
        // Each row is bound as signed number, ChineseID, lowercase code, simplified, traditional,
        // radical.strokes and total strokes. A null pointer becomes SQL NULL, and the last column
        // is NULL in every row.
        for (const auto& r : rows)
            exec(*m_db, "INSERT INTO chinese VALUES (?, ?, ?, ?, ?, ?, ?, NULL)",
                 {numberOf(r.ch), r.id, codeOf(r.ch), r.simp ? QVariant(r.simp) : QVariant(),
                  r.trad ? QVariant(r.trad) : QVariant(), r.rs, r.summa});
        // Row 11 gets two pinyin readings and row 3 none; this shapes the stroke-count results
        // below.
        exec(*m_db, "INSERT INTO pinyin VALUES (2, 'ren2'), (11, 'a1'), (11, 'e1'), (7, 'mo2')");
        exec(*m_db, "INSERT INTO transl VALUES (2, 'man'), (2, 'people')");
        // The table name is bracketed because ON is an SQL keyword.
        exec(*m_db, "INSERT INTO [on] VALUES (2, 'JIN'), (2, 'NIN')");
        exec(*m_db, "INSERT INTO kun VALUES (2, 'HITO')");
        exec(*m_db, "INSERT INTO korean VALUES (2, 'IN')");
        exec(*m_db, "INSERT INTO cantonese VALUES (2, 'jan4')");
        exec(*m_db, "INSERT INTO tang VALUES (2, 'njin')");
    }
    // Reduces rows to their codes in the order returned, so the comparisons check ordering too.
    static QStringList codes(const std::vector<CharacterRow>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.teckenkod;
        return out;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<platform::Database> m_db;
};

TEST_F(CharacterLookups, ByCodeAndNumber)
{
    CharacterDatabase chars(*m_db);
    // The stored code is lowercase, yet both spellings must find the same row.
    const auto lower = chars.byCode("&H50b3");
    const auto upper = chars.byCode("&H50B3");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->forenklaform, "&H4f20");
    // A NULL traditional form comes back as an empty string, but a NULL animation stays a null
    // QVariant.
    EXPECT_TRUE(lower->traditionellform.isEmpty());
    EXPECT_TRUE(lower->strokeanimation.isNull());
    EXPECT_EQ(lower->summa, 13);
    const auto a = chars.byNumber(-27073);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->teckenkod, "&H963f");
    EXPECT_FALSE(chars.byCode("&H0000"));
    // Look-ups by number use the signed value, −27073, so the unsigned 38463 matches nothing.
    EXPECT_FALSE(chars.byNumber(38463)); // U+963F unsigned is not its number
}

TEST_F(CharacterLookups, RadicalSearches)
{
    // byRadical sorts by the further strokes as numbers. The two 9.0 rows come first, then 9.1,
    // 9.4, 9.5, 9.8, 9.10 and 9.12, so 9.10 follows 9.8 rather than 9.1 as text order would give.
    CharacterDatabase chars(*m_db);
    // Radical 9: 9.0 to 9.12 by their further strokes, never 90.1 or 19.2.
    EXPECT_EQ(codes(chars.byRadical("9")),
              (QStringList{"&H4ebb", "&H4eba", "&H4e2a", "&H4f20", "&H4f60", "&H5029", "&H4fee", "&H50b3"}));
    // The radical is not trimmed, and a "%" does not widen the match; both find nothing.
    EXPECT_TRUE(chars.byRadical(" 9").empty());
    EXPECT_TRUE(chars.byRadical("9%").empty());
    // Exact values: "9.1" is not "9.10".
    EXPECT_EQ(codes(chars.byRadicalStrokes("9.1")), QStringList{"&H4e2a"});
    EXPECT_EQ(codes(chars.byRadicalStrokes("9.10")), QStringList{"&H4fee"});
    // Every stored value has a dot part, so "9" alone matches no row.
    EXPECT_TRUE(chars.byRadicalStrokes("9").empty());
    // The radical's own shape, whichever row came first.
    const auto radical = chars.radicalCharacter(9);
    ASSERT_TRUE(radical);
    EXPECT_EQ(radical->teckenkod, "&H4eba");
    EXPECT_FALSE(chars.radicalCharacter(170));
}

// Results are {code, ChineseID, reading}, one per pinyin reading. For 7 strokes, 4F60 has no
// reading and is absent, and 963F appears twice. For 5 strokes, 5B5A lacks a reading, so only 9EBD
// remains.
TEST_F(CharacterLookups, StrokeCountOneRowPerReading)
{
    CharacterDatabase chars(*m_db);
    EXPECT_EQ(chars.byStrokeCount(7), (std::vector<StrokeCountRow>{{"&H963f", 11, "a1"}, {"&H963f", 11, "e1"}}));
    EXPECT_EQ(chars.byStrokeCount(5), (std::vector<StrokeCountRow>{{"&H9ebd", 7, "mo2"}}));
    // No character has zero strokes.
    EXPECT_TRUE(chars.byStrokeCount(0).empty());
}

TEST_F(CharacterLookups, ReadingsOfEveryTable)
{
    CharacterDatabase chars(*m_db);
    const struct {
        Reading kind;
        QStringList values;
    } cases[] = {
        {Reading::Pinyin, {"ren2"}},   {Reading::Meaning, {"man", "people"}},
        {Reading::On, {"JIN", "NIN"}}, {Reading::Kun, {"HITO"}},
        {Reading::Korean, {"IN"}},     {Reading::Cantonese, {"jan4"}},
        {Reading::Tang, {"njin"}},
    };
    // Each reading table is reached three ways: by ChineseID, by signed number and by an uppercase
    // code. All three must give the same list.
    for (const auto& c : cases) {
        EXPECT_EQ(chars.readings(2, c.kind), c.values);
        EXPECT_EQ(chars.readingsOfNumber(numberOf(0x4EBA), c.kind), c.values);
        EXPECT_EQ(chars.readingsOfCode("&H4EBA", c.kind), c.values);
    }
    // A character without readings gives an empty list, not a failure.
    EXPECT_TRUE(chars.readings(3, Reading::Pinyin).isEmpty());
}

TEST_F(CharacterLookups, StrokeAnimationWrite)
{
    CharacterDatabase chars(*m_db);
    // The list needs both a traditional form and an animation. 4F20 has the traditional form 50b3,
    // so it qualifies once its animation is written.
    EXPECT_TRUE(chars.withTraditionalFormAndAnimation().empty());
    QString error;
    EXPECT_TRUE(chars.setStrokeAnimation(numberOf(0x4F20), "<p>#1PR:1,2;</p>", &error)) << error.toStdString();
    EXPECT_EQ(chars.byNumber(numberOf(0x4F20))->strokeanimation.toString(), "<p>#1PR:1,2;</p>");
    EXPECT_EQ(codes(chars.withTraditionalFormAndAnimation()), QStringList{"&H4f20"});
    // A page with quotes is stored as it is.
    EXPECT_TRUE(chars.setStrokeAnimation(numberOf(0x4EBA), "it's \"x\"", &error));
    EXPECT_EQ(chars.byCode("&H4eba")->strokeanimation.toString(), "it's \"x\"");
    // No row has the number 12345, so the write reports failure and fills the error text.
    EXPECT_FALSE(chars.setStrokeAnimation(12345, "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// The shipped character database gives each character its everyday
// traditional form: none of its own for 了 (not the rare 瞭), 們 for 们.
TEST(ShippedCharacterDatabase, TraditionalFormsAreTheEverydayOnes)
{
    // The shipped file is sought in the build tree; when it has not been built the test is
    // skipped, not failed.
    const QString path = QStringLiteral(VELMORA_BUILD_TREE "/bin/Zozazad.era");
    if (!QFile::exists(path))
        GTEST_SKIP() << "no " << path.toStdString();
    QString error;
    const auto db = platform::Database::open(path, nullptr, &error);
    ASSERT_TRUE(db) << error.toStdString();
    const CharacterDatabase characters(*db);
    const struct {
        char16_t ch;
        char16_t traditional; // 0: none of its own
    } cases[] = {
        {u'了', 0},     {u'出', 0},     {u'千', 0},     {u'表', 0},     {u'面', 0},     {u'同', 0},
        {u'么', u'麼'}, {u'当', u'當'}, {u'们', u'們'}, {u'学', u'學'}, {u'国', u'國'}, {u'后', u'後'},
    };
    for (const auto& c : cases) {
        // Names the character in any failure inside the loop.
        SCOPED_TRACE(QString(QChar(c.ch)).toStdString());
        const auto row = characters.byCode(codeOf(c.ch), &error);
        ASSERT_TRUE(row) << error.toStdString();
        // A zero in the table expects an empty traditional form.
        EXPECT_EQ(row->traditionellform, c.traditional ? codeOf(c.traditional) : QString());
    }
}
