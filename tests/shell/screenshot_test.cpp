// The "Dictionary", "Settings" and "Help" tabs, the web window, a thumb font window and the chat splashes on a
// real X display, saved as pictures for a person to look at, with a check that they show what a user expects.
#include "dictionary/ui/AutoLookupTab.h"
#include "dictionary/ui/RadicalChartView.h"
#include "dictionary/ui/RadicalsTab.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/DictionaryTab.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/HelpTab.h"
#include "shell/ui/SettingsTab.h"
#include "shell/ui/SplashWindows.h"
#include "shell/ui/Startup.h"
#include "shell/ui/ThumbFontWindow.h"
#include "shell/ui/omvandling.h"
#include "support/RecordingDialogs.h"
#include "windows/CharacterCardWindow.h"

#include "platform/ClipboardBackend.h"
#include "shell/ui/SettingsTab.h"
#include "support/ProgramFixture.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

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
    testsupport::ProgramFixture f(shell::defaultSpeechFactory());
    platform::WindowRegistry& windows = f.windows;

    shell::omvandling& main = windows.get<shell::omvandling>();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QString shots = testsupport::ProgramFixture::screenshotFolder();

    main.SSTab1->setCurrentIndex(5);
    QTest::qWait(300);
    const QImage settings = main.grab().toImage();
    settings.save(QDir(shots).filePath("settings-tab.png"));
    EXPECT_GT(distinctColours(settings), 50); // the colour spectrum alone has many
    EXPECT_TRUE(main.settingsTab->Picture1->isVisible());

    main.SSTab1->setCurrentIndex(6);
    const auto topic = main.helpTab->HelpTree->findItems("Choose settings", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(topic.size(), 1);
    main.helpTab->HelpTree->setCurrentItem(topic.first());
    main.helpTab->nodeClick(topic.first());
    QTest::qWait(300);
    const QImage help = main.grab().toImage();
    help.save(QDir(shots).filePath("help-tab.png"));
    EXPECT_TRUE(main.helpTab->Rhelp->toPlainText().startsWith("Choose settings"));
    EXPECT_GT(distinctColours(help), 10);

    main.SSTab1->setCurrentIndex(0);
    QTest::qWait(200);
    const QImage dictionary = main.grab().toImage();
    dictionary.save(QDir(shots).filePath("dictionary-tab.png"));
    EXPECT_TRUE(main.Command24->isVisible());
    QTest::mouseClick(main.Command24, Qt::LeftButton);
    shell::FrmWeb* web = windows.find<shell::FrmWeb>();
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(web));
    QTest::qWait(200);
    web->grab().toImage().save(QDir(shots).filePath("web-window.png"));

    shell::Thumb& thumb = windows.get<shell::Thumb>();
    thumb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&thumb));
    QTest::qWait(200);
    thumb.grab().toImage().save(QDir(shots).filePath("thumb-window.png"));

    // The chat windows' splashes, grown open, before they hand over.
    auto shootSplash = [&](shell::SplashWindow& splash, const char* file) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
        splash.grab().toImage().save(QDir(shots).filePath(file));
        windows.unload(&splash);
    };
    shootSplash(windows.get<shell::frmSupserver>(), "chat-server-splash.png");
    shootSplash(windows.get<shell::frmSup>(), "chat-client-splash.png");

    main.close();
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
}

TEST(ShellScreenshotTest, RadicalsAutoLookupAndTheCharacterCardAsAUserSeesThem)
{
    testsupport::ProgramFixture f(shell::defaultSpeechFactory());
    f.copyFromProgramFolder({"Zozazad.era", "kinesiskBIG5kod.mdb", "cedict.b5"});
    shell::omvandling& main = f.windows.get<shell::omvandling>();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const QString shots = testsupport::ProgramFixture::screenshotFolder();

    // The chart, with the meaning and the info of radical 85 (water).
    main.SSTab1->setCurrentWidget(main.radicalsTab);
    dictionary::RadicalsTab* radicals = main.radicalsTab;
    const QPoint water = radicals->radikal->centreOf(84);
    QTest::mouseMove(radicals->radikal, water);
    radicals->radikal_MouseMove(84);
    QTest::mousePress(radicals->radikal, Qt::RightButton, {}, water);
    QTest::mouseRelease(radicals->radikal, Qt::RightButton, {}, water);
    QTest::qWait(200);
    main.grab().toImage().save(QDir(shots).filePath("radicals-tab.png"));
    EXPECT_EQ(radicals->Txtradical->text(), "water");
    EXPECT_EQ(radicals->LblRad[0]->text(), "85");
    EXPECT_FALSE(radicals->LblRad[3]->text().isEmpty());
    radicals->Option2[1]->setChecked(true);
    QTest::qWait(100);
    main.grab().toImage().save(QDir(shots).filePath("radicals-tab-simplified.png"));

    // A word copied while the poll is on.
    main.SSTab1->setCurrentWidget(main.autoLookupTab);
    main.settingsTab->Check5->setChecked(true);
    QSignalSpy emptied(f.clipboardBackend, &platform::ClipboardBackend::changed);
    f.clipboardBackend->copy(QStringLiteral("水果"));
    emptied.clear();
    ASSERT_TRUE(emptied.wait(10000));
    QTest::qWait(200);
    main.grab().toImage().save(QDir(shots).filePath("auto-lookup-tab.png"));
    EXPECT_TRUE(main.windowTitle().contains("matching entr")) << main.windowTitle().toStdString();
    EXPECT_TRUE(main.autoLookupTab->TxtSoka->toPlainText().startsWith("水果 "))
        << main.autoLookupTab->TxtSoka->toPlainText().left(80).toStdString();
    main.settingsTab->Check5->setChecked(false);

    // The card of a word found on the "Dictionary" tab.
    main.SSTab1->setCurrentIndex(0);
    main.settingsTab->Check2->setChecked(false);
    main.dictionaryTab->Text6->setText("fruit");
    QTest::mouseClick(main.dictionaryTab->Command5, Qt::LeftButton);
    QTest::mouseClick(main.dictionaryTab->Command29, Qt::LeftButton);
    auto* card = f.windows.find<windows::CharacterCardWindow>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
    QTest::qWait(200);
    card->grab().toImage().save(QDir(shots).filePath("character-card.png"));
    main.grab().toImage().save(QDir(shots).filePath("dictionary-tab.png"));
    auto* translation = card->findChild<QLabel*>("LblTxt0");
    ASSERT_NE(translation, nullptr);
    EXPECT_FALSE(translation->text().isEmpty());
}
