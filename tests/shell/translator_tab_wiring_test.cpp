// The "Translator" tab inside the main window, reached as a user reaches it:
// it reads with the window's voice, speak flags and dictionaries, its tiles
// follow the "Settings" tab's colours and Chinese font, "Save" speaks through
// the window's message box, Speak all marks the spoken tiles for "Save", and
// every paste of a page taller than the frame gets the window's scroll bar.
#include "platform/OleColor.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/FakeSpeechEngine.h"
#include "support/ProgramFixture.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"
#include "widgets/ColorSwatch.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using testsupport::control;

namespace {

// The program with a voice that records what it is told.
struct Program : testsupport::ProgramFixture {
    Program()
        : ProgramFixture([this] {
            auto engine = std::make_unique<testsupport::FakeSpeechEngine>();
            voice = engine.get();
            return std::unique_ptr<platform::SpeechEngine>(std::move(engine));
        })
    {
        copyFromProgramFolder({"kinesiskBIG5kod.mdb", "Zozazad.era", "vivovarivedovi.mdb"});
    }

    // The main window at its opening size, shown and active, on its "Translator" tab.
    shell::omvandling& translatorTab()
    {
        shell::omvandling& w = windows.get<shell::omvandling>();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        control<QTabWidget>(w, "SSTab1")->setCurrentIndex(2);
        QCoreApplication::processEvents();
        return w;
    }
    translator::TranslatorTab* tab()
    {
        return control<translator::TranslatorTab>(windows.get<shell::omvandling>(), "translatorTab");
    }
    QPushButton* button(const char* name) { return control<QPushButton>(tab(), name); }
    void paste(const QString& text)
    {
        clipboardBackend->copy(text);
        QTest::mouseClick(button("CmdBuild"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    testsupport::FakeSpeechEngine* voice = nullptr;
};

QString longPage()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("我们学习中文，每天读一点。");
    return text;
}

// The tiles marked red, by index.
QList<int> marks(const translator::TranslatorTab* tab)
{
    return tab->translator()->page().marked();
}

} // namespace

TEST(TranslatorTabWiringTest, TheTabReadsWithTheWindowsPartsAndFollowsTheSettings)
{
    Program f;
    shell::omvandling& w = f.translatorTab();
    translator::TranslatorTab* tab = f.tab();
    ASSERT_NE(tab->translator(), nullptr);
    auto* page = control<translator::TilePageView>(tab, "innerpict");

    control<widgets::ColorSwatch>(w, "Shape1")->setFillColor(platform::OleColor::fromQColor(QColor(0, 0, 128)));
    control<widgets::ColorSwatch>(w, "Shape2")->setFillColor(platform::OleColor::fromQColor(QColor(255, 255, 0)));
    EXPECT_EQ(page->backColor(), QColor(0, 0, 128));
    EXPECT_EQ(page->foreColor(), QColor(255, 255, 0));
    control<QLineEdit>(w, "TxtChineseFontName")->setText(QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(page->font().family(), "WenQuanYi Micro Hei");

    f.button("Command23")->click();
    ASSERT_FALSE(f.dialogs.boxes.isEmpty());
    EXPECT_EQ(f.dialogs.boxes.last().text, "No characters selected, nothing saved");

    // The speak-flag boxes reach the translator's speech.
    control<QCheckBox>(w, "chkSpFlagNLPSpeakPunc")->click();
    f.paste(QStringLiteral("中文中文"));
    QTest::mouseClick(f.button("CmdStartManual"), Qt::LeftButton);
    EXPECT_FALSE(control<QLineEdit>(tab, "Txtpinyin")->text().isEmpty());
    ASSERT_FALSE(f.voice->spoken.isEmpty());
    EXPECT_EQ(f.voice->spoken.last().flags, 11 | 64);
    control<QCheckBox>(w, "chkSpFlagNLPSpeakPunc")->click();
    emit f.voice->endStream(int(f.voice->spoken.size()));
    QTest::mouseClick(f.button("BtnForward"), Qt::LeftButton);
    EXPECT_EQ(f.voice->spoken.last().flags, 11);
    emit f.voice->endStream(int(f.voice->spoken.size()));

    // The automatic reading leaves nothing marked once it has read the page.
    f.paste(QStringLiteral("我们学习中文"));
    QTest::mouseClick(f.button("CmdSpeakTrans"), Qt::LeftButton);
    for (int i = 0; i < 10 && tab->translator()->isBusy(); ++i)
        emit f.voice->endStream(int(f.voice->spoken.size()));
    EXPECT_FALSE(tab->translator()->isBusy());
    EXPECT_GE(f.voice->spoken.size(), 3);
    EXPECT_TRUE(marks(tab).isEmpty());

    QTest::mouseClick(f.button("BtnSpeakStop"), Qt::LeftButton);
    tab->translator()->clickTile(0);
    f.button("Command23")->click();
    EXPECT_EQ(f.dialogs.boxes.last().text, "Charater/s saved");
}

// Each word the voice begins turns its first tile red, also with the speech
// panel's own word handling attached, and "Save" then stores those tiles.
TEST(TranslatorTabWiringTest, SpeakAllMarksTheSpokenTilesAndSaveStoresThem)
{
    Program f;
    f.translatorTab();
    translator::TranslatorTab* tab = f.tab();
    f.paste(QStringLiteral("我们学习中文"));
    ASSERT_EQ(tab->translator()->page().size(), 6);

    QTest::mouseClick(f.button("CmdSpeakAll"), Qt::LeftButton);
    ASSERT_TRUE(f.button("CmdSpeakAll")->hasFocus());
    ASSERT_FALSE(f.voice->spoken.isEmpty());
    EXPECT_EQ(f.voice->spoken.last().text, "我们学习中文");
    const int stream = int(f.voice->spoken.size());
    emit f.voice->startStream(stream);
    for (const int position : {0, 2, 4}) {
        emit f.voice->word(stream, position, 2);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(marks(tab), (QList<int>{0, 2, 4}));
    EXPECT_TRUE(f.button("CmdSpeakAll")->hasFocus());
    emit f.voice->endStream(stream);

    QTest::mouseClick(f.button("Command23"), Qt::LeftButton);
    ASSERT_FALSE(f.dialogs.boxes.isEmpty());
    EXPECT_EQ(f.dialogs.boxes.last().text, "Charater/s saved");
    QSqlQuery last = platform::Database::open(f.dir.filePath("vivovarivedovi.mdb"), nullptr)
                         ->run(QStringLiteral("SELECT Chinese FROM List1 ORDER BY ID DESC"));
    ASSERT_TRUE(last.next());
    EXPECT_EQ(last.value(0).toString(), "25105:23398:20013"); // 我, 学, 中

    // Clicking another control ends the marking; the voice's later words
    // mark nothing more.
    QTest::mouseClick(f.button("CmdSpeakAll"), Qt::LeftButton);
    const int again = int(f.voice->spoken.size());
    emit f.voice->word(again, 0, 2);
    QTest::mouseClick(control<QLineEdit>(tab, "Txtpinyin"), Qt::LeftButton);
    emit f.voice->word(again, 2, 2);
    EXPECT_EQ(marks(tab), QList<int>{0});
}

// At the window's opening size, with no resize by hand: after every paste
// of a page taller than the frame the bar shows, and the wheel over the
// tiles scrolls them.
TEST(TranslatorTabWiringTest, EveryLongPasteGetsTheScrollBarAndTheWheelScrolls)
{
    Program f;
    shell::omvandling& w = f.translatorTab();
    translator::TranslatorTab* tab = f.tab();
    auto* bar = control<QScrollBar>(tab, "VBar");
    auto* page = control<translator::TilePageView>(tab, "innerpict");
    const struct {
        QString text;
        bool bar;
    } pastes[] = {{longPage(), true}, {QStringLiteral("中文"), false}, {longPage(), true}};
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.text.size());
        f.paste(p.text);
        EXPECT_EQ(bar->isVisible(), p.bar);
        if (!p.bar)
            continue;
        EXPECT_LT(bar->minimum(), 0);
        const int before = page->y();
        // Where the tiles leave the wheel, as the desktop's own wheel does.
        auto* frame = control<QFrame>(tab, "OuterPict");
        const QPoint at = frame->rect().center();
        QWheelEvent wheel(at, frame->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(frame, &wheel);
        EXPECT_LT(page->y(), before) << "the wheel moves the page up";
    }
    w.grab().save(QDir(testsupport::ProgramFixture::screenshotFolder()).filePath("main-translator-tab.png"));
}
