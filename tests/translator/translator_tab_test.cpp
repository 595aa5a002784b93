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
        clipboard = backend.get();
        tab = std::make_unique<translator::TranslatorTab>(std::move(backend));
        tab->resize(760, 520);
        tab->attach(voice, files.words.get(), files.characters.get(), files.lists.get());
        tab->show();
    }
    const translator::TilePage& page() const { return tab->translator()->page(); }
    void endOfSpeech() { emit voice.endStream(int(voice.spoken.size())); }
    QPoint centreOf(int tile) const { return tab->innerpict->tileRect(tile).center(); }

    translatorfixture::Files files;
    testsupport::FakeSpeechEngine voice;
    testsupport::FakeClipboardBackend* clipboard = nullptr;
    std::unique_ptr<translator::TranslatorTab> tab;
};

TEST_F(TranslatorTabTest, ButtonsStandUnderThePageReadingButtonsInTheirOrder)
{
    const std::vector<QWidget*> controls = {tab->BtnSpeakStop, tab->BtnBackward, tab->CmdStartManual,
                                            tab->BtnForward,   tab->CmdBuild,    tab->CmdSpeakTrans,
                                            tab->CmdSpeakAll,  tab->Command23,   tab->Txtpinyin,
                                            tab->TxtTranslPage};
    const int pageBottom = tab->OuterPict->geometry().bottom();
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect place(control->mapTo(tab.get(), QPoint(0, 0)), control->size());
        EXPECT_GT(place.top(), pageBottom);
        EXPECT_LE(place.bottom(), tab->height());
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
    EXPECT_EQ(tab->CmdSpeakAll->text(), "Speak all -no translation, automatic");
}

TEST_F(TranslatorTabTest, CopiedTextIsPastedReadWordByWordAndSaved)
{
    QSignalSpy messages(tab.get(), &translator::TranslatorTab::message);
    tab->Command23->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "No characters selected, nothing saved");

    clipboard->copy(QStringLiteral("中文大人好丁乙"));
    tab->CmdBuild->click();
    ASSERT_EQ(page().size(), 7);
    EXPECT_EQ(tab->innerpict->tileAt(centreOf(6)), 6);

    tab->CmdStartManual->click();
    EXPECT_EQ(marked(page()), "中文");
    EXPECT_EQ(tab->Txtpinyin->text(), "Zhong1 wen2");
    EXPECT_EQ(tab->TxtTranslPage->text(), " ,Chinese ,written Chinese");
    EXPECT_EQ(voice.spoken.last().text, "中文");
    // No second step inside the wait for the voice.
    tab->BtnForward->click();
    EXPECT_EQ(marked(page()), "中文");
    endOfSpeech();
    tab->BtnForward->click();
    EXPECT_EQ(marked(page()), "大人");
    endOfSpeech();

    tab->Command23->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(1).at(0).toString(), "Charater/s saved");

    // A click on a tile looks up what begins there.
    QTest::mouseClick(tab->innerpict, Qt::LeftButton, {}, centreOf(4));
    EXPECT_TRUE(tab->Txtpinyin->text().contains("hao3"));
    EXPECT_EQ(marked(page()), "好");
    endOfSpeech();

    tab->BtnSpeakStop->click();
    EXPECT_EQ(marked(page()), "");
    EXPECT_EQ(tab->Txtpinyin->text(), "");
}

TEST_F(TranslatorTabTest, AFullPageScrollsToItsLastRow)
{
    QString text;
    while (text.size() < translator::TilePage::kMaxTiles + 100)
        text += QStringLiteral("中文大人好");
    clipboard->copy(text);
    tab->CmdBuild->click();
    ASSERT_EQ(page().size(), translator::TilePage::kMaxTiles);

    ASSERT_TRUE(tab->VBar->isVisible());
    // Far past what a 16-bit range reaches.
    EXPECT_LT(tab->VBar->minimum(), -32768);
    tab->VBar->setValue(tab->VBar->minimum());
    const int last = translator::TilePage::kMaxTiles - 1;
    const QRect lastTile = tab->innerpict->tileRect(last).translated(tab->innerpict->pos());
    const QRect frame = tab->OuterPict->contentsRect();
    EXPECT_TRUE(frame.intersects(lastTile));
    EXPECT_LE(lastTile.bottom(), frame.bottom() + 1);
    EXPECT_EQ(tab->innerpict->tileAt(tab->innerpict->mapFrom(tab->OuterPict, lastTile.center())), last);

    // Start brings the page back to its top.
    tab->CmdStartManual->click();
    EXPECT_EQ(tab->VBar->value(), 0);
    EXPECT_EQ(marked(page()), "中文");
}

TEST_F(TranslatorTabTest, APasteWithNothingReadableEmptiesThePage)
{
    clipboard->copy(QStringLiteral("中文"));
    tab->CmdBuild->click();
    ASSERT_EQ(page().size(), 2);
    for (const auto& formats : {QList<std::pair<QString, QByteArray>>{{"text/rtf", "{\\rtf1 no marker here}"}},
                                QList<std::pair<QString, QByteArray>>{}}) {
        clipboard->copy(formats.isEmpty() ? QString() : QStringLiteral("x"), formats);
        tab->CmdBuild->click();
        EXPECT_EQ(page().size(), 0);
        EXPECT_FALSE(tab->VBar->isVisible());
    }
}

} // namespace
