// The "Dictionary" tab in the main window, on a small dictionary, with a
// voice that records what it is asked to say.
#include "dictionary/DictionaryFiles.h"
#include "dictionary/Schemas.h"
#include "dictionary/SearchFixture.h"
#include "exchange/MissingWordsFile.h"
#include "input/ToneMarks.h"
#include "shell/Globals.h"
#include "shell/ui/DictionaryTab.h"
#include "shell/ui/SettingsTab.h"
#include "shell/ui/omvandling.h"
#include "support/ProgramFixture.h"
#include "widgets/SpeechPanel.h"
#include "windows/CharacterCardWindow.h"
#include "windows/StrokeOrderViewerWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using shell::DictionaryTab;
using shell::omvandling;

namespace {

// Every text the RecordingVoice is asked to speak, in order; each Fixture clears it, so a test
// sees only its own speech.
QStringList spoken;

// A speech engine that starts without error and adds each requested text to spoken instead of
// sounding it; speak returns 1 for every call.
class RecordingVoice : public platform::SpeechEngine {
public:
    bool initialize(QString*) override { return true; }
    int speak(const QString& text, int, QString*) override
    {
        spoken << text;
        return 1;
    }
};

// Codes passed to the stroke order viewer, in click order; each Fixture clears it together with
// spoken.
QStringList viewerCodes;

// Replaces the real stroke order window so that Writehtml only records the code it is given.
class RecordingViewer : public windows::StrokeOrderViewerWindow {
public:
    using StrokeOrderViewerWindow::StrokeOrderViewerWindow;
    void Writehtml(const QString& code) override { viewerCodes << code; }
};

// Builds the program with a RecordingVoice, the small search dictionary and an opened study list
// file, then takes the main window and its Dictionary tab. Passing false deletes the word
// dictionary file before the window is made, so the tab has no dictionary to open.
struct Fixture : testsupport::ProgramFixture {
    explicit Fixture(bool withWords = true) : ProgramFixture([] { return std::make_unique<RecordingVoice>(); })
    {
        spoken.clear();
        viewerCodes.clear();
        // Registered before any window is made, so a click on a Strokes button opens a
        // RecordingViewer.
        windows.registerWindow<windows::StrokeOrderViewerWindow, RecordingViewer>();
        searchfixture::create(dir.path());
        const platform::Schema lists = dictionary::studyListSchema();
        // Opens the study list file with its schema before the window exists; the window later
        // reads List1 through Data1.
        platform::Database::open(dir.filePath(dictionary::studyListFile()), &lists);
        if (!withWords)
            QFile::remove(dir.filePath("kinesiskBIG5kod.mdb"));
        window = &windows.get<omvandling>();
        tab = window->dictionaryTab;
    }
    // Focus assertions need an active window, so this fails the test at once if activation does
    // not happen.
    void showActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    QString missingFile() const
    {
        QFile file(dir.filePath("text.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
    // The missing-word count as shown by the settings tab's LblNr label.
    QString missingCount() const { return window->settingsTab->LblNr->text(); }
    // The rows of "List1": Chinese, Pinyin, Translations.
    QStringList studyList() const
    {
        QStringList rows;
        // Ordering by ID makes the rows follow the order in which they were saved.
        QSqlQuery q = window->Data1->run("SELECT Chinese, Pinyin, Translations FROM List1 ORDER BY ID");
        while (q.next())
            rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
        return rows;
    }

    omvandling* window = nullptr;
    DictionaryTab* tab = nullptr;
};

} // namespace

TEST(DictionaryTabTest, EnglishSearchShowsCellsSpeaksAndSearchesMore)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    t->Text6->setText("fruit");
    // In one-row mode, Command5 fills the cells from the first English match: characters in
    // TextBox1, numbered pinyin in Text11, tone-marked pinyin in Text12, translations in Text25,
    // and one radical cell per character.
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "水果");
    EXPECT_EQ(t->Text11->text(), "shui3 guo3");
    EXPECT_EQ(t->Text12->text(), input::PinyinTrans("shui3 guo3"));
    // The translation text keeps the dictionary's commas and trailing spaces exactly as stored.
    EXPECT_EQ(t->Text25->text(), "fruit ,fresh fruit,  ");
    EXPECT_EQ(t->radnr[0]->text(), "85.0");
    EXPECT_EQ(t->radnr[1]->text(), "75.4");
    EXPECT_FALSE(t->Rad[0]->text().isEmpty());
    EXPECT_FALSE(t->CmdStrokes[0]->isHidden()); // 水 has an animation, 果 none
    EXPECT_TRUE(t->CmdStrokes[1]->isHidden());
    EXPECT_TRUE(t->Image3->isHidden());
    EXPECT_EQ(spoken, QStringList{"水果"});
    // foundCharacters holds the decimal code points of the shown characters: 27700 is 0x6C34 for 水
    // and 26524 is 0x679C for 果.
    EXPECT_EQ(shell::globals().foundCharacters, (QStringList{"27700", "26524"}));
    EXPECT_EQ(shell::globals().foundCount, 3);

    // The "Strokes" button plays its character's animation.
    QTest::mouseClick(t->CmdStrokes[0], Qt::LeftButton);
    // The viewer receives the same code point in "&H" hex with lower-case digits, so 27700 becomes
    // "&H6c34".
    EXPECT_EQ(viewerCodes, QStringList{"&H6c34"});

    // Command2 continues the same search. The next match, 果, replaces the first and is spoken too.
    // Because it has only one character, the second radical cell is emptied and the first Strokes
    // button is hidden.
    QTest::mouseClick(t->Command2, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "果");
    EXPECT_TRUE(t->CmdStrokes[0]->isHidden());
    EXPECT_EQ(t->radnr[1]->text(), "");
    EXPECT_EQ(spoken, (QStringList{"水果", "果"}));
    // Continuing past the last match shows the end message, empties the result and speaks nothing
    // more.
    QTest::mouseClick(t->Command2, Qt::LeftButton);
    EXPECT_EQ(t->Text11->text(), "No more records found in the database.");
    EXPECT_EQ(t->TextBox1->toPlainText(), "");
    EXPECT_EQ(spoken.size(), 2);
}

TEST(DictionaryTabTest, AWordNotFoundIsRecordedAndCounted)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    t->Text6->setText("xyzzy");
    // Pressing Return in Text6 starts the same English search as Command5.
    QTest::keyClick(t->Text6, Qt::Key_Return);
    EXPECT_EQ(t->Text11->text(), "Sorry, the word: 'xyzzy' could not be found in the database! Try another spelling.");
    // The text is left selected so that new typing replaces the word that was not found.
    EXPECT_EQ(t->Text6->selectedText(), "xyzzy");
    // Each missing word goes on its own line, in double quotes and ending in CR LF, and the
    // settings tab's count follows the file.
    EXPECT_EQ(f.missingFile(), "\"xyzzy\"\r\n");
    EXPECT_EQ(f.missingCount(), "1");
    t->Text8->setText("qqq1");
    // Keypad Enter in the pinyin box runs a pinyin search, and its missing word is appended after
    // the first.
    QTest::keyClick(t->Text8, Qt::Key_Enter);
    EXPECT_EQ(f.missingFile(), "\"xyzzy\"\r\n\"qqq1\"\r\n");
    EXPECT_EQ(f.missingCount(), "2");
    EXPECT_TRUE(spoken.isEmpty()); // nothing shown, nothing said
}

TEST(DictionaryTabTest, WithoutTheDictionaryNothingIsRecordedAsMissing)
{
    Fixture f(false);
    f.tab->Text6->setText("water");
    QTest::mouseClick(f.tab->Command5, Qt::LeftButton);
    EXPECT_EQ(f.tab->Text11->text(),
              "The dictionary is not available: the file \"kinesiskBIG5kod.mdb\" could not be opened.");
    // When the dictionary cannot be opened, nothing is written, so text.txt is never created.
    EXPECT_EQ(f.missingFile(), "<none>");
}

TEST(DictionaryTabTest, EachRowContinuesItsOwnSearch)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    t->Text6->setText("fruit");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    t->Text8->setText("shui3");
    // Command4 runs a pinyin search. The Command2 click after it still continues the English
    // search for "fruit" and shows its second match, 果.
    QTest::mouseClick(t->Command4, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "水");
    QTest::mouseClick(t->Command2, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "果");
    EXPECT_EQ(t->Text11->text(), "guo3");
}

TEST(DictionaryTabTest, ResultsSurviveTheFocusAfterSpeakingOnce)
{
    Fixture f;
    f.showActive();
    DictionaryTab* t = f.tab;
    t->Text6->setFocus(Qt::MouseFocusReason);
    t->Text6->setText("water");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    ASSERT_EQ(t->TextBox1->toPlainText(), "水");
    t->TextBox1->setFocus(Qt::OtherFocusReason); // where spoken words are marked

    // The voice's end-of-stream signal, emitted here directly, returns the focus to Text6 and
    // leaves the result and the radical cells in place.
    emit f.window->settingsTab->FrameVoice->voice()->endStream(1);
    EXPECT_TRUE(t->Text6->hasFocus());
    EXPECT_EQ(t->TextBox1->toPlainText(), "水");
    EXPECT_EQ(t->Rad[0]->text().isEmpty(), false);

    t->Text8->setFocus(Qt::MouseFocusReason); // the next visit clears
    // Entering Text8 after that clears the result, the English box, the status line and the
    // radical cells.
    EXPECT_EQ(t->TextBox1->toPlainText(), "");
    EXPECT_EQ(t->Text6->text(), "");
    EXPECT_EQ(t->Text11->text(), "");
    EXPECT_EQ(t->Rad[0]->text(), "");

    // A click into the pinyin box selects all of it.
    t->Text8->setText("ni3 hao3");
    QTest::mouseClick(t->Text8, Qt::LeftButton);
    EXPECT_EQ(t->Text8->selectedText(), "ni3 hao3");
    // The click selected everything, so typing replaces it; the apostrophe is dropped, turning
    // "it's" into "its".
    QTest::keyClicks(t->Text8, "it's");
    EXPECT_EQ(t->Text8->text(), "its");
}

TEST(DictionaryTabTest, ViewAllListsEveryWordWithoutSpeaking)
{
    Fixture f;
    f.showActive();
    DictionaryTab* t = f.tab;
    // With Check2 set, every match becomes one line of "characters ,pinyin ,translations ," plus a
    // newline. Nothing is spoken, and the focus and cursor go to the start of the result box.
    f.window->settingsTab->Check2->setChecked(true);
    t->Text6->setText("fruit");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "水果 ,shui3 guo3 ,fruit ,fresh fruit ,\n果 ,guo3 ,fruit ,result ,\n");
    EXPECT_EQ(t->Text11->text(), "Found: 2 entries.");
    EXPECT_TRUE(t->TextBox1->hasFocus());
    EXPECT_EQ(t->TextBox1->textCursor().position(), 0);
    EXPECT_TRUE(spoken.isEmpty());

    // Emptying the list takes the focus into the result box as well.
    t->Text8->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(t->TextBox1->toPlainText(), "");
    EXPECT_TRUE(t->TextBox1->hasFocus());
}

TEST(DictionaryTabTest, RadicalAndStrokeRows)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    t->Text21->setText("2.3");
    // Command9 and Command17 each search on Text21's text, but Enter in that box starts neither.
    QTest::keyClick(t->Text21, Qt::Key_Return); // Enter starts nothing
    EXPECT_EQ(t->Text11->text(), "");
    QTest::mouseClick(t->Command9, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "中 ,zhong1 ,middle, center, \n丰 ,feng1 ,abundant, \n");
    EXPECT_EQ(t->Text11->text(), "Found: 2 entries.");
    t->Text21->setText("20");
    QTest::mouseClick(t->Command17, Qt::LeftButton);
    // Above 49 matches, only the first 49 are listed; 49 lines plus the empty block after the last
    // newline give a blockCount of 50.
    EXPECT_EQ(t->Text11->text(), "Found: 60 entries; only the first 49 are listed.");
    EXPECT_EQ(t->TextBox1->document()->blockCount(), 50);
}

TEST(DictionaryTabTest, ReturningToTheTabKeepsTheResults)
{
    Fixture f;
    f.showActive();
    DictionaryTab* t = f.tab;
    t->Text6->setFocus(Qt::MouseFocusReason);
    t->Text6->setText("water");
    QTest::keyClick(t->Text6, Qt::Key_Return);
    // Index 5 of SSTab1 is the Settings tab.
    f.window->SSTab1->setCurrentIndex(5);
    f.window->settingsTab->Check2->setFocus(Qt::MouseFocusReason);
    f.window->SSTab1->setCurrentIndex(0); // the focus goes back to the English box
    ASSERT_TRUE(t->Text6->hasFocus());
    EXPECT_EQ(t->TextBox1->toPlainText(), "水");
}

TEST(DictionaryTabTest, SaveToStudyListStoresTheFoundWordOnceInTheChosenSet)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    ASSERT_NE(f.window->Data1, nullptr);
    QTest::mouseClick(t->Command12, Qt::LeftButton); // before any search: nothing
    EXPECT_TRUE(f.studyList().isEmpty());

    // The Chinese column stores each character's searchfixture::number followed by ":", so 中国 and
    // 中國 give different texts.
    const QString simplified = searchfixture::number(u'中') + ":" + searchfixture::number(u'国') + ":";
    const QString traditional = searchfixture::number(u'中') + ":" + searchfixture::number(u'國') + ":";
    // The same "China" search is saved once with Check1 set and once with it cleared, which gives
    // one row for each character set.
    for (bool simplifiedSet : {true, false}) {
        f.window->settingsTab->Check1->setChecked(simplifiedSet);
        t->Text6->setText("China");
        QTest::mouseClick(t->Command5, Qt::LeftButton);
        QTest::mouseClick(t->Command12, Qt::LeftButton);
        // Saving clears foundCharacters and foundCount, so the second click finds nothing to
        // store.
        EXPECT_TRUE(shell::globals().foundCharacters.isEmpty());
        EXPECT_EQ(shell::globals().foundCount, 0);
        QTest::mouseClick(t->Command12, Qt::LeftButton); // the second save stores nothing
    }
    // The tone-marked pinyin and translations still shown after the last save; both expected rows
    // share them.
    const QString rest = "|" + t->Text12->text() + "|" + t->Text25->text();
    EXPECT_EQ(f.studyList(), (QStringList{simplified + rest, traditional + rest}));
}

TEST(DictionaryTabTest, ToggleButtonsFlipTheOptionsTheirFacesAndTheSearches)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    shell::SettingsTab* s = f.window->settingsTab;
    s->Check2->setChecked(false);
    s->Check3->setChecked(true);
    s->AutoSpeak->setChecked(true);

    // Command8 flips Check3 and shows "~" when it is cleared and "=" when it is set. With it
    // cleared, "fres" matches 水果 through "fresh fruit"; with it set, the same text is not found.
    QTest::mouseClick(t->Command8, Qt::LeftButton); // wildcard
    EXPECT_FALSE(s->Check3->isChecked());
    EXPECT_EQ(t->Command8->text(), "~");
    t->Text6->setText("fres");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    EXPECT_EQ(t->TextBox1->toPlainText(), "水果");
    QTest::mouseClick(t->Command8, Qt::LeftButton); // exact again: "fres" is no word
    EXPECT_EQ(t->Command8->text(), "=");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    EXPECT_TRUE(t->Text11->text().startsWith("Sorry")) << t->Text11->text().toStdString();

    const QString voiceOn = t->Command20->text();
    const QString oneRow = t->Command21->text();
    // Command21 sets Check2 and clears AutoSpeak in one click, changing both buttons' faces; the
    // second click clears only Check2.
    QTest::mouseClick(t->Command21, Qt::LeftButton); // all rows: speaking goes off
    EXPECT_TRUE(s->Check2->isChecked());
    EXPECT_FALSE(s->AutoSpeak->isChecked());
    EXPECT_NE(t->Command21->text(), oneRow);
    EXPECT_NE(t->Command20->text(), voiceOn);
    QTest::mouseClick(t->Command21, Qt::LeftButton); // back to one row: speaking stays off
    EXPECT_FALSE(s->Check2->isChecked());
    EXPECT_FALSE(s->AutoSpeak->isChecked());
    EXPECT_EQ(t->Command21->text(), oneRow);
    spoken.clear();
    t->Text6->setText("water");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    EXPECT_TRUE(spoken.isEmpty());
    // Command20 turns AutoSpeak back on and restores its face, so the next search speaks again.
    QTest::mouseClick(t->Command20, Qt::LeftButton); // voice on
    EXPECT_TRUE(s->AutoSpeak->isChecked());
    EXPECT_EQ(t->Command20->text(), voiceOn);
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    EXPECT_EQ(spoken, QStringList{"水"});

    const QString face = t->Command14->text();
    // Two clicks on Command14 bring its face back to where it started.
    QTest::mouseClick(t->Command14, Qt::LeftButton);
    EXPECT_NE(t->Command14->text(), face);
    QTest::mouseClick(t->Command14, Qt::LeftButton);
    EXPECT_EQ(t->Command14->text(), face);
}

TEST(DictionaryTabTest, CharacterInfoOpensTheCardOnlyAfterAnEnglishSearchInOneRowMode)
{
    Fixture f;
    DictionaryTab* t = f.tab;
    f.window->settingsTab->Check2->setChecked(false);
    t->Text8->setText("guo3");
    QTest::mouseClick(t->Command4, Qt::LeftButton);
    QTest::mouseClick(t->Command29, Qt::LeftButton); // the English box is empty
    EXPECT_EQ(f.windows.find<windows::CharacterCardWindow>(), nullptr);

    t->Text6->setText("fruit");
    QTest::mouseClick(t->Command5, Qt::LeftButton);
    f.window->settingsTab->Check2->setChecked(true);
    QTest::mouseClick(t->Command29, Qt::LeftButton); // all rows
    EXPECT_EQ(f.windows.find<windows::CharacterCardWindow>(), nullptr);
    f.window->settingsTab->Check2->setChecked(false);
    // Command29 opens the character card only now, after an English search in one-row mode. Its
    // first label holds the first character's translation, "water,".
    QTest::mouseClick(t->Command29, Qt::LeftButton);
    auto* card = f.windows.find<windows::CharacterCardWindow>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    auto* first = card->findChild<QLabel*>("LblTxt0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "water,");
}
