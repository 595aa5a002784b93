// The "Settings" tab: colours, fonts, the two clipboard polls and the host
// box, and the buttons that open the other windows, on the main window with a
// fake tray and recorded dialogs.
#include "chat/client/ui/frmMain2.h"
#include "dictionary/ui/AutoLookupTab.h"
#include "input/CharacterIndex.h"
#include "platform/ClipboardConsumer.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/SettingsTab.h"
#include "shell/ui/SplashWindows.h"
#include "support/Controls.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "windows/AnimationDownloadWindow.h"
#include "windows/AutoTranslatorWindow.h"
#include "windows/ListViewerWindow.h"
#include "windows/MissingWordsWindow.h"
#include "windows/NewWordEntryWindow.h"
#include "windows/StrokeEditorWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using shell::omvandling;
using testsupport::control;
using Fixture = testsupport::MainWindowFixture;

namespace {

// The controls of the window the tests reach, by their design names.
QCheckBox* check(omvandling& w, const char* name)
{
    return control<QCheckBox>(w, name);
}

QPushButton* button(omvandling& w, const char* name)
{
    return control<QPushButton>(w, name);
}

QLineEdit* box(omvandling& w, const char* name)
{
    return control<QLineEdit>(w, name);
}

widgets::ColorSwatch* swatch(omvandling& w, const char* name)
{
    return control<widgets::ColorSwatch>(w, name);
}

QTextEdit* lookupBox(omvandling& w)
{
    return control<QTextEdit>(w, "TxtSoka");
}

} // namespace

TEST(ColorsTest, PickAndResetColourTheBoxesAndTheStoredNumbersFollow)
{
    Fixture f;
    omvandling& w = f.main();
    const QImage spectrum = widgets::ColorSpectrum::make();
    QLineEdit* probe = box(w, "Text2"); // a text box: coloured
    control<QTabWidget>(w, "SSTab1")->setCurrentIndex(5);

    const QPoint backAt(20, 30), textAt(100, 50);
    const QColor back = spectrum.pixelColor(backAt), text = spectrum.pixelColor(textAt);
    auto* spectrumLabel = control<QLabel>(w, "Picture1");
    QTest::mouseClick(spectrumLabel, Qt::LeftButton, {}, backAt);
    EXPECT_EQ(swatch(w, "Shape1")->fillColor(), platform::OleColor::fromQColor(back));
    EXPECT_EQ(probe->palette().color(QPalette::Base), back);
    EXPECT_EQ(lookupBox(w)->palette().color(QPalette::Base), back);
    EXPECT_NE(control<QTextEdit>(w, "Rhelp")->palette().color(QPalette::Base), back); // a rich text view keeps its own

    control<QRadioButton>(w, "Radiocolor", 1)->setChecked(true);
    QTest::mouseClick(spectrumLabel, Qt::RightButton, {}, textAt); // any button picks
    EXPECT_EQ(swatch(w, "Shape2")->fillColor(), platform::OleColor::fromQColor(text));
    EXPECT_EQ(probe->palette().color(QPalette::Text), text);
    EXPECT_EQ(probe->palette().color(QPalette::Base), back); // the background stays
    EXPECT_EQ(lookupBox(w)->textColor(), text);
    EXPECT_NE(lookupBox(w)->palette().color(QPalette::Text), text); // the selection colour, not the text

    w.close();
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "backcolor").toLongLong(),
              platform::OleColor::fromQColor(back).stored());
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "textcolor").toLongLong(),
              platform::OleColor::fromQColor(text).stored());

    // The next start applies the stored pair; reset brings the design pair
    // back to the boxes but not to the "Auto Lookup" box.
    omvandling& again = f.main();
    control<QTabWidget>(again, "SSTab1")->setCurrentIndex(5);
    EXPECT_EQ(box(again, "Text2")->palette().color(QPalette::Base), back);
    QTest::mouseClick(button(again, "Command3"), Qt::LeftButton);
    EXPECT_EQ(swatch(again, "Shape1")->fillColor().value(), 0x80000001u);
    EXPECT_EQ(swatch(again, "Shape2")->fillColor().value(), 0x80000005u);
    EXPECT_NE(box(again, "Text2")->palette().color(QPalette::Base), back);
    EXPECT_EQ(lookupBox(again)->palette().color(QPalette::Base), back);
    again.close();
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "backcolor").toLongLong(), qint64(qint32(0x80000001u)));
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "textcolor").toLongLong(), qint64(qint32(0x80000005u)));
}

TEST(FontsTest, TheFontRowsReachTheirBoxesAndASizeTheFontCannotTakeIsIgnored)
{
    Fixture f;
    omvandling& w = f.main();
    // The dictionary's boxes.
    QWidget* result = control<QPlainTextEdit>(w, "TextBox1");
    QLineEdit* english = box(w, "Text6");
    english->setFont(QFont("DejaVu Sans Mono"));
    QLineEdit* pinyin = box(w, "Text8");

    f.dialogs.fontAnswer = std::nullopt; // cancel changes nothing
    const QString before = box(w, "TxtChineseFontName")->text();
    QTest::mouseClick(button(w, "Command18"), Qt::LeftButton);
    EXPECT_EQ(box(w, "TxtChineseFontName")->text(), before);

    QFont chinese("DejaVu Serif", 15);
    chinese.setBold(true);
    chinese.setItalic(true);
    f.dialogs.fontAnswer = chinese;
    QTest::mouseClick(button(w, "Command18"), Qt::LeftButton);
    EXPECT_EQ(f.dialogs.fontAsked.family(), before); // the dialog starts from the name box
    EXPECT_EQ(box(w, "TxtChineseFontName")->text(), "DejaVu Serif");
    EXPECT_EQ(box(w, "TxtChineseSize")->text(), "15");
    EXPECT_TRUE(check(w, "Check6")->isChecked());
    EXPECT_TRUE(check(w, "Check7")->isChecked());
    EXPECT_EQ(result->font().family(), "DejaVu Serif");
    EXPECT_EQ(result->font().pointSizeF(), 15);
    EXPECT_TRUE(result->font().bold());
    EXPECT_TRUE(result->font().italic());

    QFont western("DejaVu Sans", 11);
    western.setBold(true);
    western.setItalic(true);
    f.dialogs.fontAnswer = western;
    QTest::mouseClick(button(w, "Command19"), Qt::LeftButton);
    EXPECT_EQ(f.dialogs.fontAsked.family(), "DejaVu Sans Mono"); // from the English box, not the name box
    EXPECT_EQ(english->font().family(), "DejaVu Sans");
    EXPECT_EQ(english->font().pointSizeF(), 11);
    EXPECT_FALSE(english->font().bold()); // bold goes to the pinyin box
    EXPECT_TRUE(pinyin->font().bold());
    EXPECT_FALSE(english->font().italic()); // italic is only stored
    EXPECT_TRUE(check(w, "Check9")->isChecked());

    for (const char* bad : {"abc", "0", "-3", "99999"}) {
        box(w, "TxtChineseSize")->setText(bad);
        EXPECT_EQ(result->font().pointSizeF(), 15) << bad;
    }
    box(w, "TxtChineseSize")->setText("1");
    box(w, "TxtChineseSize")->setText("14");
    EXPECT_EQ(result->font().pointSizeF(), 14);
    check(w, "Check6")->setChecked(false);
    EXPECT_FALSE(result->font().bold());

    w.close();
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "chinesefontname").toString(), "DejaVu Serif");
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "chinesefontsize").toString(), "14");
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "westernitalic").toInt(), -1);
}

TEST(SwitchesTest, TheTwoClipboardPollsExcludeEachOther)
{
    Fixture f;
    omvandling& w = f.main();
    auto* lookup = control<dictionary::AutoLookupTab>(w, "autoLookupTab");
    EXPECT_TRUE(check(w, "Check4")->isChecked());
    EXPECT_FALSE(lookup->isPollOn());

    check(w, "Check5")->setChecked(true);
    EXPECT_FALSE(check(w, "Check4")->isChecked());
    EXPECT_TRUE(lookup->isPollOn());
    EXPECT_EQ(lookup->poll()->interval(), std::chrono::milliseconds(50));
    auto* translator = f.windows.find<windows::AutoTranslatorWindow>();
    ASSERT_NE(translator, nullptr); // reached, so loaded, but not shown
    EXPECT_FALSE(translator->isVisible());
    EXPECT_FALSE(translator->clipboardPoll());

    check(w, "Check4")->setChecked(true);
    EXPECT_FALSE(check(w, "Check5")->isChecked());
    EXPECT_FALSE(lookup->isPollOn());
    EXPECT_TRUE(translator->clipboardPoll());

    box(w, "Text2")->setText("");
    EXPECT_EQ(f.state.serviceHost(), "");
    box(w, "Text2")->setText(" exchange.example ");
    EXPECT_EQ(f.state.serviceHost(), " exchange.example "); // every change, untrimmed
}

TEST(LaunchersTest, EachButtonOpensItsWindowOnce)
{
    Fixture f;
    omvandling& w = f.main();
    const auto shown = [&](auto* window) { return window && window->isVisible(); };

    QTest::mouseClick(button(w, "Command1"), Qt::LeftButton);
    auto* missing = f.windows.find<windows::MissingWordsWindow>();
    EXPECT_TRUE(shown(missing));
    // What the missing-words window changes by its own hand shows in the count.
    emit missing->missingCountChanged(7);
    EXPECT_EQ(control<QLabel>(w, "LblNr")->text(), "7");
    // "Add new words" is built but kept hidden; its click opens the new-word entry window.
    QPushButton* addNewWords = button(w, "Command31");
    EXPECT_FALSE(addNewWords->isVisibleTo(control<shell::SettingsTab>(w, "settingsTab")));
    addNewWords->click();
    EXPECT_TRUE(shown(f.windows.find<windows::NewWordEntryWindow>()));
    QTest::mouseClick(button(w, "Command10"), Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::ListViewerWindow>()));
    QTest::mouseClick(button(w, "Command13"), Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::StrokeEditorWindow>()));
    QTest::mouseClick(button(w, "Command15"), Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::AnimationDownloadWindow>()));
    QTest::mouseClick(button(w, "Command27"), Qt::LeftButton);
    auto* translator = f.windows.find<windows::AutoTranslatorWindow>();
    EXPECT_TRUE(shown(translator));
    QTest::mouseClick(button(w, "Command7"), Qt::LeftButton);
    EXPECT_EQ(f.windows.find<windows::AutoTranslatorWindow>(), translator);
    EXPECT_FALSE(f.windows.find<windows::ListViewerWindow>()->windowTitle().isEmpty());

    // The chat launchers replace a traditional set by the simplified one with its code texts.
    input::characterIndex().LoadSimplifiedTables();
    const int simplifiedBound = input::characterIndex().charTableUpperBound();
    input::characterIndex().LoadTraditionalTables();
    ASSERT_NE(input::characterIndex().charTableUpperBound(), simplifiedBound);
    // The server keeps the list chosen in the list viewer.
    f.state.setCurrentListTable("List7");
    QTest::mouseClick(button(w, "Command25"), Qt::LeftButton);
    EXPECT_TRUE(f.windows.isLoaded<shell::frmSupserver>());
    EXPECT_EQ(f.state.currentListTable(), "List7");
    EXPECT_EQ(input::characterIndex().charTableUpperBound(), simplifiedBound);
    EXPECT_EQ(input::characterIndex().codeTextTableUpperBound(), simplifiedBound);

    // The client's splash hands over to the student's chat window.
    QTest::mouseClick(button(w, "Command26"), Qt::LeftButton);
    EXPECT_TRUE(f.windows.isLoaded<shell::frmSup>());
    EXPECT_NE(dynamic_cast<chat::client::frmMain2*>(&f.windows.get<windows::ChatClientWindow>()), nullptr);
}
