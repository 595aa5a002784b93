// The auto translator on an in-process clipboard with a recording voice:
// what a copied text does, when it waits, the caption labels, the voice and
// the window's start and end.
#include "AutoTranslatorFixture.h"
#include "support/FakeClipboardBackend.h"
#include "translator/PageTranslator.h"
#include "translator/ui/TilePageView.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using autotranslatorfixture::bar;
using autotranslatorfixture::caption;
using autotranslatorfixture::line;
using autotranslatorfixture::page;
using autotranslatorfixture::Program;
using translator::frmkina;

// A little more than two ticks of the poll: long enough for a text that
// would be taken to be taken.
constexpr int kQuietMilliseconds = 3 * frmkina::kPollMilliseconds;

// Made before the program, which takes it over.
struct FakeClipboard {
    testsupport::FakeClipboardBackend* backend = new testsupport::FakeClipboardBackend;
};

struct Fixture : FakeClipboard, Program {
    Fixture() : Program(std::unique_ptr<platform::ClipboardBackend>(backend)) {}

    // Shows the window and waits until a copied text has been read into its lines.
    bool copyAndWait(frmkina& w, const QString& text)
    {
        QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
        backend->copy(text);
        return lines.wait(5000);
    }
    int lastStream() const { return int(voice->spoken.size()); }
};

QColor textColor(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

void hover(QWidget* widget)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

TEST(AutoTranslatorTest, ACopiedTextIsPastedMarkedAndSpokenOnce)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    ASSERT_TRUE(f.copyAndWait(w, QStringLiteral("中文大人")));

    translator::PageTranslator* t = w.translator();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->page().size(), 4);
    EXPECT_EQ(translatorfixture::marked(t->page()), "中文");
    EXPECT_EQ(line(w, "Txtpinyin")->text(), "Zhong1 wen2");
    EXPECT_TRUE(line(w, "TxtTranslPage")->text().contains("Chinese"));
    ASSERT_EQ(f.voice->spoken.size(), 1);
    EXPECT_EQ(f.voice->spoken[0].text, "中文");
    EXPECT_EQ(f.voice->spoken[0].flags, translator::PageTranslator::kDefaultSpeakFlags);
    // Taken once: the clipboard was emptied by the paste.
    EXPECT_EQ(f.backend->clears, 1);
    EXPECT_FALSE(f.clipboard.current().has_value());

    // Once spoken, the word is unmarked and its lines stay.
    emit f.voice->endStream(f.lastStream());
    EXPECT_EQ(translatorfixture::marked(t->page()), "");
    EXPECT_EQ(line(w, "Txtpinyin")->text(), "Zhong1 wen2");
    EXPECT_FALSE(t->isBusy());

    // The same text copied again is new content and is read again.
    ASSERT_TRUE(f.copyAndWait(w, QStringLiteral("大人中文")));
    EXPECT_EQ(f.voice->spoken.last().text, "大人");
    EXPECT_EQ(f.backend->clears, 2);
}

TEST(AutoTranslatorTest, ASecretIsNeitherShownSpokenNorCleared)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
    f.backend->copy(QStringLiteral("中文"), {{platform::Clipboard::kSecretHintFormat, "secret"}});
    EXPECT_FALSE(lines.wait(kQuietMilliseconds));
    EXPECT_TRUE(f.voice->spoken.isEmpty());
    EXPECT_EQ(f.backend->clears, 0);
    EXPECT_EQ(w.translator() ? w.translator()->page().size() : 0, 0);
}

// A window that cannot be seen takes nothing; the text stays on the
// clipboard and is read once the window can be seen.
TEST(AutoTranslatorTest, AnUnseenWindowLeavesTheTextWaiting)
{
    struct Case {
        const char* name;
        void (*hide)(frmkina&);
        void (*bringBack)(frmkina&);
    };
    const Case cases[] = {
        {"never shown", [](frmkina&) {}, [](frmkina& w) { w.show(); }},
        {"minimised", [](frmkina& w) { w.showMinimized(); }, [](frmkina& w) { w.showNormal(); }},
        {"hidden", [](frmkina& w) { w.hide(); }, [](frmkina& w) { w.show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        frmkina& w = f.window();
        if (std::string(c.name) != "never shown")
            w.show();
        c.hide(w);
        QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
        f.backend->copy(QStringLiteral("中文"));
        EXPECT_FALSE(lines.wait(kQuietMilliseconds));
        EXPECT_TRUE(f.voice->spoken.isEmpty());
        EXPECT_EQ(f.backend->clears, 0);
        EXPECT_TRUE(f.clipboard.current().has_value());

        c.bringBack(w);
        ASSERT_TRUE(lines.wait(5000));
        ASSERT_EQ(f.voice->spoken.size(), 1);
        EXPECT_EQ(f.voice->spoken[0].text, "中文");
        EXPECT_EQ(f.backend->clears, 1);
    }
}

TEST(AutoTranslatorTest, ATextCopiedWhileAWordIsSpokenWaitsForTheEndOfIt)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    ASSERT_TRUE(f.copyAndWait(w, QStringLiteral("中文")));
    ASSERT_TRUE(w.translator()->isBusy());

    QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
    f.backend->copy(QStringLiteral("大人"));
    EXPECT_FALSE(lines.wait(kQuietMilliseconds));
    EXPECT_EQ(f.voice->spoken.size(), 1);
    EXPECT_EQ(f.backend->clears, 1);

    emit f.voice->endStream(f.lastStream());
    ASSERT_TRUE(lines.wait(5000));
    EXPECT_EQ(f.voice->spoken.last().text, "大人");
    EXPECT_EQ(f.backend->clears, 2);
}

TEST(AutoTranslatorTest, ThePollSwitchIsObeyed)
{
    Fixture f;
    frmkina& w = f.window();
    EXPECT_TRUE(w.clipboardPoll()); // on from creation
    w.setClipboardPoll(false);
    w.show();
    QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
    f.backend->copy(QStringLiteral("中文"));
    EXPECT_FALSE(lines.wait(kQuietMilliseconds));
    EXPECT_TRUE(f.voice->spoken.isEmpty());

    w.setClipboardPoll(true);
    ASSERT_TRUE(lines.wait(5000));
    EXPECT_EQ(f.voice->spoken.size(), 1);
}

TEST(AutoTranslatorTest, CaptionLabelsActAndTurnRedUnderTheMouse)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    // The desktop's highlight-text colour until the first hover.
    EXPECT_EQ(textColor(caption(w, "CmdBuild")), QGuiApplication::palette().color(QPalette::HighlightedText));

    hover(caption(w, "CmdBuild"));
    EXPECT_EQ(textColor(caption(w, "CmdBuild")), QColor(Qt::red));
    EXPECT_EQ(textColor(caption(w, "Label2")), QColor(Qt::white));
    hover(caption(w, "CmdSpeakAll"));
    EXPECT_EQ(textColor(caption(w, "CmdBuild")), QColor(Qt::white));
    EXPECT_EQ(textColor(caption(w, "CmdSpeakAll")), QColor(Qt::red));
    hover(line(w, "Txtpinyin"));
    EXPECT_EQ(textColor(caption(w, "CmdSpeakAll")), QColor(Qt::white));
    hover(caption(w, "BtnForward"));
    hover(page(w));
    EXPECT_EQ(textColor(caption(w, "BtnForward")), QColor(Qt::white));

    // A copied text read by the poll; a change of the translation line resets the colours too.
    hover(caption(w, "Label2"));
    ASSERT_TRUE(f.copyAndWait(w, QStringLiteral("中文大人")));
    EXPECT_EQ(textColor(caption(w, "Label2")), QColor(Qt::white));

    // "Save entry" while the word is marked: a row of List1, no message.
    QTest::mouseClick(caption(w, "Label2"), Qt::LeftButton);
    QSqlQuery rows = f.files.lists->run(QStringLiteral("SELECT Pinyin FROM List1"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), "Zhong1 wen2");
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Chinese Auto Translator");

    // Stop unmarks and keeps the lines; forward reads the next word.
    QTest::mouseClick(caption(w, "BtnSpeakStop"), Qt::LeftButton);
    EXPECT_EQ(translatorfixture::marked(w.translator()->page()), "");
    EXPECT_EQ(line(w, "Txtpinyin")->text(), "Zhong1 wen2");
    QTest::mouseClick(caption(w, "BtnForward"), Qt::LeftButton);
    EXPECT_EQ(f.voice->spoken.last().text, "大人");
    emit f.voice->endStream(f.lastStream());

    // "Start manual" reads from the first word again.
    QTest::mouseClick(caption(w, "CmdStartManual"), Qt::LeftButton);
    EXPECT_EQ(f.voice->spoken.last().text, "中文");
    emit f.voice->endStream(f.lastStream());

    // Speak all empties the lines and speaks the page.
    QTest::mouseClick(caption(w, "CmdSpeakAll"), Qt::LeftButton);
    EXPECT_EQ(f.voice->spoken.last().text, "中文大人");
    EXPECT_EQ(line(w, "Txtpinyin")->text(), "");
}

TEST(AutoTranslatorTest, SaveEntryWithoutTheStudyListSaysSoOnTheCaption)
{
    Fixture f;
    f.files.lists.reset();
    ASSERT_TRUE(QFile::remove(f.files.dir.filePath(QStringLiteral("vivovarivedovi.mdb"))));
    frmkina& w = f.window();
    w.show();
    ASSERT_TRUE(f.copyAndWait(w, QStringLiteral("中文")));
    QTest::mouseClick(caption(w, "Label2"), Qt::LeftButton);
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
    EXPECT_TRUE(w.windowTitle().startsWith("Chinese Auto Translator - Nothing saved"));
    EXPECT_TRUE(w.windowTitle().contains("vivovarivedovi.mdb"));
}

TEST(AutoTranslatorTest, LoadTakesTheMainWindowsRateAndThePreferredVoiceAndMakesList1Current)
{
    struct Case {
        const char* name;
        QList<platform::SpeechVoice> voices;
        int chosen; // -1: the engine's default is kept
    };
    const Case cases[] = {
        {"no Mandarin voice", {{"English", "en", "en"}, {"Cantonese", "yue", "yue"}}, -1},
        {"the Mandarin voice", {{"English", "en", "en"}, {"Mandarin", "cmn", "cmn"}}, 1},
        {"the last of two", {{"Mandarin", "cmn", "cmn"}, {"English", "en", "en"}, {"Mandarin 2", "cmn", "cmn2"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.voices = c.voices;
        frmkina& w = f.window();
        ASSERT_EQ(w.voice(), f.voice);
        EXPECT_EQ(f.voice->rateValue, 5);
        EXPECT_EQ(f.voice->current, c.chosen);
        EXPECT_EQ(f.state.currentListTable(), "List1");
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }
}

TEST(AutoTranslatorTest, VoiceEventsKeepTheSpeakingStateAndMoveTheMainWindowsVoice)
{
    Fixture f;
    frmkina& w = f.window();
    emit f.voice->startStream(1);
    EXPECT_TRUE(w.isSpeaking());
    EXPECT_FALSE(w.isPaused());
    line(w, "TextBox100")->setText("abc");
    line(w, "TextBox100")->setSelection(1, 2);
    emit f.voice->endStream(1);
    EXPECT_FALSE(w.isSpeaking());
    EXPECT_FALSE(w.isPaused());
    EXPECT_EQ(line(w, "TextBox100")->selectionLength(), 0);

    emit f.voice->voiceChange(1, "Mandarin");
    EXPECT_EQ(f.state.speech().selectedVoice(), 1); // the first of equal entries
    emit f.voice->voiceChange(1, "mandarin");
    EXPECT_EQ(f.state.speech().selectedVoice(), 1); // case counts: no change
    EXPECT_EQ(f.mainVoice->current, 1);             // the main window speaks with it
    EXPECT_EQ(f.voice->current, -1);                // the window's own voice stays
}

TEST(AutoTranslatorTest, AVoiceThatCannotStartEndsTheProgramWithTheMessage)
{
    Fixture f;
    f.voiceFailure = QStringLiteral("no speech engine");
    frmkina& w = f.window();
    ASSERT_EQ(f.dialogs.boxes.size(), 1);
    EXPECT_EQ(f.dialogs.boxes[0].title, "ZIVEve");
    EXPECT_EQ(f.dialogs.boxes[0].text, "Error in initialization: \r\n\r\nno speech engine\r\n\r\nShutting down.");
    EXPECT_EQ(f.terminatedWith, 1);
    EXPECT_EQ(w.voice(), nullptr);

    // What is left of the window does nothing, and nothing breaks.
    w.show();
    QSignalSpy lines(line(w, "TxtTranslPage"), &QLineEdit::textChanged);
    f.backend->copy(QStringLiteral("中文"));
    EXPECT_FALSE(lines.wait(kQuietMilliseconds));
    for (QLabel* label : {caption(w, "CmdBuild"), caption(w, "CmdStartManual"), caption(w, "BtnForward"),
                          caption(w, "CmdSpeakAll"), caption(w, "CmdSpeakTrans"), caption(w, "Label2")})
        QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(w.translator(), nullptr);
}

TEST(AutoTranslatorTest, CleanUpLeavesTheTopBandAndKeepsTheWindowShown)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    w.CleanUp();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());

    // Closing unloads it; the next use loads it anew, with a new voice.
    w.close();
    EXPECT_EQ(f.windows.find<windows::AutoTranslatorWindow>(), nullptr);
    frmkina& again = f.window();
    EXPECT_NE(again.voice(), nullptr);
    EXPECT_TRUE(again.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(AutoTranslatorTest, TheStripShowsOneRowAndItsBarFromTheThirdRowOn)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    const int perRow = page(w)->tilesPerRow();
    const struct {
        int rows;
        bool bar;
    } cases[] = {{1, false}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        QString text;
        for (int i = 0; i < perRow * (c.rows - 1) + 1; ++i)
            text += QStringLiteral("中");
        f.backend->copy(text);
        QTest::mouseClick(caption(w, "CmdBuild"), Qt::LeftButton);
        EXPECT_EQ(page(w)->pageHeight(), c.rows * page(w)->tilePixels());
        EXPECT_EQ(bar(w)->isVisible(), c.bar);
        EXPECT_EQ(testsupport::control<QFrame>(w, "OuterPict")->height(), page(w)->tilePixels());
    }
}

// A click reads in the character set chosen now, whatever it was at the paste.
TEST(AutoTranslatorTest, ATileClickLooksUpInTheCharacterSetChosenNow)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    w.setClipboardPoll(false);
    f.backend->copy(QStringLiteral("中国"));
    QTest::mouseClick(caption(w, "CmdBuild"), Qt::LeftButton);
    ASSERT_EQ(w.translator()->page().size(), 2);

    // The page was pasted in the simplified set; the user then chooses the
    // traditional one, and back. The word is found from either set (the
    // dictionary holds 中國, found under both keys).
    for (const bool simplified : {false, true}) {
        f.state.setSimplifiedCharacters(simplified);
        QTest::mouseClick(page(w), Qt::LeftButton, {}, page(w)->tileRect(0).center());
        EXPECT_EQ(w.translator()->simplified(), simplified);
        EXPECT_EQ(line(w, "Txtpinyin")->text(), "Zhong1 guo2");
    }
}

// A text longer than a page fills the page and says, on the caption, that
// the rest was left out; a text that fits says nothing.
TEST(AutoTranslatorTest, APageCutAtTheTileLimitSaysSo)
{
    Fixture f;
    frmkina& w = f.window();
    w.show();
    w.setClipboardPoll(false);
    const int limit = translator::TilePage::kMaxTiles;
    for (const int length : {limit + 1, limit}) {
        SCOPED_TRACE(length);
        f.backend->copy(QString(length, QChar(u'中')));
        QTest::mouseClick(caption(w, "CmdBuild"), Qt::LeftButton);
        EXPECT_EQ(w.translator()->page().size(), limit);
        EXPECT_EQ(w.windowTitle().contains(QString::number(limit)), length > limit) << w.windowTitle().toStdString();
    }
}

} // namespace
