// The "Dictionary", "Settings" and "Help" tabs, the web window, a thumb font window and the chat splashes on a
// real X display, saved as pictures for a person to look at, with a check that they show what a user expects.
#include "dictionary/ui/AutoLookupTab.h"
#include "dictionary/ui/RadicalChartView.h"
#include "dictionary/ui/RadicalsTab.h"
#include "platform/ClipboardBackend.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/HelpTab.h"
#include "shell/ui/SplashWindows.h"
#include "shell/ui/Startup.h"
#include "shell/ui/ThumbFontWindow.h"
#include "shell/ui/omvandling.h"
#include "support/Controls.h"
#include "support/ProgramFixture.h"
#include "support/RecordingDialogs.h"
#include "support/WindowShots.h"
#include "windows/CharacterCardWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testsupport::control;
using testsupport::shotWhen;

namespace {

// Counts the different colours in a grid made of every third pixel across and down. A 300 by 300
// grab gives 100 × 100 samples. A grab of a window that has not painted yet gives few colours, so
// the thresholds used below separate a drawn page from a blank one.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

TEST(ShellScreenshotTest, SettingsAndHelpTabsAsAUserSeesThem)
{
    // The fixture gets the program's default speech factory. The windows are then built the way
    // the running program builds them.
    testsupport::ProgramFixture f(shell::defaultSpeechFactory());
    platform::WindowRegistry& windows = f.windows;

    shell::omvandling& main = windows.get<shell::omvandling>();
    main.show();
    // A grab taken before the window is exposed could be empty, so each window is waited for
    // before its first shot.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QString shots = testsupport::ProgramFixture::screenshotFolder();
    auto* tabs = control<QTabWidget>(main, "SSTab1");

    // Index 5 is the "Settings" tab, 6 is "Help" and 0 is "Dictionary". The startup test also
    // saves tabs 0 and 5.
    tabs->setCurrentIndex(5);
    // Each shot is handed to the condition, and the image saved is the one shotWhen returns. Here
    // the condition asks for more than 50 sampled colours.
    const QImage settings = shotWhen(main, [](const QImage& shot) { return distinctColours(shot) > 50; });
    settings.save(QDir(shots).filePath("settings-tab.png"));
    EXPECT_GT(distinctColours(settings), 50); // the colour spectrum alone has many
    // Picture1 is the label that holds the colour spectrum the settings tests click on.
    EXPECT_TRUE(control<QLabel>(main, "Picture1")->isVisible());

    tabs->setCurrentIndex(6);
    auto* helpTab = control<shell::HelpTab>(main, "helpTab");
    auto* tree = control<QTreeWidget>(helpTab, "HelpTree");
    // The topic must match exactly once across the whole tree, so the click below reaches a single
    // item.
    const auto topic = tree->findItems("Choose settings", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(topic.size(), 1);
    tree->setCurrentItem(topic.first());
    // Setting the current item only moves the selection. nodeClick is called directly so the help
    // text is loaded.
    helpTab->nodeClick(topic.first());
    auto* text = control<QTextEdit>(helpTab, "Rhelp");
    // The condition needs both the loaded topic text and a painted shot, because the text can
    // arrive before the tab is drawn.
    const QImage help = shotWhen(main, [&](const QImage& shot) {
        return text->toPlainText().startsWith("Choose settings") && distinctColours(shot) > 10;
    });
    help.save(QDir(shots).filePath("help-tab.png"));
    EXPECT_TRUE(text->toPlainText().startsWith("Choose settings"));
    EXPECT_GT(distinctColours(help), 10);

    tabs->setCurrentIndex(0);
    auto* genealogy = control<QPushButton>(main, "Command24");
    // The "Dictionary" shot waits only until the button it clicks next is visible.
    const QImage dictionary = shotWhen(main, [&](const QImage&) { return genealogy->isVisible(); });
    dictionary.save(QDir(shots).filePath("dictionary-tab.png"));
    EXPECT_TRUE(genealogy->isVisible());
    QTest::mouseClick(genealogy, Qt::LeftButton);
    // find returns null when the click did not load the web window, so the assert stops the test
    // before the pointer is used.
    shell::FrmWeb* web = windows.find<shell::FrmWeb>();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(web));
    auto* page = control<QTextBrowser>(*web, "brwWebBrowser");
    // The web shot is saved only once the browser holds some text.
    shotWhen(*web, [&](const QImage&) {
        return !page->toPlainText().isEmpty();
    }).save(QDir(shots).filePath("web-window.png"));
    EXPECT_FALSE(page->toPlainText().isEmpty());

    // get loads the thumb font window when it is not loaded yet. The window then has to be shown
    // by hand.
    shell::Thumb& thumb = windows.get<shell::Thumb>();
    thumb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumb));
    auto* fontName = control<QLineEdit>(thumb, "TxtChineseFontName");
    // The name box fills from the stored thumb settings. An empty box would mean the settings were
    // not read yet.
    shotWhen(thumb, [&](const QImage&) {
        return !fontName->text().isEmpty();
    }).save(QDir(shots).filePath("thumb-window.png"));
    EXPECT_FALSE(fontName->text().isEmpty());

    // The chat windows' splashes, grown open, before they hand over.
    auto shootSplash = [&](shell::SplashWindow& splash, const char* file) {
        // An ASSERT inside this lambda only returns from the lambda, so a splash that never
        // appears still lets the test go on to the next splash.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
        // The splash is grabbed directly, not through shotWhen, so the picture is taken at once
        // after exposure.
        splash.grab().toImage().save(QDir(shots).filePath(file));
        // Unloading the splash right after the grab keeps it from handing over to its chat window.
        windows.unload(&splash);
    };
    shootSplash(windows.get<shell::frmSupserver>(), "chat-server-splash.png");
    shootSplash(windows.get<shell::frmSup>(), "chat-client-splash.png");

    main.close();
    // The recorded dialogs must hold no message box from anything done across the whole test.
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
}

TEST(ShellScreenshotTest, RadicalsAutoLookupAndTheCharacterCardAsAUserSeesThem)
{
    testsupport::ProgramFixture f(shell::defaultSpeechFactory());
    // These data files are copied from the program folder into the fixture's folder before the
    // main window loads them.
    f.copyFromProgramFolder({"Zozazad.era", "kinesiskBIG5kod.mdb", "cedict.b5"});
    shell::omvandling& main = f.windows.get<shell::omvandling>();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QString shots = testsupport::ProgramFixture::screenshotFolder();

    // The chart, with the meaning and the info of radical 85 (water).
    auto* tabs = control<QTabWidget>(main, "SSTab1");
    auto* radicals = control<dictionary::RadicalsTab>(main, "radicalsTab");
    tabs->setCurrentWidget(radicals);
    auto* chart = control<dictionary::RadicalChartView>(radicals, "radikal");
    // The chart counts from zero, so index 84 is radical 85. The label checked below shows "85".
    const QPoint water = chart->centreOf(84);
    QTest::mouseMove(chart, water);
    // The mouse-move handler is also called directly, so the hover info does not depend on the
    // window system delivering the move event.
    radicals->radikal_MouseMove(84);
    // A right-button press and release on the same point shows the radical's meaning in
    // Txtradical.
    QTest::mousePress(chart, Qt::RightButton, {}, water);
    QTest::mouseRelease(chart, Qt::RightButton, {}, water);
    auto* meaning = control<QLineEdit>(radicals, "Txtradical");
    shotWhen(main, [&](const QImage&) {
        return meaning->text() == "water";
    }).save(QDir(shots).filePath("radicals-tab.png"));
    EXPECT_EQ(meaning->text(), "water");
    EXPECT_EQ(control<QLabel>(*radicals, "LblRad", 0)->text(), "85");
    // The fourth LblRad label holds the radical's info and only has to be filled.
    EXPECT_FALSE(control<QLabel>(*radicals, "LblRad", 3)->text().isEmpty());
    // Checking the second Option2 button switches the chart to its simplified set.
    control<QRadioButton>(*radicals, "Option2", 1)->setChecked(true);
    shotWhen(main, [&](const QImage&) {
        return chart->isSimplified();
    }).save(QDir(shots).filePath("radicals-tab-simplified.png"));
    EXPECT_TRUE(chart->isSimplified());

    // A word copied while the poll is on.
    tabs->setCurrentWidget(control<dictionary::AutoLookupTab>(main, "autoLookupTab"));
    // Check5 turns on the tab's clipboard poll and turns Check4 off. The settings tests check that
    // the two exclude each other.
    auto* thirdPartySearch = control<QCheckBox>(main, "Check5");
    thirdPartySearch->setChecked(true);
    // The spy counts each changed signal from the fixture's clipboard backend.
    QSignalSpy emptied(f.clipboardBackend, &platform::ClipboardBackend::changed);
    f.clipboardBackend->copy(QStringLiteral("水果"));
    // Clearing after the copy drops any signal the copy itself raised. The wait then counts only a
    // later change, up to ten seconds.
    emptied.clear();
    ASSERT_TRUE(emptied.wait(10000));
    const QTextEdit* lookup = control<QTextEdit>(main, "TxtSoka");
    shotWhen(main, [&](const QImage&) {
        // "matching entr" matches both "entry" and "entries", so the title check holds for any
        // number of hits.
        return main.windowTitle().contains("matching entr") && lookup->toPlainText().startsWith("水果 ");
    }).save(QDir(shots).filePath("auto-lookup-tab.png"));
    EXPECT_TRUE(main.windowTitle().contains("matching entr")) << main.windowTitle().toStdString();
    // On failure only the first 80 characters of the lookup box are printed.
    EXPECT_TRUE(lookup->toPlainText().startsWith("水果 ")) << lookup->toPlainText().left(80).toStdString();
    // Words copied in simplified characters whose traditional spelling
    // depends on the word: each opens with its own entry.
    const std::vector<std::pair<QString, QString>> words = {
        {"面包", "麵包 [mian4 bao1]"}, {"面条", "麵條 [mian4 tiao2]"}, {"里面", "裡面 [li3 mian4]"},
        {"制造", "製造 [zhi4 zao4]"},  {"干部", "幹部 [gan4 bu4]"},    {"干活", "幹活 [gan4 huo2]"},
        {"理发", "理髮 [li3 fa4]"},    {"复杂", "複雜 [fu4 za2]"},     {"头发", "頭髮 [tou2 fa5]"},
        {"旅游", "旅遊 [lu:3 you2]"},  {"周末", "週末 [zhou1 mo4]"},
    };
    for (const auto& [copied, first] : words) {
        SCOPED_TRACE(copied.toStdString());
        // The spy is cleared before and after each copy, for the same reason as for the first
        // word.
        emptied.clear();
        f.clipboardBackend->copy(copied);
        emptied.clear();
        ASSERT_TRUE(emptied.wait(10000));
        // Adding a space after the expected headword and pinyin keeps a longer entry that only
        // starts the same way from passing.
        EXPECT_TRUE(lookup->toPlainText().startsWith(first + ' ')) << lookup->toPlainText().left(80).toStdString();
    }
    // 周末 is the last word copied, so this shot shows its traditional entry 週末.
    shotWhen(main, [&](const QImage&) {
        return lookup->toPlainText().startsWith("週末 ");
    }).save(QDir(shots).filePath("auto-lookup-tab-simplified-copy.png"));
    // The poll is turned off again before the search on the "Dictionary" tab.
    thirdPartySearch->setChecked(false);

    // The card of a word found on the "Dictionary" tab.
    tabs->setCurrentIndex(0);
    control<QCheckBox>(main, "Check2")->setChecked(false);
    // Text6 is the English search box.
    control<QLineEdit>(main, "Text6")->setText("fruit");
    QTest::mouseClick(control<QPushButton>(main, "Command5"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(main, "Command29"), Qt::LeftButton);
    // The two clicks above must have loaded the character card. find gives null otherwise.
    auto* card = f.windows.find<windows::CharacterCardWindow>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
    // findChild returns null when no label has that name, hence the assert.
    auto* translation = card->findChild<QLabel*>("LblTxt_0");
    ASSERT_NE(translation, nullptr);
    shotWhen(*card, [&](const QImage&) {
        return !translation->text().isEmpty();
    }).save(QDir(shots).filePath("character-card.png"));
    main.grab().toImage().save(QDir(shots).filePath("dictionary-tab.png"));
    EXPECT_FALSE(translation->text().isEmpty());
}

// The "Dictionary" tab on the shipped word dictionary, reached and typed into
// as a user does: each search opens with the everyday word.
TEST(ShellScreenshotTest, TheDictionaryTabOpensWithTheEverydayWord)
{
    // The test is skipped rather than failed when the build tree has no word dictionary.
    if (!QFile::exists(QStringLiteral(VELMORA_BUILD_TREE "/bin/kinesiskBIG5kod.mdb")))
        GTEST_SKIP() << "no shipped word dictionary";
    testsupport::ProgramFixture f;
    f.copyFromProgramFolder({"Zozazad.era", "kinesiskBIG5kod.mdb"});
    shell::omvandling& main = f.windows.get<shell::omvandling>();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    control<QTabWidget>(main, "SSTab1")->setCurrentIndex(0);
    const QString shots = testsupport::ProgramFixture::screenshotFolder();
    auto* result = control<QPlainTextEdit>(main, "TextBox1");
    auto* english = control<QLineEdit>(main, "Text6");
    auto* pinyin = control<QLineEdit>(main, "Text8");
    // A case with a null picture is checked but not saved as a shot.
    const struct {
        QLineEdit* box;
        const char* typed;
        const char16_t* shown; // in the simplified characters the tab opens with
        const char* picture;
    } cases[] = {
        {english, "book", u"书", "dictionary-book.png"},
        {english, "I", u"我", nullptr},
        {english, "to drink", u"喝", nullptr},
        {english, "beautiful", u"美", nullptr},
        {english, "weekend", u"周末", "dictionary-weekend.png"},
        {english, "tourism", u"旅游", nullptr},
        {pinyin, "zhong1", u"中", "dictionary-zhong1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The click gives the box focus, so the typed keys and the Return reach it.
        QTest::mouseClick(c.box, Qt::LeftButton);
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        QTest::keyClick(c.box, Qt::Key_Return);
        // QTRY_VERIFY would end the case silently here: this is no Qt Test program.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !result->toPlainText().isEmpty(); }));
        // The whole result must be just the expected characters, not merely start with them.
        EXPECT_EQ(result->toPlainText(), QString::fromUtf16(c.shown));
        if (c.picture)
            main.grab().toImage().save(QDir(shots).filePath(QLatin1String(c.picture)));
    }
    // After the last case, a pinyin search, Text11 holds the typed pinyin.
    EXPECT_EQ(control<QLineEdit>(main, "Text11")->text(), "zhong1");
}
