// The character card window on a small character database: the row of
// character labels, the values of the first character, a click on a label,
// and a character the database lacks.
#include "dictionary/SearchFixture.h"
#include "dictionary/ui/FrmInfo.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "support/Controls.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace dictionary;
using searchfixture::number;
using testsupport::control;

namespace {

class CharacterCardWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isOpen());
        m_context.windows = &m_windows;
        m_windows.registerWindow<windows::CharacterCardWindow, FrmInfo>();
        m_card = dynamic_cast<FrmInfo*>(&m_windows.get<windows::CharacterCardWindow>());
        ASSERT_NE(m_card, nullptr);
    }
    void TearDown() override { m_windows.unloadAll(); }

    // The value lines, top to bottom.
    QStringList lines() const
    {
        QStringList texts;
        for (int n = 0; n < CharacterCard::kLineCount; ++n)
            texts << control<QLabel>(*m_card, "LblTxt", n)->text();
        return texts;
    }

    // The character labels of the row, left to right.
    QList<QLabel*> characters() const
    {
        QList<QLabel*> labels;
        while (testsupport::hasControl<QLabel>(*m_card, QStringLiteral("Label1_%1").arg(labels.size())))
            labels << control<QLabel>(*m_card, "Label1", int(labels.size()));
        return labels;
    }

    searchfixture::Files m_files;
    platform::ProgramState m_state{platform::SpeechEngineFactory()};
    platform::AppContext m_context{m_state, platform::ProgramFolder(m_files.dir.path()), nullptr, nullptr, {}, nullptr};
    platform::WindowRegistry m_windows{m_context};
    FrmInfo* m_card = nullptr;
};

} // namespace

TEST_F(CharacterCardWindowTest, LabelsInARowValuesOfTheFirstAndAClickRefills)
{
    // An empty entry (a character the database lacked) gets no label.
    m_card->showWord({number(u'中'), "", number(u'國'), number(u'口')}, m_files.characters.get());
    const QList<QLabel*> row = characters();
    ASSERT_EQ(row.size(), 3);
    const QStringList shown{row[0]->text(), row[1]->text(), row[2]->text()};
    EXPECT_EQ(shown, (QStringList{"中", "國", "口"}));
    const int lefts[] = {480, 1335, 1950};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(row[k]->x(), platform::twipsToPixels(m_card, lefts[k])) << k;
        EXPECT_EQ(row[k]->y(), platform::twipsToPixels(m_card, 720)) << k;
    }
    EXPECT_EQ(lines(), (QStringList{"middle,center,", "zhong1,zhong4,", "2,", "3,", "", "", "", "", "", "4,"}));

    m_card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_card));
    QTest::mouseClick(row[2], Qt::LeftButton);
    // 口's radical text has no point: both radical lines stay empty.
    EXPECT_EQ(lines(), (QStringList{"mouth,", "kou3,", "", "", "", "", "", "", "", "3,"}));
    QTest::mouseClick(row[1], Qt::LeftButton);
    EXPECT_EQ(lines(), (QStringList{"country,", "guo2,", "31,", "8,", "", "", "", "", "", "11,"}));
    QTest::mouseClick(row[1], Qt::LeftButton); // the same again: nothing doubled
    EXPECT_EQ(lines()[0], "country,");

    // Shown again with a shorter word, the row is rebuilt.
    m_card->showWord({number(u'水')}, m_files.characters.get());
    ASSERT_EQ(characters().size(), 1);
    EXPECT_EQ(lines()[2], "85,");
}

TEST_F(CharacterCardWindowTest, NothingFoundOrNoDatabaseLeavesEveryLineEmpty)
{
    const QStringList empty(10, QString());
    m_card->showWord({}, m_files.characters.get());
    EXPECT_TRUE(characters().empty());
    EXPECT_EQ(lines(), empty);
    m_card->showWord({number(u'水')}, nullptr);
    EXPECT_EQ(characters().size(), 1);
    EXPECT_EQ(lines(), empty);
    m_card->showWord({number(u'乙')}, m_files.characters.get()); // no row at all
    EXPECT_EQ(lines(), empty);
}

TEST_F(CharacterCardWindowTest, CentredOnTheScreenBorderlessAndClosedByItsImage)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(m_card->x(), screen.x() + (screen.width() - m_card->width()) / 2, 1);
    EXPECT_NEAR(m_card->y(), screen.y() + (screen.height() - m_card->height()) / 2, 1);
    EXPECT_TRUE(m_card->windowFlags() & Qt::FramelessWindowHint);
    QLabel* close = control<QLabel>(*m_card, "imgClose");
    EXPECT_EQ(close->toolTip(), "Close");
    m_card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_card));
    QTest::mousePress(close, Qt::LeftButton);
    EXPECT_EQ(m_windows.find<windows::CharacterCardWindow>(), nullptr);
}
