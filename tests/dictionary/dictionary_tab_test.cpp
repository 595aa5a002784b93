// The "Dictionary" tab in the main window, on a small dictionary, with a
// voice that records what it is asked to say.
#include "dictionary/DictionaryFiles.h"
#include "dictionary/Schemas.h"
#include "dictionary/SearchFixture.h"
#include "dictionary/ui/DictionaryTab.h"
#include "input/ToneMarks.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"
#include "widgets/SpeechPanel.h"
#include "windows/CharacterCardWindow.h"
#include "windows/StrokeOrderViewerWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using dictionary::DictionaryTab;
using shell::omvandling;
using testsupport::control;

namespace {

// Collects every text the recording voice is asked to say. Each Fixture clears it, so a test sees
// only its own speech.
QStringList spoken;

class RecordingVoice : public platform::SpeechEngine {
public:
    bool initialize(QString*) override { return true; }
    // Nothing is spoken; the text is recorded and 1 is returned.
    int speak(const QString& text, int, QString*) override
    {
        spoken << text;
        return 1;
    }
};

// Codes the stroke order viewer was asked to animate, cleared by each Fixture.
QStringList viewerCodes;

class RecordingViewer : public windows::StrokeOrderViewerWindow {
public:
    using StrokeOrderViewerWindow::StrokeOrderViewerWindow;
    // Records the code instead of building a page, so a test can see which character's animation
    // was requested.
    void Writehtml(const QString& code) override { viewerCodes << code; }
};

struct Fixture : testsupport::ProgramFixture {
    // The recording voice, the viewer override, the small dictionary files and the study list are
    // all set up before the main window is fetched.
    explicit Fixture(bool withWords = true) : ProgramFixture([] { return std::make_unique<RecordingVoice>(); })
    {
        spoken.clear();
        viewerCodes.clear();
        windows.registerWindow<windows::StrokeOrderViewerWindow, RecordingViewer>();
        searchfixture::create(dir.path());
        const platform::Schema lists = dictionary::studyListSchema();
        // Opening the study list with its schema leaves the file in place for the window; the
        // returned database is not kept.
        platform::Database::open(dir.filePath(dictionary::studyListFile()), &lists);
        if (!withWords)
            QFile::remove(dir.filePath("kinesiskBIG5kod.mdb"));
        window = &windows.get<omvandling>();
        tab = control<DictionaryTab>(window, "dictionaryTab");
    }
    void showActive()
    {
        window->show();
        window->activateWindow();
        // Focus checks only hold in an active window, so the focus tests wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // A click where the user sees the control, through the window at its
    // opening size: it must be the control that is under that point.
    void clickOn(QWidget* control) const
    {
        // The control's centre is mapped into window coordinates, and the test asserts nothing
        // else covers that point. The click then goes through the window handle, so Qt routes it
        // as it would a real click.
        const QPoint at = control->mapTo(window, control->rect().center());
        ASSERT_EQ(window->childAt(at), control) << control->objectName().toStdString();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }
    // Keys go where the focus is, as the user's do.
    void type(const QString& text) const
    {
        // Each character is sent as a Latin-1 key to the window, reaching whichever widget has the
        // focus.
        for (QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }
    QString missingFile() const
    {
        QFile file(dir.filePath("text.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
    // LblNr shows how many unfound words have been recorded.
    QString missingCount() const { return control<QLabel>(window, "LblNr")->text(); }
    // The rows of "List1": Chinese, Pinyin, Translations.
    QStringList studyList() const
    {
        QStringList rows;
        // Rows are ordered by ID, so they compare in the order they were saved.
        QSqlQuery q = window->studyList()->run("SELECT Chinese, Pinyin, Translations FROM List1 ORDER BY ID");
        while (q.next())
            rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        return rows;
    }

    // A control of the tab, and one of the "Settings" tab.
    QLineEdit* box(const char* name) const { return control<QLineEdit>(tab, name); }
    // Fetches one member of an indexed row of controls, such as the per-character cells or Strokes
    // buttons.
    QLineEdit* cell(const char* name, int index) const { return control<QLineEdit>(*tab, name, index); }
    QPushButton* button(const char* name) const { return control<QPushButton>(tab, name); }
    QPushButton* strokes(int index) const { return control<QPushButton>(*tab, "CmdStrokes", index); }
    QPlainTextEdit* result() const { return control<QPlainTextEdit>(tab, "TextBox1"); }
    // The check boxes sit on the Settings tab, so they are looked up in the whole window.
    QCheckBox* setting(const char* name) const { return control<QCheckBox>(window, name); }

    omvandling* window = nullptr;
    DictionaryTab* tab = nullptr;
};

} // namespace

TEST(DictionaryTabTest, EnglishSearchShowsCellsSpeaksAndSearchesMore)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    f.box("Text6")->setText("fruit");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    // The result holds the characters, while the pinyin, toned pinyin and translations fill their
    // own boxes. Each character gets its radical cells.
    EXPECT_EQ(f.result()->toPlainText(), "水果");
    EXPECT_EQ(f.box("Text11")->text(), "shui3 guo3");
    EXPECT_EQ(f.box("Text12")->text(), input::PinyinTrans("shui3 guo3"));
    EXPECT_EQ(f.box("Text25")->text(), "fruit ,fresh fruit,  ");
    EXPECT_EQ(f.cell("radnr", 0)->text(), "85.0");
    EXPECT_EQ(f.cell("radnr", 1)->text(), "75.4");
    EXPECT_FALSE(f.cell("Rad", 0)->text().isEmpty());
    EXPECT_FALSE(f.strokes(0)->isHidden()); // 水 has an animation, 果 none
    EXPECT_TRUE(f.strokes(1)->isHidden());
    EXPECT_TRUE(control<QLabel>(f.tab, "Image3")->isHidden());
    EXPECT_EQ(spoken, QStringList{"水果"});
    // The found characters are their numbers: 0x6C34 is 27700 and 0x679C is 26524.
    EXPECT_EQ(t->foundCharacters(), (QStringList{"27700", "26524"}));
    EXPECT_EQ(t->foundCount(), 3);

    // The "Strokes" button plays its character's animation.
    QTest::mouseClick(f.strokes(0), Qt::LeftButton);
    EXPECT_EQ(viewerCodes, QStringList{"&H6c34"});

    // Command2 moves to the next match, 果. With one character, the second cell empties and its
    // Strokes button hides; the new word is spoken too.
    QTest::mouseClick(f.button("Command2"), Qt::LeftButton);
    EXPECT_EQ(f.result()->toPlainText(), "果");
    EXPECT_TRUE(f.strokes(0)->isHidden());
    EXPECT_EQ(f.cell("radnr", 1)->text(), "");
    EXPECT_EQ(spoken, (QStringList{"水果", "果"}));
    // Past the last match, the message replaces the pinyin, the result empties and nothing more is
    // spoken.
    QTest::mouseClick(f.button("Command2"), Qt::LeftButton);
    EXPECT_EQ(f.box("Text11")->text(), "No more records found in the database.");
    EXPECT_EQ(f.result()->toPlainText(), "");
    EXPECT_EQ(spoken.size(), 2);
}

TEST(DictionaryTabTest, AWordNotFoundIsRecordedAndCounted)
{
    Fixture f;
    f.box("Text6")->setText("xyzzy");
    // Return in the English box starts the search. The unfound word stays selected for retyping,
    // is appended quoted with CRLF to text.txt, and raises the count; Enter in the pinyin box does
    // the same.
    QTest::keyClick(f.box("Text6"), Qt::Key_Return);
    EXPECT_EQ(f.box("Text11")->text(),
              "Sorry, the word: 'xyzzy' could not be found in the database! Try another spelling.");
    EXPECT_EQ(f.box("Text6")->selectedText(), "xyzzy");
    EXPECT_EQ(f.missingFile(), "\"xyzzy\"\r\n");
    EXPECT_EQ(f.missingCount(), "1");
    f.box("Text8")->setText("qqq1");
    QTest::keyClick(f.box("Text8"), Qt::Key_Enter);
    EXPECT_EQ(f.missingFile(), "\"xyzzy\"\r\n\"qqq1\"\r\n");
    EXPECT_EQ(f.missingCount(), "2");
    EXPECT_TRUE(spoken.isEmpty()); // nothing shown, nothing said
}

TEST(DictionaryTabTest, WithoutTheDictionaryNothingIsRecordedAsMissing)
{
    Fixture f(false);
    f.box("Text6")->setText("water");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    // The word was never looked up, so it is not recorded as missing.
    EXPECT_EQ(f.box("Text11")->text(),
              "The dictionary is not available: the file \"kinesiskBIG5kod.mdb\" could not be opened.");
    EXPECT_EQ(f.missingFile(), "<none>");
}

TEST(DictionaryTabTest, EachRowContinuesItsOwnSearch)
{
    Fixture f;
    f.box("Text6")->setText("fruit");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    f.box("Text8")->setText("shui3");
    QTest::mouseClick(f.button("Command4"), Qt::LeftButton);
    EXPECT_EQ(f.result()->toPlainText(), "水");
    // Command2 continues the English search, whose next match is 果, though a pinyin search ran in
    // between.
    QTest::mouseClick(f.button("Command2"), Qt::LeftButton);
    EXPECT_EQ(f.result()->toPlainText(), "果");
    EXPECT_EQ(f.box("Text11")->text(), "guo3");
}

TEST(DictionaryTabTest, ResultsSurviveTheFocusAfterSpeakingOnce)
{
    Fixture f;
    f.showActive();
    f.box("Text6")->setFocus(Qt::MouseFocusReason);
    f.box("Text6")->setText("water");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    ASSERT_EQ(f.result()->toPlainText(), "水");
    f.result()->setFocus(Qt::OtherFocusReason); // where spoken words are marked

    // Emitting endStream acts as the voice finishing. The focus then returns to the English box,
    // and the results stay.
    emit control<widgets::SpeechPanel>(f.window, "FrameVoice")->session().voice()->endStream(1);
    EXPECT_TRUE(f.box("Text6")->hasFocus());
    EXPECT_EQ(f.result()->toPlainText(), "水");
    EXPECT_EQ(f.cell("Rad", 0)->text().isEmpty(), false);

    // Going to the pinyin box afterwards empties the result, the English and pinyin boxes and the
    // cells.
    f.box("Text8")->setFocus(Qt::MouseFocusReason); // the next visit clears
    EXPECT_EQ(f.result()->toPlainText(), "");
    EXPECT_EQ(f.box("Text6")->text(), "");
    EXPECT_EQ(f.box("Text11")->text(), "");
    EXPECT_EQ(f.cell("Rad", 0)->text(), "");

    // A click into the pinyin box selects all of it.
    f.box("Text8")->setText("ni3 hao3");
    QTest::mouseClick(f.box("Text8"), Qt::LeftButton);
    EXPECT_EQ(f.box("Text8")->selectedText(), "ni3 hao3");
    // The apostrophe is dropped, so "it's" becomes "its".
    QTest::keyClicks(f.box("Text8"), "it's");
    EXPECT_EQ(f.box("Text8")->text(), "its");
}

TEST(DictionaryTabTest, ViewAllListsEveryWordWithoutSpeaking)
{
    Fixture f;
    f.showActive();
    // With Check2 on, every match is listed, one word per line. The focus goes to the list with
    // its cursor at the start, and nothing is spoken.
    f.setting("Check2")->setChecked(true);
    f.box("Text6")->setText("fruit");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    EXPECT_EQ(f.result()->toPlainText(), "水果 ,shui3 guo3 ,fruit ,fresh fruit ,\n果 ,guo3 ,fruit ,result ,\n");
    EXPECT_EQ(f.box("Text11")->text(), "Found: 2 entries.");
    EXPECT_TRUE(f.result()->hasFocus());
    EXPECT_EQ(f.result()->textCursor().position(), 0);
    EXPECT_TRUE(spoken.isEmpty());

    // Emptying the list leaves the focus in the box the user went to.
    f.box("Text8")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(f.result()->toPlainText(), "");
    EXPECT_TRUE(f.box("Text8")->hasFocus());
}

TEST(DictionaryTabTest, WithViewAllTheWordsTypedStayInTheSearchBoxes)
{
    Fixture f;
    f.showActive();
    f.clickOn(f.button("Command21")); // "View all results" on
    ASSERT_TRUE(f.setting("Check2")->isChecked());

    // Each round clicks into a box while a list stands, which empties the
    // list; the word typed and Enter must still reach the box.
    const struct {
        const char* box;
        const char* word;
        QString firstLine;
        const char* count;
    } rounds[] = {
        {"Text6", "fruit", "水果 ,shui3 guo3 ,fruit ,fresh fruit ,", "Found: 2 entries."},
        {"Text8", "kou3", "口", "Found: 1 entries."},
        {"Text6", "water", "水 ,shui3 ,water ,river ,", "Found: 1 entries."},
    };
    // Each round clicks into a box, types the word through the window and presses Return. The
    // word, the focus, the first line, the count and a cursor at the start are all checked.
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.word);
        f.clickOn(f.box(r.box));
        ASSERT_TRUE(f.box(r.box)->hasFocus());
        f.type(r.word);
        QTest::keyClick(f.window->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(f.box(r.box)->text(), r.word);
        EXPECT_TRUE(f.box(r.box)->hasFocus());
        EXPECT_TRUE(f.result()->toPlainText().startsWith(r.firstLine)) << f.result()->toPlainText().toStdString();
        EXPECT_EQ(f.box("Text11")->text(), r.count);
        EXPECT_EQ(f.result()->textCursor().position(), 0); // shown from its first line
    }
}

TEST(DictionaryTabTest, RadicalAndStrokeRows)
{
    Fixture f;
    f.box("Text21")->setText("2.3");
    // Only the buttons start these searches: Command9 by radical and strokes, Command17 by stroke
    // count.
    QTest::keyClick(f.box("Text21"), Qt::Key_Return); // Enter starts nothing
    EXPECT_EQ(f.box("Text11")->text(), "");
    QTest::mouseClick(f.button("Command9"), Qt::LeftButton);
    EXPECT_EQ(f.result()->toPlainText(), "中 ,zhong1 ,middle, center, \n丰 ,feng1 ,abundant, \n");
    EXPECT_EQ(f.box("Text11")->text(), "Found: 2 entries.");
    f.box("Text21")->setText("20");
    QTest::mouseClick(f.button("Command17"), Qt::LeftButton);
    EXPECT_EQ(f.box("Text11")->text(), "Found: 60 entries; only the first 49 are listed.");
    // 49 lines, each ending in a line break, leave a final empty block, giving 50 blocks.
    EXPECT_EQ(f.result()->document()->blockCount(), 50);
}

TEST(DictionaryTabTest, ReturningToTheTabKeepsTheResults)
{
    Fixture f;
    f.showActive();
    f.box("Text6")->setFocus(Qt::MouseFocusReason);
    f.box("Text6")->setText("water");
    QTest::keyClick(f.box("Text6"), Qt::Key_Return);
    auto* tabs = control<QTabWidget>(f.window, "SSTab1");
    // Switching to tab 5 and focusing a setting there must not clear the dictionary results.
    tabs->setCurrentIndex(5);
    f.setting("Check2")->setFocus(Qt::MouseFocusReason);
    tabs->setCurrentIndex(0); // the focus goes back to the English box
    ASSERT_TRUE(f.box("Text6")->hasFocus());
    EXPECT_EQ(f.result()->toPlainText(), "水");
}

TEST(DictionaryTabTest, SaveToStudyListStoresTheFoundWordOnceInTheChosenSet)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    ASSERT_NE(f.window->studyList(), nullptr);
    // A save before any search stores nothing.
    QTest::mouseClick(f.button("Command12"), Qt::LeftButton); // before any search: nothing
    EXPECT_TRUE(f.studyList().isEmpty());

    const QString simplified = searchfixture::number(u'中') + ":" + searchfixture::number(u'国') + ":";
    const QString traditional = searchfixture::number(u'中') + ":" + searchfixture::number(u'國') + ":";
    // The save runs once with the simplified set and once with the traditional set. The stored
    // characters are numbers joined by colons, with 国 or 國 by set. Each save empties the found
    // characters, so the second click stores nothing.
    for (bool simplifiedSet : {true, false}) {
        f.setting("Check1")->setChecked(simplifiedSet);
        f.box("Text6")->setText("China");
        QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
        QTest::mouseClick(f.button("Command12"), Qt::LeftButton);
        EXPECT_TRUE(t->foundCharacters().isEmpty());
        EXPECT_EQ(t->foundCount(), 0);
        QTest::mouseClick(f.button("Command12"), Qt::LeftButton); // the second save stores nothing
    }
    // Both searches were for the same word, so the last pinyin and translations apply to both
    // rows.
    const QString rest = "|" + f.box("Text12")->text() + "|" + f.box("Text25")->text();
    EXPECT_EQ(f.studyList(), (QStringList{simplified + rest, traditional + rest}));
}

TEST(DictionaryTabTest, ToggleButtonsFlipTheOptionsTheirFacesAndTheSearches)
{
    Fixture f;
    f.setting("Check2")->setChecked(false);
    f.setting("Check3")->setChecked(true);
    f.setting("AutoSpeak")->setChecked(true);

    // Command8 turns Check3 off and shows "~". The prefix "fres" then matches 水果 through "fresh
    // fruit"; "=" restores exact matching.
    QTest::mouseClick(f.button("Command8"), Qt::LeftButton); // wildcard
    EXPECT_FALSE(f.setting("Check3")->isChecked());
    EXPECT_EQ(f.button("Command8")->text(), "~");
    f.box("Text6")->setText("fres");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    EXPECT_EQ(f.result()->toPlainText(), "水果");
    QTest::mouseClick(f.button("Command8"), Qt::LeftButton); // exact again: "fres" is no word
    EXPECT_EQ(f.button("Command8")->text(), "=");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    EXPECT_TRUE(f.box("Text11")->text().startsWith("Sorry")) << f.box("Text11")->text().toStdString();

    const QString voiceOn = f.button("Command20")->text();
    const QString oneRow = f.button("Command21")->text();
    // Turning on all rows also turns AutoSpeak off and changes both button faces. Turning all rows
    // off again leaves the voice off until Command20 turns it on.
    QTest::mouseClick(f.button("Command21"), Qt::LeftButton); // all rows: speaking goes off
    EXPECT_TRUE(f.setting("Check2")->isChecked());
    EXPECT_FALSE(f.setting("AutoSpeak")->isChecked());
    EXPECT_NE(f.button("Command21")->text(), oneRow);
    EXPECT_NE(f.button("Command20")->text(), voiceOn);
    QTest::mouseClick(f.button("Command21"), Qt::LeftButton); // back to one row: speaking stays off
    EXPECT_FALSE(f.setting("Check2")->isChecked());
    EXPECT_FALSE(f.setting("AutoSpeak")->isChecked());
    EXPECT_EQ(f.button("Command21")->text(), oneRow);
    spoken.clear();
    f.box("Text6")->setText("water");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    EXPECT_TRUE(spoken.isEmpty());
    QTest::mouseClick(f.button("Command20"), Qt::LeftButton); // voice on
    EXPECT_TRUE(f.setting("AutoSpeak")->isChecked());
    EXPECT_EQ(f.button("Command20")->text(), voiceOn);
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    EXPECT_EQ(spoken, QStringList{"水"});

    // Command14 only flips its face; two clicks restore it.
    const QString face = f.button("Command14")->text();
    QTest::mouseClick(f.button("Command14"), Qt::LeftButton);
    EXPECT_NE(f.button("Command14")->text(), face);
    QTest::mouseClick(f.button("Command14"), Qt::LeftButton);
    EXPECT_EQ(f.button("Command14")->text(), face);
}

TEST(DictionaryTabTest, CharacterInfoOpensTheCardOnlyAfterAnEnglishSearchInOneRowMode)
{
    Fixture f;
    f.setting("Check2")->setChecked(false);
    f.box("Text8")->setText("guo3");
    // A pinyin search leaves the English box empty, so the card does not open.
    QTest::mouseClick(f.button("Command4"), Qt::LeftButton);
    QTest::mouseClick(f.button("Command29"), Qt::LeftButton); // the English box is empty
    EXPECT_EQ(f.windows.find<windows::CharacterCardWindow>(), nullptr);

    f.box("Text6")->setText("fruit");
    QTest::mouseClick(f.button("Command5"), Qt::LeftButton);
    f.setting("Check2")->setChecked(true);
    // With all rows shown the card stays closed. It opens only in one-row mode, with the values of
    // the first found character, 水.
    QTest::mouseClick(f.button("Command29"), Qt::LeftButton); // all rows
    EXPECT_EQ(f.windows.find<windows::CharacterCardWindow>(), nullptr);
    f.setting("Check2")->setChecked(false);
    QTest::mouseClick(f.button("Command29"), Qt::LeftButton);
    auto* card = f.windows.find<windows::CharacterCardWindow>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    auto* first = card->findChild<QLabel*>("LblTxt_0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "water,");
}
