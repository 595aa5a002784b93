#include "dictionary/ui/AutoLookupTab.h"
#include "exchange/MissingWordsFile.h"
#include "platform/Database.h"
#include "shell/MainSettings.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/FakeSpeechEngine.h"
#include "support/ProgramFixture.h"
#include "translator/ui/frmkina.h"
#include "widgets/SpeechPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

int translatorsMade = 0;

class CountingTranslator : public translator::frmkina {
public:
    explicit CountingTranslator(platform::AppContext& context) : frmkina(context) { ++translatorsMade; }
};

struct Fixture : testsupport::ProgramFixture {
    explicit Fixture(QString voiceFailure = {})
        : ProgramFixture([voiceFailure] { return std::make_unique<FakeEngine>(voiceFailure); })
    {
        windows.registerWindow<windows::AutoTranslatorWindow, CountingTranslator>();
    }

    QVariant column(const QString& name) const { return ProgramFixture::column("Ownsettings.mdb", "Settings", name); }
    void set(const QString& assignments) const
    {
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
    exchange::MissingWordsFile::append(f.dir.path(), "water");
    exchange::MissingWordsFile::append(f.dir.path(), "tea");
    EXPECT_EQ(control<QLabel>(f.windows.get<omvandling>(), "LblNr")->text(), "2");
}

TEST(MainWindowTest, AVoiceThatCannotStartEndsTheProgramWithoutSaving)
{
    Fixture f("Speech engine not found");
    f.set("rate = 3");
    omvandling& w = f.windows.get<omvandling>();
    ASSERT_EQ(f.dialogs.boxes.size(), 1);
    EXPECT_EQ(f.dialogs.boxes[0].title, "ZIVEve");
    EXPECT_EQ(f.dialogs.boxes[0].text,
              "Error in initialization: \r\n\r\nSpeech engine not found\r\n\r\nShutting down.");
    EXPECT_EQ(f.terminatedWith, 1);
    EXPECT_TRUE(w.startFailed());
    control<QSlider>(w, "RateSldr")->setValue(-9);
    f.windows.unloadAll();
    EXPECT_EQ(f.column("rate").toInt(), 3);
}

TEST(MainWindowTest, TheAutoTranslatorReadsTheMainWindowsDictionariesRateAndVoiceList)
{
    std::vector<testsupport::FakeSpeechEngine*> voices; // the main window's first, then the translator's
    testsupport::ProgramFixture f([&voices] {
        auto voice = std::make_unique<testsupport::FakeSpeechEngine>();
        voice->installed = {{"English", "en", "en"}, {"Mandarin", "cmn", "cmn"}};
        voices.push_back(voice.get());
        return std::unique_ptr<platform::SpeechEngine>(std::move(voice));
    });
    f.copyFromProgramFolder({"kinesiskBIG5kod.mdb", "Zozazad.era"});
    omvandling& w = f.windows.get<omvandling>();
    control<QSlider>(w, "RateSldr")->setValue(4);
    f.state.setCurrentListTable("List7");

    auto& kina = static_cast<translator::frmkina&>(f.windows.get<windows::AutoTranslatorWindow>());
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(kina.voice(), voices[1]);
    EXPECT_EQ(voices[1]->rateValue, 4);
    EXPECT_EQ(voices[1]->current, 1);
    EXPECT_EQ(f.state.currentListTable(), "List1");

    // A voice change of the translator's voice moves the main window's.
    emit voices[1]->voiceChange(1, "English");
    EXPECT_EQ(control<QComboBox>(w, "VoiceCB")->currentIndex(), 0);
    EXPECT_EQ(voices[0]->current, 0);

    // Its page and look-ups come from the main window's dictionaries.
    f.clipboardBackend->copy(QStringLiteral("中文"));
    kina.CmdBuild_Click();
    kina.CmdStartManual_Click();
    EXPECT_FALSE(control<QLineEdit>(kina, "Txtpinyin")->text().isEmpty());
    EXPECT_EQ(voices[1]->spoken.last().text, "中文");
}
