// The "Translator" tab offscreen, with a clipboard and a voice of the test's
// own: copy, paste, read word by word, click a tile, save, and a page of the
// largest size scrolled to its last row.
#include "TranslatorFixture.h"
#include "platform/Clipboard.h"
#include "support/Controls.h"
#include "support/FakeClipboardBackend.h"
#include "support/FakeSpeechEngine.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using translatorfixture::marked;

namespace {

// A fresh tab for each test, fed by the fixture's small word, character and list files, a fake
// voice and a fake clipboard. The expected pinyin and translations below come from those files.
// Members are built in declaration order, so the files, the voice and the watcher exist before the
// constructor body makes the tab.
class TranslatorTabTest : public ::testing::Test {
protected:
    TranslatorTabTest()
    {
        // Built in the body rather than in the member list so that m_watcher, whose address the
        // tab takes, is already constructed.
        m_tab = std::make_unique<translator::TranslatorTab>(&m_watcher);
        m_tab->resize(760, 520);
        m_tab->attach(m_voice, m_files.words.get(), m_files.characters.get(), m_files.lists.get());
        m_tab->show();
    }
    const translator::TilePage& page() const { return m_tab->translator()->page(); }
    // Reports the last utterance as finished by passing the count spoken so far. Until this signal
    // arrives, Forward takes no further step.
    void endOfSpeech() { emit m_voice.endStream(int(m_voice.spoken.size())); }
    // The centre is in the view's own coordinates, so it can be passed straight to tileAt and to
    // mouse clicks on view().
    QPoint centreOf(int tile) const { return view()->tileRect(tile).center(); }

    // The tab's controls, by their design names.
    template <typename T = QPushButton>
    T* control(const char* name) const
    {
        // Finds the control by its object name. Each name is the design name listed in the tests,
        // such as "innerpict" or "VBar".
        return testsupport::control<T>(m_tab.get(), name);
    }
    translator::TilePageView* view() const { return control<translator::TilePageView>("innerpict"); }
    QScrollBar* bar() const { return control<QScrollBar>("VBar"); }
    QLineEdit* line(const char* name) const { return control<QLineEdit>(name); }

    translatorfixture::Files m_files;
    testsupport::FakeSpeechEngine m_voice;
    // Kept as a raw pointer so the tests can call copy on it. The unique_ptr on the next line
    // hands ownership to m_watcher, which frees it.
    testsupport::FakeClipboardBackend* m_clipboard = new testsupport::FakeClipboardBackend;
    platform::Clipboard m_watcher{std::unique_ptr<platform::ClipboardBackend>(m_clipboard)};
    // Declared last, so it is destroyed first, before the watcher, voice and files it was handed.
    std::unique_ptr<translator::TranslatorTab> m_tab;
};

// Each of the ten controls must lie wholly below the page frame and inside the tab. It must also
// be at least as wide as its minimum size hint, and for buttons as wide as the size hint, so no
// caption is cut off.
TEST_F(TranslatorTabTest, ButtonsStandUnderThePageReadingButtonsInTheirOrder)
{
    const std::vector<QWidget*> controls = {control("BtnSpeakStop"), control("BtnBackward"), control("CmdStartManual"),
                                            control("BtnForward"),   control("CmdBuild"),    control("CmdSpeakTrans"),
                                            control("CmdSpeakAll"),  control("Command23"),   line("Txtpinyin"),
                                            line("TxtTranslPage")};
    const int pageBottom = control<QFrame>("OuterPict")->geometry().bottom();
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        // mapTo gives the top-left corner in tab coordinates, so controls nested in layouts can be
        // compared with the frame's bottom.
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
        // Entries 1 to 3 share entry 0's row, and each stands to the right of the one before it.
        EXPECT_EQ(controls[i]->y(), controls[0]->y());
        EXPECT_GT(controls[i]->x(), controls[i - 1]->x());
    }
    EXPECT_EQ(control("CmdSpeakAll")->text(), "Speak all -no translation, automatic");
}

TEST_F(TranslatorTabTest, CopiedTextIsPastedReadWordByWordAndSaved)
{
    QSignalSpy messages(m_tab.get(), &translator::TranslatorTab::message);
    // Command23 is the save button. With no tile marked it only emits a message.
    control("Command23")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "No characters selected, nothing saved");

    m_clipboard->copy(QStringLiteral("中文大人好丁乙"));
    control("CmdBuild")->click();
    ASSERT_EQ(page().size(), 7);
    // Hit testing round-trips: the centre of tile 6 maps back to index 6.
    EXPECT_EQ(view()->tileAt(centreOf(6)), 6);

    control("CmdStartManual")->click();
    EXPECT_EQ(marked(page()), "中文");
    // The pinyin line joins the word's readings with a space. The translation line starts with the
    // " ," separator.
    EXPECT_EQ(line("Txtpinyin")->text(), "Zhong1 wen2");
    EXPECT_EQ(line("TxtTranslPage")->text(), " ,Chinese ,written Chinese");
    EXPECT_EQ(m_voice.spoken.last().text, "中文");
    // No second step inside the wait for the voice.
    control("BtnForward")->click();
    EXPECT_EQ(marked(page()), "中文");
    endOfSpeech();
    control("BtnForward")->click();
    // The second step moves past the two tiles just read to the next word.
    EXPECT_EQ(marked(page()), "大人");
    endOfSpeech();

    control("Command23")->click();
    ASSERT_EQ(messages.size(), 2);
    // The text is compared exactly as the tab emits it.
    EXPECT_EQ(messages.at(1).at(0).toString(), "Charater/s saved");

    // A click on a tile looks up what begins there.
    QTest::mouseClick(view(), Qt::LeftButton, {}, centreOf(4));
    // A click reads what begins at tile 4. For 好 that is the character alone, so only it is
    // marked.
    EXPECT_TRUE(line("Txtpinyin")->text().contains("hao3"));
    EXPECT_EQ(marked(page()), "好");
    endOfSpeech();

    // Stop clears both the marks and the pinyin line.
    control("BtnSpeakStop")->click();
    EXPECT_EQ(marked(page()), "");
    EXPECT_EQ(line("Txtpinyin")->text(), "");
}

TEST_F(TranslatorTabTest, AFullPageScrollsToItsLastRow)
{
    QString text;
    // The text grows five characters at a time until it reaches at least 32,867 characters, so the
    // paste must be cut to the 32,767-tile limit.
    while (text.size() < translator::TilePage::kMaxTiles + 100)
        text += QStringLiteral("中文大人好");
    m_clipboard->copy(text);
    QSignalSpy messages(m_tab.get(), &translator::TranslatorTab::message);
    control("CmdBuild")->click();
    ASSERT_EQ(page().size(), translator::TilePage::kMaxTiles);
    // The user is told the page was cut.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).at(0).toString().contains(QString::number(translator::TilePage::kMaxTiles)));

    // The bar's minimum is frame height minus page height, which is negative. Being below -32768
    // shows it is not held to a 16-bit range.
    ASSERT_TRUE(bar()->isVisible());
    // Far past what a 16-bit range reaches.
    EXPECT_LT(bar()->minimum(), -32768);
    // The minimum scrolls the page to its bottom.
    bar()->setValue(bar()->minimum());
    const int last = translator::TilePage::kMaxTiles - 1;
    auto* outer = control<QFrame>("OuterPict");
    // tileRect is in view coordinates. Adding the view's position moves it into the frame's
    // coordinates, and mapFrom(outer, …) below undoes that.
    const QRect lastTile = view()->tileRect(last).translated(view()->pos());
    const QRect frame = outer->contentsRect();
    EXPECT_TRUE(frame.intersects(lastTile));
    // The last row must fit inside the frame, with one pixel of slack at the bottom edge.
    EXPECT_LE(lastTile.bottom(), frame.bottom() + 1);
    EXPECT_EQ(view()->tileAt(view()->mapFrom(outer, lastTile.center())), last);

    // Start brings the page back to its top.
    control("CmdStartManual")->click();
    // Start resets the bar to 0 and marks the page's first word.
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(marked(page()), "中文");
}

TEST_F(TranslatorTabTest, ACopyOfferedOnlyAsRichTextIsPasted)
{
    m_clipboard->copy(QString(), {{"text/rtf", "{\\rtf1\\ansi\\uc2\\u20013\\'3f\\'3f\\u25991\\'3f\\'3f}"}});
    control("CmdBuild")->click();
    ASSERT_EQ(page().size(), 2);
    EXPECT_EQ(QString(page().captionAt(0)) + page().captionAt(1), "中文");
    control("CmdStartManual")->click();
    EXPECT_EQ(marked(page()), "中文");
    EXPECT_EQ(line("TxtTranslPage")->text(), " ,Chinese ,written Chinese");
}

TEST_F(TranslatorTabTest, APasteWithNothingReadableEmptiesThePage)
{
    m_clipboard->copy(QStringLiteral("中文"));
    control("CmdBuild")->click();
    ASSERT_EQ(page().size(), 2);
    for (const auto& formats : {QList<std::pair<QString, QByteArray>>{{"text/rtf", "{\\rtf1 no marker here}"}},
                                QList<std::pair<QString, QByteArray>>{}}) {
        // The first case also offers plain text "x", but still no tiles result.
        m_clipboard->copy(formats.isEmpty() ? QString() : QStringLiteral("x"), formats);
        control("CmdBuild")->click();
        EXPECT_EQ(page().size(), 0);
        EXPECT_FALSE(bar()->isVisible());
    }
}

} // namespace
