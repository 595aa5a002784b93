// "Paste page" into the tile model: each tile's codes from the character
// database, a tile's own codes where the database lacks it or it came from
// plain text, the 32,767-tile limit, and a page replacing the last.
#include "TranslatorFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace translator;
using translatorfixture::number;
using translatorfixture::rtfOf;

class PasteTest : public ::testing::Test {
protected:
    translatorfixture::Files m_files;
    translatorfixture::QuietVoice m_voice;
    PageTranslator m_translator{TranslatorVariant::translatorTab(), m_voice, m_files.data()};
};

TEST_F(PasteTest, EveryTileCarriesItsCodes)
{
    // 國 and 国 name each other; 乙 is not in the database; " A" is plain text.
    const PasteResult pasted =
        m_translator.paste(R"({\rtf1\uc2\u20013\'3f\'3f\u22283\u22269\u38463\u20057\fs24 A\par})");
    EXPECT_EQ(pasted.tiles, 7);
    EXPECT_FALSE(pasted.truncated);
    struct Expected {
        QChar caption;
        TileCodes codes;
    };
    const std::vector<Expected> expected = {
        {u'中', {"&H4E2D", "&H4E2D", number(u'中')}},
        {u'國', {"&H56FD", "&H570B", number(u'國')}},
        {u'国', {"&H56FD", "&H570B", number(u'国')}},
        {u'阿', {"&H963F", "&H963F", "-27073"}},
        {u'乙', {"", "", number(u'乙')}},
        {u' ', {"0", "&H0020", "32"}},
        {u'A', {"0", "&H0041", "65"}},
    };
    const TilePage& page = m_translator.page();
    ASSERT_EQ(page.size(), int(expected.size()));
    for (int i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.captionAt(i), expected[size_t(i)].caption);
        EXPECT_EQ(page.codesAt(i), expected[size_t(i)].codes);
        EXPECT_EQ(page.tile(i)->mark, TileMark::Fresh);
    }
    EXPECT_EQ(page.codesAt(page.size()), TileCodes{}); // the end tile
}

TEST_F(PasteTest, APageReplacesTheLastAndKeepsToTheLimit)
{
    QSignalSpy changed(&m_translator, &PageTranslator::pageChanged);
    m_translator.paste(rtfOf("中文大人"));
    m_translator.clickTile(0);
    ASSERT_FALSE(m_translator.page().marked().isEmpty());

    // Plain text offered as rich text; a second paste of it gives the same page.
    for (int i = 0; i < 2; ++i) {
        m_translator.paste(rtfOf("好"));
        EXPECT_EQ(m_translator.page().size(), 1);
        EXPECT_EQ(m_translator.page().captionAt(0), QChar(u'好'));
        EXPECT_TRUE(m_translator.page().marked().isEmpty());
    }
    // No marker, no rich text: an empty page.
    EXPECT_EQ(m_translator.paste("just text").tiles, 0);
    EXPECT_EQ(m_translator.paste({}).tiles, 0);
    EXPECT_TRUE(m_translator.page().isEmpty());

    const PasteResult full = m_translator.paste(rtfOf(QString(40000, QChar(u'中'))));
    EXPECT_EQ(full.tiles, TilePage::kMaxTiles);
    EXPECT_TRUE(full.truncated);
    EXPECT_EQ(m_translator.page().codesAt(TilePage::kMaxTiles - 1).nummer, number(u'中'));
    EXPECT_EQ(changed.count(), 6);
}

TEST_F(PasteTest, WithoutTheCharacterDatabaseTilesKeepTheirOwnNumber)
{
    translatorfixture::Files other;
    PageTranslator bare(TranslatorVariant::translatorTab(), m_voice,
                        {&other.index, other.words.get(), nullptr, nullptr});
    bare.paste(rtfOf("中阿"));
    EXPECT_EQ(bare.page().codesAt(0), (TileCodes{"", "", number(u'中')}));
    EXPECT_EQ(bare.page().codesAt(1), (TileCodes{"", "", "-27073"}));
}
