// The "Translator" tab offscreen, with a clipboard and a voice of the test's
// own: copy, paste, read word by word, click a tile, save, and a page of the
// largest size scrolled to its last row.
#include "TranslatorFixture.h"
#include "support/FakeClipboardBackend.h"
#include "support/FakeSpeechEngine.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using translatorfixture::marked;

namespace {

class TranslatorTabTest : public ::testing::Test {
protected:
    TranslatorTabTest()
    {
        auto backend = std::make_unique<testsupport::FakeClipboardBackend>();
        m_clipboard = backend.get();
        m_tab = std::make_unique<translator::TranslatorTab>(std::move(backend));
        m_tab->resize(760, 520);
        m_tab->attach(m_voice, m_files.words.get(), m_files.characters.get(), m_files.lists.get());
        m_tab->show();
    }
    const translator::TilePage& page() const { return m_tab->translator()->page(); }
    void endOfSpeech() { emit m_voice.endStream(int(m_voice.spoken.size())); }
    QPoint centreOf(int tile) const { return m_tab->innerpict->tileRect(tile).center(); }

    translatorfixture::Files m_files;
    testsupport::FakeSpeechEngine m_voice;
    testsupport::FakeClipboardBackend* m_clipboard = nullptr;
    std::unique_ptr<translator::TranslatorTab> m_tab;
};

TEST_F(TranslatorTabTest, ButtonsStandUnderThePageReadingButtonsInTheirOrder)
{
    const std::vector<QWidget*> controls = {
        m_tab->BtnSpeakStop,  m_tab->BtnBackward, m_tab->CmdStartManual, m_tab->BtnForward, m_tab->CmdBuild,
        m_tab->CmdSpeakTrans, m_tab->CmdSpeakAll, m_tab->Command23,      m_tab->Txtpinyin,  m_tab->TxtTranslPage};
    const int pageBottom = m_tab->OuterPict->geometry().bottom();
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect place(control->mapTo(m_tab.get(), QPoint(0, 0)), control->size());
        EXPECT_GT(place.top(), pageBottom);
        EXPECT_LE(place.bottom(), m_tab->height());
        EXPECT_GE(control->width(), control->minimumSizeHint().width()) << "clipped";
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << "caption clipped";
        }
    }
    // Stop, Backward, Start, Forward from left to right on one row.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(controls[i]->y(), controls[0]->y());
        EXPECT_GT(controls[i]->x(), controls[i - 1]->x());
    }
    EXPECT_EQ(m_tab->CmdSpeakAll->text(), "Speak all -no translation, automatic");
}

TEST_F(TranslatorTabTest, CopiedTextIsPastedReadWordByWordAndSaved)
{
    QSignalSpy messages(m_tab.get(), &translator::TranslatorTab::message);
    m_tab->Command23->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "No characters selected, nothing saved");

    m_clipboard->copy(QStringLiteral("中文大人好丁乙"));
    m_tab->CmdBuild->click();
    ASSERT_EQ(page().size(), 7);
    EXPECT_EQ(m_tab->innerpict->tileAt(centreOf(6)), 6);

    m_tab->CmdStartManual->click();
    EXPECT_EQ(marked(page()), "中文");
    EXPECT_EQ(m_tab->Txtpinyin->text(), "Zhong1 wen2");
    EXPECT_EQ(m_tab->TxtTranslPage->text(), " ,Chinese ,written Chinese");
    EXPECT_EQ(m_voice.spoken.last().text, "中文");
    // No second step inside the wait for the voice.
    m_tab->BtnForward->click();
    EXPECT_EQ(marked(page()), "中文");
    endOfSpeech();
    m_tab->BtnForward->click();
    EXPECT_EQ(marked(page()), "大人");
    endOfSpeech();

    m_tab->Command23->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(1).at(0).toString(), "Charater/s saved");

    // A click on a tile looks up what begins there.
    QTest::mouseClick(m_tab->innerpict, Qt::LeftButton, {}, centreOf(4));
    EXPECT_TRUE(m_tab->Txtpinyin->text().contains("hao3"));
    EXPECT_EQ(marked(page()), "好");
    endOfSpeech();

    m_tab->BtnSpeakStop->click();
    EXPECT_EQ(marked(page()), "");
    EXPECT_EQ(m_tab->Txtpinyin->text(), "");
}

TEST_F(TranslatorTabTest, AFullPageScrollsToItsLastRow)
{
    QString text;
    while (text.size() < translator::TilePage::kMaxTiles + 100)
        text += QStringLiteral("中文大人好");
    m_clipboard->copy(text);
    m_tab->CmdBuild->click();
    ASSERT_EQ(page().size(), translator::TilePage::kMaxTiles);

    ASSERT_TRUE(m_tab->VBar->isVisible());
    // Far past what a 16-bit range reaches.
    EXPECT_LT(m_tab->VBar->minimum(), -32768);
    m_tab->VBar->setValue(m_tab->VBar->minimum());
    const int last = translator::TilePage::kMaxTiles - 1;
    const QRect lastTile = m_tab->innerpict->tileRect(last).translated(m_tab->innerpict->pos());
    const QRect frame = m_tab->OuterPict->contentsRect();
    EXPECT_TRUE(frame.intersects(lastTile));
    EXPECT_LE(lastTile.bottom(), frame.bottom() + 1);
    EXPECT_EQ(m_tab->innerpict->tileAt(m_tab->innerpict->mapFrom(m_tab->OuterPict, lastTile.center())), last);

    // Start brings the page back to its top.
    m_tab->CmdStartManual->click();
    EXPECT_EQ(m_tab->VBar->value(), 0);
    EXPECT_EQ(marked(page()), "中文");
}

TEST_F(TranslatorTabTest, APasteWithNothingReadableEmptiesThePage)
{
    m_clipboard->copy(QStringLiteral("中文"));
    m_tab->CmdBuild->click();
    ASSERT_EQ(page().size(), 2);
    for (const auto& formats : {QList<std::pair<QString, QByteArray>>{{"text/rtf", "{\\rtf1 no marker here}"}},
                                QList<std::pair<QString, QByteArray>>{}}) {
        m_clipboard->copy(formats.isEmpty() ? QString() : QStringLiteral("x"), formats);
        m_tab->CmdBuild->click();
        EXPECT_EQ(page().size(), 0);
        EXPECT_FALSE(m_tab->VBar->isVisible());
    }
}

} // namespace
