// Value forms, schemas, look-ups and writes of the dictionary files, against
// small databases made from the real schemas in a temporary folder.
#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/Cursor.h"
#include "dictionary/RadicalStrokes.h"
#include "dictionary/Schemas.h"
#include "dictionary/WordDictionary.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dictionary;

namespace {

std::unique_ptr<platform::Database> create(const QTemporaryDir& dir, const QString& name, const platform::Schema& schema)
{
    QString error;
    auto db = platform::Database::open(dir.filePath(name), &schema, &error);
    EXPECT_TRUE(db) << error.toStdString();
    return db;
}

void exec(const platform::Database& db, const QString& sql, const QVariantList& values = {})
{
    QString error;
    QSqlQuery q = db.run(sql, values, &error);
    ASSERT_TRUE(q.isActive()) << sql.toStdString() << ": " << error.toStdString();
}

QStringList columnsOf(const platform::Database& db, const QString& table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM %1").arg(table));
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}

} // namespace

TEST(ValueForms, CodesNumbersAndWords)
{
    EXPECT_EQ(codeOf(0x4E00), "&H4e00");
    EXPECT_EQ(codeOf(0x41), "&H0041");
    struct { const char* code; std::optional<char16_t> unit; } codes[] = {
        {"&H4e00", 0x4E00}, {"&H4E00", 0x4E00}, {"&h963f", 0x963F}, {"&HFFFF", 0xFFFF},
        {"&H4e0", std::nullopt}, {"&H4e000", std::nullopt}, {"4e00&H", std::nullopt}, {"&H4g00", std::nullopt},
    };
    for (const auto& c : codes)
        EXPECT_EQ(unitOfCode(QString::fromLatin1(c.code)), c.unit) << c.code;

    EXPECT_EQ(numberOf(0x963F), -27073);
    EXPECT_EQ(numberOf(0x4E00), 19968);
    EXPECT_EQ(unitOfNumber(-27073), char16_t(0x963F));
    EXPECT_EQ(unitOfNumber(65535), char16_t(0xFFFF));
    EXPECT_EQ(unitOfNumber(65536), std::nullopt);
    EXPECT_EQ(unitOfNumber(-32769), std::nullopt);

    // A character beyond U+FFFF travels as its two code units and comes back whole.
    const QString text = QString::fromUtf8("你\xF0\xB0\xBB\x9E");
    const QString word = wordOf(text);
    EXPECT_EQ(word, "&H4f60&Hd883&Hdede");
    EXPECT_EQ(codesOfWord(word), (QStringList{"&H4f60", "&Hd883", "&Hdede"}));
    EXPECT_EQ(textOfWord(word), text);
    EXPECT_EQ(codesOfWord(u"&H4f60&H59"), (QStringList{"&H4f60", "&H59"}));
    EXPECT_EQ(textOfWord(u"&H4f60&H59"), QString::fromUtf8("你"));
}

TEST(ValueForms, RadicalAndStrokesStayText)
{
    EXPECT_EQ(parseRadicalStrokes(u"9.10"), (RadicalStrokes{9, 10}));
    EXPECT_EQ(parseRadicalStrokes(u"9.1"), (RadicalStrokes{9, 1}));
    EXPECT_EQ(parseRadicalStrokes(u"214.0"), (RadicalStrokes{214, 0}));
    for (const char* bad : {"9", "0.1", "215.0", "9.", ".5", " 9.5", "9.x", "1234.1"})
        EXPECT_EQ(parseRadicalStrokes(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(radicalStrokesText({9, 10}), "9.10");
}

TEST(Schemas, ColumnsInTheirOrder)
{
    QTemporaryDir dir;
    auto words = create(dir, "w.mdb", wordDictionarySchema());
    auto chars = create(dir, "c.era", characterDatabaseSchema());
    auto lists = create(dir, "l.mdb", studyListSchema());
    ASSERT_TRUE(words && chars && lists);
    EXPECT_EQ(columnsOf(*words, "chinese"), (QStringList{"chinaid", "chinese", "pinyin"}));
    EXPECT_EQ(columnsOf(*words, "transl"), (QStringList{"chinaid", "transls"}));
    EXPECT_EQ(columnsOf(*chars, "chinese"), (QStringList{"nummer", "ChineseID", "teckenkod", "forenklaform",
                                                         "traditionellform", "kinesisktradikal", "summa",
                                                         "strokeanimation"}));
    for (const char* t : {"pinyin", "korean", "kun", "cantonese", "tang"})
        EXPECT_EQ(columnsOf(*chars, t), (QStringList{"ChineseID", t}));
    EXPECT_EQ(columnsOf(*chars, "transl"), (QStringList{"ChineseID", "Transls"}));
    EXPECT_EQ(columnsOf(*chars, "[on]"), (QStringList{"ChineseID", "on"}));
    EXPECT_EQ(columnsOf(*lists, "List1"), (QStringList{"ID", "Chinese", "Pinyin", "Translations"}));

    // One more list of the same shape; a name that is not an identifier makes none.
    const QString statement = listTableStatement("Lesson_2");
    exec(*lists, statement);
    EXPECT_EQ(columnsOf(*lists, "Lesson_2"), columnsOf(*lists, "List1"));
    EXPECT_TRUE(listTableStatement("x\"; DROP TABLE List1; --").isEmpty());
}

class WordLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = create(dir, "kinesiskBIG5kod.mdb", wordDictionarySchema());
        ASSERT_TRUE(db);
        const struct { qint64 id; const char* chinese; const char* pinyin; QStringList meanings; } rows[] = {
            {1, "&H6c34", "shui3", {"water", "river"}},
            {2, "&H6c34&H679c", "shui3 guo3", {"fruit"}},
            {3, "&H6c34&H6c34", "shui3 shui3", {"water water", "watery water"}},
            {4, "&H4e2d&H570b", "Zhong1 guo2", {"China", "100% Chinese_ish"}},
        };
        for (const auto& r : rows) {
            exec(*db, "INSERT INTO chinese VALUES (?, ?, ?)", {r.id, r.chinese, r.pinyin});
            for (const QString& m : r.meanings)
                exec(*db, "INSERT INTO transl VALUES (?, ?)", {r.id, m});
        }
    }
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
};

TEST_F(WordLookups, EnglishSearch)
{
    WordDictionary words(*db);
    const WordRow water{"&H6c34", "shui3", 1};
    const WordRow double_{"&H6c34&H6c34", "shui3 shui3", 3};
    EXPECT_EQ(words.findByTranslation("WATER", Match::Exact), (std::vector<WordRow>{water}));
    EXPECT_TRUE(words.findByTranslation(" water", Match::Exact).empty());
    // Once per matching meaning: word 3 matches twice.
    EXPECT_EQ(words.findByTranslation("Water", Match::Containing), (std::vector<WordRow>{water, double_, double_}));
    // A blank typed before the word stays part of the pattern.
    EXPECT_EQ(words.findByTranslation(" water", Match::Containing), (std::vector<WordRow>{double_, double_}));
    // Pattern characters typed are plain characters.
    EXPECT_EQ(words.findByTranslation("0% c", Match::Containing).size(), 1u);
    EXPECT_TRUE(words.findByTranslation("1%0", Match::Containing).empty());
    EXPECT_EQ(words.findByTranslation("e_i", Match::Containing).size(), 1u);
    EXPECT_TRUE(words.findByTranslation("e_", Match::Exact).empty());
}

TEST_F(WordLookups, PinyinSearchTranslationsAndWordKeys)
{
    WordDictionary words(*db);
    EXPECT_EQ(words.findByPinyin("zhong1 GUO2", Match::Exact), (std::vector<WordRow>{{"&H4e2d&H570b", "Zhong1 guo2", 4}}));
    EXPECT_EQ(words.findByPinyin("shui3", Match::Containing).size(), 3u);
    EXPECT_EQ(words.translationsOf(3), (QStringList{"water water", "watery water"}));
    EXPECT_TRUE(words.translationsOf(99).isEmpty());
    // The page translator looks a run of codes up; digits match in either case.
    EXPECT_EQ(words.meaningsOfWord("&H6C34&H679C"), (std::vector<WordMeaning>{{"fruit", "shui3 guo3"}}));
    EXPECT_EQ(words.translationsContaining("RIVER"), (std::vector<WordTranslation>{{1, "river"}}));
}

TEST_F(WordLookups, AddedWordKeepsAnIdBeyondSixteenBits)
{
    // Ids above 32767 are where a 16-bit id would fetch another word's meanings.
    exec(*db, "INSERT INTO chinese VALUES (70000, '&H4e00', 'yi1')");
    exec(*db, "INSERT INTO transl VALUES (70000, 'one')");
    WordDictionary words(*db);
    QString error;
    const auto id = words.addWord("&H4e8c", "er4", {"two", "twice"}, &error);
    ASSERT_TRUE(id) << error.toStdString();
    EXPECT_EQ(*id, 70001);
    EXPECT_EQ(words.translationsOf(*id), (QStringList{"two", "twice"}));
    EXPECT_EQ(words.findByTranslation("twice", Match::Exact), (std::vector<WordRow>{{"&H4e8c", "er4", 70001}}));
    EXPECT_EQ(words.translationsOf(static_cast<qint16>(*id)), QStringList());
}

TEST_F(WordLookups, FailedWriteLeavesNoWord)
{
    exec(*db, "CREATE TRIGGER no_meanings BEFORE INSERT ON transl WHEN NEW.transls = 'refused' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    WordDictionary words(*db);
    QString error;
    EXPECT_FALSE(words.addWord("&H4e09", "san1", {"three", "refused"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(words.findByPinyin("san1", Match::Exact).empty());
    EXPECT_TRUE(words.findByTranslation("three", Match::Exact).empty());
}

class CharacterLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = create(dir, "Zozazad.era", characterDatabaseSchema());
        ASSERT_TRUE(db);
        // ChineseID, character, simplified, traditional, radical and strokes, total strokes
        const struct { int id; char16_t ch; const char* simp; const char* trad; const char* rs; int summa; } rows[] = {
            {1, 0x4EBB, nullptr, nullptr, "9.0", 2},  // the side form ahead of the radical itself
            {2, 0x4EBA, nullptr, nullptr, "9.0", 2},
            {3, 0x4F60, nullptr, nullptr, "9.5", 7},
            {4, 0x50B3, "&H4f20", nullptr, "9.12", 13},
            {5, 0x4F20, nullptr, "&H50b3", "9.4", 6},
            {6, 0x5029, nullptr, nullptr, "9.8", 10},
            {7, 0x9EBD, nullptr, nullptr, "90.1", 5},  // stands in for radical 90 rows
            {8, 0x5B5A, nullptr, nullptr, "19.2", 5},
            {9, 0x4E2A, nullptr, nullptr, "9.1", 3},
            {10, 0x4FEE, nullptr, nullptr, "9.10", 10},
            {11, 0x963F, nullptr, nullptr, "170.5", 7},
        };
        for (const auto& r : rows)
            exec(*db, "INSERT INTO chinese VALUES (?, ?, ?, ?, ?, ?, ?, NULL)",
                 {numberOf(r.ch), r.id, codeOf(r.ch), r.simp ? QVariant(r.simp) : QVariant(),
                  r.trad ? QVariant(r.trad) : QVariant(), r.rs, r.summa});
        exec(*db, "INSERT INTO pinyin VALUES (2, 'ren2'), (11, 'a1'), (11, 'e1'), (7, 'mo2')");
        exec(*db, "INSERT INTO transl VALUES (2, 'man'), (2, 'people')");
        exec(*db, "INSERT INTO [on] VALUES (2, 'JIN'), (2, 'NIN')");
        exec(*db, "INSERT INTO kun VALUES (2, 'HITO')");
        exec(*db, "INSERT INTO korean VALUES (2, 'IN')");
        exec(*db, "INSERT INTO cantonese VALUES (2, 'jan4')");
        exec(*db, "INSERT INTO tang VALUES (2, 'njin')");
    }
    static QStringList codes(const std::vector<CharacterRow>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.teckenkod;
        return out;
    }
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
};

TEST_F(CharacterLookups, ByCodeAndNumber)
{
    CharacterDatabase chars(*db);
    const auto lower = chars.byCode("&H50b3");
    const auto upper = chars.byCode("&H50B3");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->forenklaform, "&H4f20");
    EXPECT_TRUE(lower->traditionellform.isEmpty());
    EXPECT_TRUE(lower->strokeanimation.isNull());
    EXPECT_EQ(lower->summa, 13);
    const auto a = chars.byNumber(-27073);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->teckenkod, "&H963f");
    EXPECT_FALSE(chars.byCode("&H0000"));
    EXPECT_FALSE(chars.byNumber(38463)); // U+963F unsigned is not its number
}

TEST_F(CharacterLookups, RadicalSearches)
{
    CharacterDatabase chars(*db);
    // Radical 9: 9.0 to 9.12 by their further strokes, never 90.1 or 19.2.
    EXPECT_EQ(codes(chars.byRadical("9")),
              (QStringList{"&H4ebb", "&H4eba", "&H4e2a", "&H4f20", "&H4f60", "&H5029", "&H4fee", "&H50b3"}));
    EXPECT_TRUE(chars.byRadical(" 9").empty());
    EXPECT_TRUE(chars.byRadical("9%").empty());
    // Exact values: "9.1" is not "9.10".
    EXPECT_EQ(codes(chars.byRadicalStrokes("9.1")), QStringList{"&H4e2a"});
    EXPECT_EQ(codes(chars.byRadicalStrokes("9.10")), QStringList{"&H4fee"});
    EXPECT_TRUE(chars.byRadicalStrokes("9").empty());
    // The radical's own shape, whichever row came first.
    const auto radical = chars.radicalCharacter(9);
    ASSERT_TRUE(radical);
    EXPECT_EQ(radical->teckenkod, "&H4eba");
    EXPECT_FALSE(chars.radicalCharacter(170));
}

TEST_F(CharacterLookups, StrokeCountOneRowPerReading)
{
    CharacterDatabase chars(*db);
    EXPECT_EQ(chars.byStrokeCount(7), (std::vector<StrokeCountRow>{{"&H963f", 11, "a1"}, {"&H963f", 11, "e1"}}));
    EXPECT_EQ(chars.byStrokeCount(5), (std::vector<StrokeCountRow>{{"&H9ebd", 7, "mo2"}}));
    EXPECT_TRUE(chars.byStrokeCount(0).empty());
}

TEST_F(CharacterLookups, ReadingsOfEveryTable)
{
    CharacterDatabase chars(*db);
    const struct { Reading kind; QStringList values; } cases[] = {
        {Reading::Pinyin, {"ren2"}}, {Reading::Meaning, {"man", "people"}}, {Reading::On, {"JIN", "NIN"}},
        {Reading::Kun, {"HITO"}},    {Reading::Korean, {"IN"}},             {Reading::Cantonese, {"jan4"}},
        {Reading::Tang, {"njin"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chars.readings(2, c.kind), c.values);
        EXPECT_EQ(chars.readingsOfNumber(numberOf(0x4EBA), c.kind), c.values);
        EXPECT_EQ(chars.readingsOfCode("&H4EBA", c.kind), c.values);
    }
    EXPECT_TRUE(chars.readings(3, Reading::Pinyin).isEmpty());
}

TEST_F(CharacterLookups, StrokeAnimationWrite)
{
    CharacterDatabase chars(*db);
    EXPECT_TRUE(chars.withTraditionalFormAndAnimation().empty());
    QString error;
    EXPECT_TRUE(chars.setStrokeAnimation(numberOf(0x4F20), "<p>#1PR:1,2;</p>", &error)) << error.toStdString();
    EXPECT_EQ(chars.byNumber(numberOf(0x4F20))->strokeanimation.toString(), "<p>#1PR:1,2;</p>");
    EXPECT_EQ(codes(chars.withTraditionalFormAndAnimation()), QStringList{"&H4f20"});
    // A page with quotes is stored as it is.
    EXPECT_TRUE(chars.setStrokeAnimation(numberOf(0x4EBA), "it's \"x\"", &error));
    EXPECT_EQ(chars.byCode("&H4eba")->strokeanimation.toString(), "it's \"x\"");
    EXPECT_FALSE(chars.setStrokeAnimation(12345, "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CursorOverRows, SearchMoreWalksToTheEnd)
{
    Cursor<int> cursor;
    EXPECT_FALSE(cursor.isOpen());
    EXPECT_TRUE(cursor.atEnd());
    cursor.open({10, 20});
    EXPECT_EQ(cursor.recordCount(), 2u);
    EXPECT_EQ(cursor.current(), 10);
    EXPECT_TRUE(cursor.moveNext());
    EXPECT_EQ(cursor.current(), 20);
    EXPECT_FALSE(cursor.moveNext());
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_FALSE(cursor.moveNext());
    cursor.close();
    EXPECT_FALSE(cursor.isOpen());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
