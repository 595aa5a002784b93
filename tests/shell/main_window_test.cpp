/*
 * Tests the main window omvandling through ProgramFixture. It covers the tab strip the window
 * opens on, the settings it reads from and writes back to Ownsettings.mdb, the missing-word count,
 * and a voice that cannot start. It also checks how the auto translator and the Translator tab
 * share the main window's dictionaries, rate, voices and character set. FakeEngine fails to start
 * with a given message, CountingTranslator counts how often the auto translator is built, and
 * Fixture::set stores raw column values before the window loads them.
 */
#include "dictionary/ui/AutoLookupTab.h"
#include "exchange/MissingWordsFile.h"
#include "platform/Database.h"
#include "shell/MainSettings.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/FakeSpeechEngine.h"
#include "support/ProgramFixture.h"
#include "translator/TranslatorFixture.h"
#include "translator/ui/TranslatorTab.h"
#include "translator/ui/frmkina.h"
#include "widgets/SpeechPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSqlQuery>
#include <QTabWidget>
#include <gtest/gtest.h>

using shell::MainSettings;
using shell::omvandling;
using testsupport::control;

namespace {

class FakeEngine : public platform::SpeechEngine {
public:
    explicit FakeEngine(QString failure) : m_failure(std::move(failure)) {}
    // Starts without error when m_failure is empty; otherwise it reports m_failure through error
    // and returns false.
    bool initialize(QString* error) override
    {
        if (m_failure.isEmpty())
            return true;
        *error = m_failure;
        return false;
    }

private:
    QString m_failure;
};

// A global that each CountingTranslator construction increments, so a test must reset it before
// counting.
int translatorsMade = 0;

class CountingTranslator : public translator::frmkina {
public:
    explicit CountingTranslator(platform::AppContext& context) : frmkina(context) { ++translatorsMade; }
};

struct Fixture : testsupport::ProgramFixture {
    explicit Fixture(QString voiceFailure = {})
        : ProgramFixture([voiceFailure] { return std::make_unique<FakeEngine>(voiceFailure); })
    {
        // Registered so that every auto translator the program builds is a CountingTranslator.
        windows.registerWindow<windows::AutoTranslatorWindow, CountingTranslator>();
    }

    QVariant column(const QString& name) const { return ProgramFixture::column("Ownsettings.mdb", "Settings", name); }
    void set(const QString& assignments) const
    {
        // load runs first so that the file and its row exist before the raw UPDATE. This lets
        // tests store values the window never writes, such as NULL or 2.
        MainSettings::load(dir.path());
        auto db = platform::Database::open(dir.filePath("Ownsettings.mdb"), nullptr);
        db->run(QStringLiteral("UPDATE Settings SET ") + assignments);
    }
};

} // namespace

TEST(MainWindowTest, OpensOnTheDictionaryTabOfSeven)
{
    Fixture f;
    omvandling& w = f.windows.get<omvandling>();
    EXPECT_EQ(w.windowTitle(), "Free Velmora from Quorvath");
    auto* strip = control<QTabWidget>(w, "SSTab1");
    QStringList tabs;
    for (int i = 0; i < strip->count(); ++i)
        tabs << strip->tabText(i);
    EXPECT_EQ(tabs, QStringList(
                        {"Dictionary", "Auto Lookup", "Translator", "Radicals", "Chinese editor", "Settings", "Help"}));
    EXPECT_EQ(strip->currentIndex(), 0);
    EXPECT_EQ(f.state.currentListTable(), "List1");
    EXPECT_EQ(control<dictionary::AutoLookupTab>(w, "autoLookupTab")->LookupDisplayMode, "pyOnly");
}

TEST(MainWindowTest, SettingsRoundTripThroughLoadAndClose)
{
    Fixture f;
    // The values are written before the window is taken, so the window reads them as it loads.
    f.set("viewallresults = 2, showradicals = 0, exactspelling = NULL, chinesefontname = NULL, "
          "ip = '  host.example ', rate = 7, speakpunctuation = -1, autocheck = 0");
    omvandling& w = f.windows.get<omvandling>();
    auto check = [&w](const char* name) { return control<QCheckBox>(w, name); };
    EXPECT_TRUE(check("Check2")->isChecked());                        // 2 is True
    EXPECT_TRUE(control<QRadioButton>(w, "Option1", 1)->isChecked()); // False brings "No radicals"
    EXPECT_FALSE(check("Check3")->isChecked());                       // Null clears a Yes/No box
    EXPECT_EQ(control<QLineEdit>(w, "TxtChineseFontName")->text(),
              MainSettings::defaults().fields[0].toString()); // Null text: unchanged
    EXPECT_EQ(control<QLineEdit>(w, "Text2")->text(), "host.example");
    EXPECT_EQ(f.state.serviceHost(), "host.example"); // the box's change handler took the trimmed text
    EXPECT_EQ(control<QSlider>(w, "RateSldr")->value(), 7);
    EXPECT_TRUE(check("chkSpFlagNLPSpeakPunc")->isChecked());
    EXPECT_FALSE(check("Check4")->isChecked());
    // The stored unchecked box reached the auto translator: loaded, unseen, its poll off.
    auto* translator = f.windows.find<windows::AutoTranslatorWindow>();
    ASSERT_NE(translator, nullptr);
    EXPECT_FALSE(translator->isVisible());
    EXPECT_FALSE(translator->clipboardPoll());

    control<QLineEdit>(w, "Text2")->setText("new.host");
    check("Check1")->setChecked(false);
    // Closing writes the settings back and unloads the window. Yes/No boxes are written as -1 or
    // 0, so the stored 2 returns as -1 and NULL as 0, and Text2's new text replaces the stored ip.
    w.close();
    EXPECT_EQ(f.column("ip").toString(), "new.host");
    EXPECT_EQ(f.column("viewallresults").toInt(), -1);
    EXPECT_EQ(f.column("exactspelling").toInt(), 0);
    EXPECT_EQ(f.column("simplified").toInt(), 0);
    EXPECT_EQ(f.column("showradicals").toInt(), 0);
    EXPECT_EQ(f.column("rate").toInt(), 7);
    EXPECT_FALSE(f.windows.isLoaded<omvandling>());
}

TEST(MainWindowTest, ClosingNeverLoadsTheAutoTranslator)
{
    Fixture f;
    // The global counter is reset here; closing the main window alone must build no auto
    // translator and leave no window loaded.
    translatorsMade = 0;
    f.windows.get<omvandling>().close();
    EXPECT_EQ(translatorsMade, 0);
    EXPECT_TRUE(f.windows.loaded().empty());
}

TEST(MainWindowTest, ShowsTheNumberOfMissingWords)
{
    {
        Fixture f;
        EXPECT_EQ(control<QLabel>(f.windows.get<omvandling>(), "LblNr")->text(), "0"); // no file yet
    }
    Fixture f;
    // Two appended words show as a count of 2 once the window loads.
    exchange::MissingWordsFile::append(f.dir.path(), "water");
    exchange::MissingWordsFile::append(f.dir.path(), "tea");
    EXPECT_EQ(control<QLabel>(f.windows.get<omvandling>(), "LblNr")->text(), "2");
}

TEST(MainWindowTest, AVoiceThatCannotStartEndsTheProgramWithoutSaving)
{
    Fixture f("Speech engine not found");
    f.set("rate = 3");
    omvandling& w = f.windows.get<omvandling>();
    // The failure text appears in one message box, between CR LF pairs. The program is ended with
    // code 1 and the window records that its start failed.
    ASSERT_EQ(f.dialogs.boxes.size(), 1);
    EXPECT_EQ(f.dialogs.boxes[0].title, "ZIVEve");
    EXPECT_EQ(f.dialogs.boxes[0].text,
              "Error in initialization: \r\n\r\nSpeech engine not found\r\n\r\nShutting down.");
    EXPECT_EQ(f.terminatedWith, 1);
    EXPECT_TRUE(w.startFailed());
    control<QSlider>(w, "RateSldr")->setValue(-9);
    // A start that failed saves nothing on unload, so the stored rate 3 stays despite the slider
    // change.
    f.windows.unloadAll();
    EXPECT_EQ(f.column("rate").toInt(), 3);
}

TEST(MainWindowTest, TheAutoTranslatorReadsTheMainWindowsDictionariesRateAndVoiceList)
{
    std::vector<testsupport::FakeSpeechEngine*> voices; // the main window's first, then the translator's
    testsupport::ProgramFixture f([&voices] {
        auto voice = std::make_unique<testsupport::FakeSpeechEngine>();
        // Each engine made has two voices, with English at index 0 and Mandarin at index 1.
        voice->installed = {{"English", "en", "en"}, {"Mandarin", "cmn", "cmn"}};
        voices.push_back(voice.get());
        return std::unique_ptr<platform::SpeechEngine>(std::move(voice));
    });
    f.copyFromProgramFolder({"kinesiskBIG5kod.mdb", "Zozazad.era"});
    omvandling& w = f.windows.get<omvandling>();
    control<QSlider>(w, "RateSldr")->setValue(4);
    // Set to List7 before the auto translator is built; building it sets the current list back to
    // List1.
    f.state.setCurrentListTable("List7");

    auto& kina = static_cast<translator::frmkina&>(f.windows.get<windows::AutoTranslatorWindow>());
    ASSERT_EQ(voices.size(), 2u);
    // The translator gets the second engine made, set to the main window's rate 4 and voice index
    // 1.
    EXPECT_EQ(kina.voice(), voices[1]);
    EXPECT_EQ(voices[1]->rateValue, 4);
    EXPECT_EQ(voices[1]->current, 1);
    EXPECT_EQ(f.state.currentListTable(), "List1");

    // A voice change of the translator's voice moves the main window's.
    emit voices[1]->voiceChange(1, "English");
    // The translator's voiceChange(1, "English") moves the main window's VoiceCB and its engine to
    // index 0, the English entry.
    EXPECT_EQ(control<QComboBox>(w, "VoiceCB")->currentIndex(), 0);
    EXPECT_EQ(voices[0]->current, 0);

    // Its page and look-ups come from the main window's dictionaries.
    f.clipboardBackend->copy(QStringLiteral("中文"));
    kina.CmdBuild_Click();
    kina.CmdStartManual_Click();
    EXPECT_FALSE(control<QLineEdit>(kina, "Txtpinyin")->text().isEmpty());
    EXPECT_EQ(voices[1]->spoken.last().text, "中文");
}

// Both translators, the "Translator" tab and the auto translator, follow the
// program's state: dictionaries opened anew (with a word the first ones
// lack), taken once the step under way has ended, and "Simplified
// characters" as the settings tab sets it.
TEST(MainWindowTest, BothTranslatorsFollowTheProgramsDictionariesAndCharacterSet)
{
    testsupport::ProgramFixture f([] { return std::make_unique<testsupport::FakeSpeechEngine>(); });
    const translatorfixture::Files first;
    for (const platform::Database* db : {first.words.get(), first.characters.get()})
        ASSERT_TRUE(QFile::copy(db->path(), QDir(f.dir.path()).filePath(QFileInfo(db->path()).fileName())));
    omvandling& w = f.windows.get<omvandling>();
    auto* tab = control<translator::TranslatorTab>(w, "translatorTab");
    auto& kina = static_cast<translator::frmkina&>(f.windows.get<windows::AutoTranslatorWindow>());
    // Each reads 大中 once: no such word, so 大 alone is marked, and the step
    // waits for the voice.
    f.clipboardBackend->copy(QStringLiteral("大中"));
    control<QPushButton>(tab, "CmdBuild")->click();
    control<QPushButton>(tab, "CmdStartManual")->click();
    f.clipboardBackend->copy(QStringLiteral("大中"));
    kina.CmdBuild_Click();
    kina.CmdStartManual_Click();
    // Both translators end the first step with only 大 marked, and each is still busy waiting for
    // the voice.
    for (const translator::PageTranslator* t : {tab->translator(), kina.translator()}) {
        ASSERT_TRUE(t);
        EXPECT_EQ(translatorfixture::marked(t->page()), "大");
        EXPECT_TRUE(t->isBusy());
    }

    // The program opens other dictionaries, which know 大中.
    const translatorfixture::Files second;
    // Word 100, 大中, and its translation exist only in the second files.
    ASSERT_TRUE(second.words->run("INSERT INTO chinese VALUES (100, ?, 'da4 zhong1')", {dictionary::wordOf(u"大中")})
                    .isActive());
    ASSERT_TRUE(second.words->run("INSERT INTO transl VALUES (100, 'big middle')").isActive());
    // The dictionaries are switched while both translators are busy, so neither takes them until
    // its step ends.
    f.state.openDictionaries(second.words->path(), second.characters->path());
    for (translator::PageTranslator* t : {tab->translator(), kina.translator()}) {
        EXPECT_NE(t->data().words, f.state.wordDictionary()); // not in the middle of a step
        // Stopping ends the step, and the translator then takes the program's new dictionaries.
        t->stop();
        EXPECT_EQ(t->data().words, f.state.wordDictionary());
        EXPECT_EQ(t->data().characters, f.state.characterDatabase());
        EXPECT_EQ(t->page().size(), 2); // the page stays
        t->start();
        EXPECT_EQ(translatorfixture::marked(t->page()), "大中");
        // The translation line is " ," followed by the translation of the marked word.
        EXPECT_EQ(t->translationLine(), " ,big middle");
        t->stop();
    }

    // "Simplified characters" cleared on the settings tab: both read in the traditional set.
    control<QCheckBox>(w, "Check1")->setChecked(false);
    EXPECT_FALSE(f.state.simplifiedCharacters());
    EXPECT_FALSE(tab->translator()->simplified());
    EXPECT_FALSE(kina.translator()->simplified());
    control<QCheckBox>(w, "Check1")->setChecked(true);
    EXPECT_TRUE(tab->translator()->simplified());
    EXPECT_TRUE(kina.translator()->simplified());
}
