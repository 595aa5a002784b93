// The translator's look-ups on the shipped dictionary files (made by the
// set-up; skipped where they are missing): what a learner reads under a
// single tile.
#include "TranslatorFixture.h"
#include "translator/WordIndex.h"
#include "translator/WordLookup.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace translator;
using translatorfixture::rtfOf;

namespace {

class ShippedLookup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString folder = QStringLiteral(VELMORA_BUILD_TREE "/bin/");
        if (!QFile::exists(folder + dictionary::wordDictionaryFile())
            || !QFile::exists(folder + dictionary::characterDatabaseFile()))
            return;
        s_words = platform::Database::open(folder + dictionary::wordDictionaryFile(), nullptr).release();
        s_characters = platform::Database::open(folder + dictionary::characterDatabaseFile(), nullptr).release();
        if (s_words && s_characters)
            s_index = new WordIndex(WordIndex::build(*s_words, s_characters));
    }

    static void TearDownTestSuite()
    {
        delete s_index;
        delete s_characters;
        delete s_words;
        s_index = nullptr;
        s_characters = s_words = nullptr;
    }

    void SetUp() override
    {
        if (!s_index)
            GTEST_SKIP() << "no shipped dictionary files";
    }

    const TilePage& pageOf(const QString& text)
    {
        m_translator.paste(rtfOf(text));
        return m_translator.page();
    }

    static inline platform::Database* s_words = nullptr;
    static inline platform::Database* s_characters = nullptr;
    static inline WordIndex* s_index = nullptr;

    translatorfixture::QuietVoice m_voice;
    PageTranslator m_translator{TranslatorVariant::translatorTab(), m_voice, {s_index, s_words, s_characters, nullptr}};
    WordLookup m_lookup{s_index, s_words, s_characters};
};

// The translations of a line, each without its separator.
QStringList itemsOf(const QString& line)
{
    QStringList items;
    for (const QString& item : line.split(QStringLiteral(" ,"), Qt::SkipEmptyParts))
        items << item.trimmed();
    return items;
}

// A click's line: the word dictionary's translations, then the character
// database's in brackets ("( ,a ,b)").
std::pair<QString, QString> partsOf(const QString& line)
{
    const qsizetype bracket = line.lastIndexOf(QStringLiteral("( ,"));
    if (bracket < 0)
        return {line, QString()};
    return {line.left(bracket), line.mid(bracket + 1).chopped(1)};
}

} // namespace

// 为 has two readings and two meanings in the character database: the
// reading step's line names each meaning once, and so does a click.
TEST_F(ShippedLookup, EachTranslationOnceOnTheLine)
{
    const Lookup step = m_lookup.item(pageOf(QStringLiteral("为")), 0, true);
    EXPECT_EQ(step.translations, QStringLiteral("do, handle, govern, act ,be ,"));
    for (const QString& text : {QStringLiteral("为"), QStringLiteral("和"), QStringLiteral("行")}) {
        SCOPED_TRACE(text.toStdString());
        const auto [words, characters] = partsOf(m_lookup.clickedCharacter(pageOf(text), 0).translations);
        for (const QString& part : {words, characters}) {
            const QStringList items = itemsOf(part);
            EXPECT_FALSE(items.isEmpty());
            EXPECT_EQ(QSet<QString>(items.begin(), items.end()).size(), items.size()) << part.toStdString();
        }
    }
}

// A tile clicked alone opens with the character's everyday meaning, not
// with the surname or proper noun CC-CEDICT lists first.
TEST_F(ShippedLookup, ASingleTileOpensWithAnEverydayMeaning)
{
    const struct {
        const char16_t* text;
        const char* first; // the first translation shown
        const char* pinyin;
    } cases[] = {
        {u"中", "within", "zhong1"},
        {u"和", "(joining two nouns) and", "he2"},
        {u"王", "king or monarch", "wang2"},
        {u"高", "high", "gao1"},
        {u"黄", "yellow", "huang2"},
        {u"林", "(bound form) woods", "lin2"},
        {u"马", "horse", "ma3"},
        {u"张", "to open up", "zhang1"},
        {u"方", "square", "fang1"},
        {u"白", "white", "bai2"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const CharacterClick click = m_lookup.clickedCharacter(pageOf(text), 0);
        EXPECT_TRUE(click.inWordDictionary);
        EXPECT_EQ(itemsOf(partsOf(click.translations).first).value(0), QLatin1String(c.first));
        EXPECT_TRUE(click.pinyin.startsWith(QLatin1String(c.pinyin) + QLatin1Char(','))) << click.pinyin.toStdString();
    }
}

// Simplified text is read in its words, those whose simplified forms only
// CC-CEDICT's words give (週末 周末, 旅遊 旅游) among them, and 么, which
// CC-CEDICT writes 幺 in its own words, still reads 什么.
TEST_F(ShippedLookup, SimplifiedTextIsReadWordByWord)
{
    const TilePage& page = pageOf(QStringLiteral("我们周末去旅游什么"));
    const struct {
        int position;
        int length;
        const char* translation; // one of the word's translations; none: a character's own
    } steps[] = {{0, 2, "we"}, {2, 2, "weekend"}, {4, 1, nullptr}, {5, 2, "tourism"}, {7, 2, "what?"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.position);
        const Lookup step = m_lookup.item(page, s.position, true);
        EXPECT_EQ(step.length, s.length);
        if (s.translation) {
            EXPECT_TRUE(itemsOf(step.translations).contains(QLatin1String(s.translation)))
                << step.translations.toStdString();
        }
    }
}
