// The main window's tray icon, colours, fonts, switches and launchers, and the
// help, web and thumb font windows, with a fake tray and recorded dialogs.
#include "dictionary/ui/AutoLookupTab.h"
#include "input/CharacterIndex.h"
#include "platform/ClipboardConsumer.h"
#include "platform/ui/AppContext.h"
#include "platform/Database.h"
#include "platform/ExternalLinks.h"
#include "support/FakeTrayIcon.h"
#include "support/RecordingDialogs.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "windows/AnimationDownloadWindow.h"
#include "shell/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "shell/ui/DictionaryTab.h"
#include "widgets/DragForm.h"
#include "widgets/FocusIfShown.h"
#include "shell/ui/FrmHelp.h"
#include "shell/ui/FrmWeb.h"
#include "shell/Globals.h"
#include "shell/ui/HelpTab.h"
#include "windows/ListViewerWindow.h"
#include "windows/MissingWordsWindow.h"
#include "shell/ui/SettingsTab.h"
#include "shell/ui/SplashWindows.h"
#include "shell/ui/Startup.h"
#include "windows/StrokeEditorWindow.h"
#include "shell/ui/ThumbFontWindow.h"
#include "shell/ui/omvandling.h"
#include "shell/ui/placeholders/PendingWindows.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "support/ProgramFixture.h"

using shell::omvandling;

namespace {

struct Fixture : testsupport::ProgramFixture {
    explicit Fixture(bool trayAvailable = true)
    {
        platform::trayIconFactory() = [this, trayAvailable] {
            auto icon = std::make_unique<testsupport::FakeTrayIcon>(trayAvailable);
            tray = icon.get();
            return std::unique_ptr<platform::TrayIcon>(std::move(icon));
        };
        platform::externalLinkOpener() = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    ~Fixture()
    {
        windows.unloadAll();
        platform::trayIconFactory() = nullptr;
        platform::externalLinkOpener() = nullptr;
    }

    omvandling& main()
    {
        omvandling& w = windows.get<omvandling>();
        w.show();
        return w;
    }

    testsupport::FakeTrayIcon* tray = nullptr;
    QList<QUrl> opened;
};

QString helpText(const QTextEdit* view)
{
    return view->toPlainText();
}

QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST(TrayTest, MinimiseHidesIntoTheTrayAndTheIconBringsTheWindowBackAsItWas)
{
    Fixture f;
    omvandling& w = f.main();
    ASSERT_NE(f.tray, nullptr);
    EXPECT_EQ(f.tray->adds, 1);
    EXPECT_TRUE(f.tray->isShown());
    EXPECT_EQ(w.SSTab1->currentIndex(), 0); // the first layout returns to "Dictionary"

    w.SSTab1->setCurrentIndex(5);
    w.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);

    f.tray->clickRight();
    EXPECT_FALSE(w.isVisible());
    f.tray->clickLeft();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.SSTab1->currentIndex(), 5);
    EXPECT_EQ(w.LastState, 0);
    f.tray->clickLeft(); // a double click's second release changes nothing
    EXPECT_TRUE(w.isVisible());

    w.close();
    EXPECT_EQ(f.tray->removes, 1);
}

TEST(TrayTest, WithoutATrayTheWindowMinimisesAndComesBackOnTheTranslatorTab)
{
    Fixture f(false);
    omvandling& w = f.main();
    EXPECT_FALSE(f.tray->isShown());
    w.setWindowState(Qt::WindowMinimized);
    QTest::qWait(20);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    w.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);
    EXPECT_EQ(w.LastState, 0);
}

TEST(TrayTest, TheResizeLaysOutTheTileAreaAndShowsTheBarOnlyWhenThePageOutgrowsIt)
{
    Fixture f;
    omvandling& w = f.main();
    EXPECT_FALSE(w.VBar->isVisibleTo(&w));
    const int areaHeight = w.OuterPict->height();
    const int areaWidth = w.OuterPict->width();
    w.innerpict->resize(w.innerpict->width(), areaHeight * 3);
    w.Form_Resize();
    EXPECT_TRUE(w.VBar->isVisibleTo(&w));
    EXPECT_EQ(w.OuterPict->width(), areaWidth - w.VBar->width());
    // The bar stands at the area's width from the window's left edge, over the area's last 50 twips.
    EXPECT_NEAR(w.VBar->x() + platform::twipsToPixels(&w, 50), w.OuterPict->x() + w.OuterPict->width(), 1);
    // The bar's value is the picture's top, from 0 down to minus its overhang.
    EXPECT_EQ(w.VBar->maximum(), 0);
    EXPECT_LT(w.VBar->minimum(), 0);
    w.VBar->setValue(w.VBar->minimum());
    EXPECT_LT(w.innerpict->y(), -areaHeight);
    EXPECT_EQ(w.SSTab1->currentIndex(), 2); // after the first layout the tab stays
}

TEST(ColorsTest, PickAndResetColourTheBoxesAndTheStoredNumbersFollow)
{
    Fixture f;
    omvandling& w = f.main();
    shell::SettingsTab* s = w.settingsTab;
    const QImage spectrum = shell::ColorSpectrum::make();
    QLineEdit* probe = s->Text2; // a text box: coloured
    w.SSTab1->setCurrentIndex(5);

    const QPoint backAt(20, 30), textAt(100, 50);
    const QColor back = spectrum.pixelColor(backAt), text = spectrum.pixelColor(textAt);
    QTest::mouseClick(s->Picture1, Qt::LeftButton, {}, backAt);
    EXPECT_EQ(s->Shape1->fillColor(), platform::OleColor::fromQColor(back));
    EXPECT_EQ(probe->palette().color(QPalette::Base), back);
    EXPECT_EQ(w.TxtSoka->palette().color(QPalette::Base), back);
    EXPECT_NE(w.helpTab->Rhelp->palette().color(QPalette::Base), back); // a rich text view keeps its own

    s->Radiocolor[1]->setChecked(true);
    QTest::mouseClick(s->Picture1, Qt::RightButton, {}, textAt); // any button picks
    EXPECT_EQ(s->Shape2->fillColor(), platform::OleColor::fromQColor(text));
    EXPECT_EQ(probe->palette().color(QPalette::Text), text);
    EXPECT_EQ(probe->palette().color(QPalette::Base), back); // the background stays
    EXPECT_EQ(w.TxtSoka->textColor(), text);
    EXPECT_NE(w.TxtSoka->palette().color(QPalette::Text), text); // the selection colour, not the text

    w.close();
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "backcolor").toLongLong(),
              platform::OleColor::fromQColor(back).stored());
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "textcolor").toLongLong(),
              platform::OleColor::fromQColor(text).stored());

    // The next start applies the stored pair; reset brings the design pair
    // back to the boxes but not to the "Auto Lookup" box.
    omvandling& again = f.main();
    again.SSTab1->setCurrentIndex(5);
    EXPECT_EQ(again.settingsTab->Text2->palette().color(QPalette::Base), back);
    QTest::mouseClick(again.settingsTab->Command3, Qt::LeftButton);
    EXPECT_EQ(again.settingsTab->Shape1->fillColor().value(), 0x80000001u);
    EXPECT_EQ(again.settingsTab->Shape2->fillColor().value(), 0x80000005u);
    EXPECT_NE(again.settingsTab->Text2->palette().color(QPalette::Base), back);
    EXPECT_EQ(again.TxtSoka->palette().color(QPalette::Base), back);
    again.close();
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "backcolor").toLongLong(), qint64(qint32(0x80000001u)));
    EXPECT_EQ(f.column("Ownsettings.mdb", "Settings", "textcolor").toLongLong(), qint64(qint32(0x80000005u)));
}

TEST(FontsTest, TheFontRowsReachTheirBoxesAndASizeTheFontCannotTakeIsIgnored)
{
    Fixture f;
    omvandling& w = f.main();
    shell::SettingsTab* s = w.settingsTab;
    // The dictionary's boxes.
    QWidget* result = w.dictionaryTab->TextBox1;
    QLineEdit* english = w.dictionaryTab->Text6;
    english->setFont(QFont("DejaVu Sans Mono"));
    QLineEdit* pinyin = w.dictionaryTab->Text8;

    f.dialogs.fontAnswer = std::nullopt; // cancel changes nothing
    const QString before = s->TxtChineseFontName->text();
    QTest::mouseClick(s->Command18, Qt::LeftButton);
    EXPECT_EQ(s->TxtChineseFontName->text(), before);

    QFont chinese("DejaVu Serif", 15);
    chinese.setBold(true);
    chinese.setItalic(true);
    f.dialogs.fontAnswer = chinese;
    QTest::mouseClick(s->Command18, Qt::LeftButton);
    EXPECT_EQ(f.dialogs.fontAsked.family(), before); // the dialog starts from the name box
    EXPECT_EQ(s->TxtChineseFontName->text(), "DejaVu Serif");
    EXPECT_EQ(s->TxtChineseSize->text(), "15");
    EXPECT_TRUE(s->Check6->isChecked());
    EXPECT_TRUE(s->Check7->isChecked());
    EXPECT_EQ(result->font().family(), "DejaVu Serif");
    EXPECT_EQ(result->font().pointSizeF(), 15);
    EXPECT_TRUE(result->font().bold());
    EXPECT_TRUE(result->font().italic());

    QFont western("DejaVu Sans", 11);
    western.setBold(true);
    western.setItalic(true);
    f.dialogs.fontAnswer = western;
    QTest::mouseClick(s->Command19, Qt::LeftButton);
    EXPECT_EQ(f.dialogs.fontAsked.family(), "DejaVu Sans Mono"); // from the English box, not the name box
    EXPECT_EQ(english->font().family(), "DejaVu Sans");
    EXPECT_EQ(english->font().pointSizeF(), 11);
    EXPECT_FALSE(english->font().bold());   // bold goes to the pinyin box
    EXPECT_TRUE(pinyin->font().bold());
    EXPECT_FALSE(english->font().italic()); // italic is only stored
    EXPECT_TRUE(s->Check9->isChecked());

    for (const char* bad : {"abc", "0", "-3", "99999"}) {
        s->TxtChineseSize->setText(bad);
        EXPECT_EQ(result->font().pointSizeF(), 15) << bad;
    }
    s->TxtChineseSize->setText("1");
    s->TxtChineseSize->setText("14");
    EXPECT_EQ(result->font().pointSizeF(), 14);
    s->Check6->setChecked(false);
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
    shell::SettingsTab* s = w.settingsTab;
    EXPECT_TRUE(s->Check4->isChecked());
    EXPECT_FALSE(w.autoLookupTab->isPollOn());

    s->Check5->setChecked(true);
    EXPECT_FALSE(s->Check4->isChecked());
    EXPECT_TRUE(w.autoLookupTab->isPollOn());
    EXPECT_EQ(w.autoLookupTab->poll()->interval(), std::chrono::milliseconds(50));
    auto* translator = dynamic_cast<shell::PendingAutoTranslator*>(f.windows.find<windows::AutoTranslatorWindow>());
    ASSERT_NE(translator, nullptr); // reached, so loaded, but not shown
    EXPECT_FALSE(translator->isVisible());
    EXPECT_FALSE(translator->clipboardPoll());

    s->Check4->setChecked(true);
    EXPECT_FALSE(s->Check5->isChecked());
    EXPECT_FALSE(w.autoLookupTab->isPollOn());
    EXPECT_TRUE(translator->clipboardPoll());

    s->Text2->setText("");
    EXPECT_EQ(shell::globals().serviceHost, "");
    s->Text2->setText(" exchange.example ");
    EXPECT_EQ(shell::globals().serviceHost, " exchange.example "); // every change, untrimmed
}

TEST(LaunchersTest, EachButtonOpensItsWindowOnce)
{
    Fixture f;
    omvandling& w = f.main();
    shell::SettingsTab* s = w.settingsTab;
    const auto shown = [&](auto* window) { return window && window->isVisible(); };

    QTest::mouseClick(s->Command1, Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::MissingWordsWindow>()));
    QTest::mouseClick(s->Command10, Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::ListViewerWindow>()));
    QTest::mouseClick(s->Command13, Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::StrokeEditorWindow>()));
    QTest::mouseClick(s->Command15, Qt::LeftButton);
    EXPECT_TRUE(shown(f.windows.find<windows::AnimationDownloadWindow>()));
    QTest::mouseClick(w.Command27, Qt::LeftButton);
    auto* translator = f.windows.find<windows::AutoTranslatorWindow>();
    EXPECT_TRUE(shown(translator));
    QTest::mouseClick(s->Command7, Qt::LeftButton);
    EXPECT_EQ(f.windows.find<windows::AutoTranslatorWindow>(), translator);
    EXPECT_FALSE(f.windows.find<windows::ListViewerWindow>()->windowTitle().isEmpty());

    // The chat launchers replace a traditional set by the simplified one with its code texts.
    input::characterIndex().LoadSimplifiedTables();
    const int simplifiedBound = input::characterIndex().charTableUpperBound();
    input::characterIndex().LoadTraditionalTables();
    ASSERT_NE(input::characterIndex().charTableUpperBound(), simplifiedBound);
    shell::globals().currentTestTable = "List7";
    QTest::mouseClick(s->Command25, Qt::LeftButton);
    EXPECT_TRUE(f.windows.isLoaded<shell::frmSupserver>());
    EXPECT_EQ(shell::globals().currentTestTable, "List1");
    EXPECT_EQ(input::characterIndex().charTableUpperBound(), simplifiedBound);
    EXPECT_EQ(input::characterIndex().codeTextTableUpperBound(), simplifiedBound);
}

TEST(WebWindowTest, ShowsTheLocalPageAndSendsOnlyWebAndMailAddressesToTheDesktop)
{
    Fixture f;
    omvandling& w = f.main();
    QTest::mouseClick(w.Command24, Qt::LeftButton);
    EXPECT_EQ(shell::FrmWebUrl(), f.dir.path() + "/start.html");
    shell::FrmWeb* web = f.windows.find<shell::FrmWeb>();
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->isVisible());
    EXPECT_TRUE(web->brwWebBrowser->toPlainText().contains("Where Chinese characters come from"));
    EXPECT_EQ(web->lblCaption->text(), "Info");

    // The other button while it is open leaves the first page on screen.
    QTest::mouseClick(w.settingsTab->Command32, Qt::LeftButton);
    EXPECT_TRUE(web->brwWebBrowser->toPlainText().contains("Where Chinese characters come from"));
    EXPECT_TRUE(f.opened.isEmpty());

    emit web->brwWebBrowser->anchorClicked(QUrl("https://example.org/page"));
    emit web->brwWebBrowser->anchorClicked(QUrl("mailto:someone@example.org"));
    emit web->brwWebBrowser->anchorClicked(QUrl("ftp://example.org/file"));
    emit web->brwWebBrowser->anchorClicked(QUrl("javascript:alert(1)"));
    EXPECT_EQ(f.opened, QList<QUrl>({QUrl("https://example.org/page"), QUrl("mailto:someone@example.org")}));

    QTest::mouseClick(web->imgClose, Qt::RightButton);
    EXPECT_TRUE(f.windows.isLoaded<shell::FrmWeb>());
    QTest::mouseClick(web->imgClose, Qt::LeftButton);
    EXPECT_FALSE(f.windows.isLoaded<shell::FrmWeb>());

    QTest::mouseClick(w.settingsTab->Command32, Qt::LeftButton);
    ASSERT_EQ(f.opened.size(), 3);
    EXPECT_EQ(f.opened.last(), QUrl(shell::SettingsTab::externalDictionaryAddress()));
}

TEST(WebWindowTest, ALeftButtonDragMovesTheWindowAndARightButtonDragDoesNot)
{
    Fixture f;
    shell::FrmWebUrl() = f.dir.path() + "/start.html";
    shell::FrmWeb& web = f.windows.get<shell::FrmWeb>();
    web.show();
    const QPoint start = web.pos();
    auto move = [&](QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), global, Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&web, &e);
    };
    move(QPointF(100, 100), Qt::RightButton);
    move(QPointF(150, 130), Qt::RightButton);
    EXPECT_EQ(web.pos(), start);
    move(QPointF(100, 100), Qt::LeftButton);
    move(QPointF(130, 140), Qt::LeftButton);
    EXPECT_EQ(web.pos(), start + QPoint(30, 40));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(130, 140), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&web, &up);
    move(QPointF(200, 200), Qt::NoButton);
    EXPECT_EQ(web.pos(), start + QPoint(30, 40));
}

TEST(HelpTest, TopicsShowTheirFilesGroupsChangeNothingAndAMissingFileSaysSo)
{
    Fixture f;
    omvandling& w = f.main();
    shell::HelpTab* help = w.helpTab;
    EXPECT_TRUE(helpText(help->Rhelp).contains("Welcome to Velmora"));
    QTreeWidget* tree = help->HelpTree;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 8);
    EXPECT_TRUE(node(tree, "Dictionary")->isExpanded());
    EXPECT_EQ(node(tree, "How to use Chinese editor")->data(0, Qt::UserRole).toString(), "How to use editor");

    help->nodeClick(node(tree, "English search"));
    EXPECT_TRUE(helpText(help->Rhelp).startsWith("English search"));
    help->nodeClick(node(tree, "Dictionary"));
    help->nodeClick(node(tree, "Help"));
    EXPECT_TRUE(helpText(help->Rhelp).startsWith("English search"));

    QFile::remove(f.dir.filePath("settings.rtf"));
    help->nodeClick(node(tree, "Choose settings"));
    EXPECT_EQ(helpText(help->Rhelp), "The help file \"settings.rtf\" is missing.");
}

TEST(HelpTest, TheHelpWindowShowsTheFileItIsGivenAndReturnCloses)
{
    Fixture f;
    windows::ShowHelpWindow(f.context, "\\server.rtf");
    auto* help = dynamic_cast<shell::FrmHelp*>(f.windows.find<windows::HelpWindow>());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(helpText(help->r1).startsWith("Chat server and chat client"));
    windows::ShowHelpWindow(f.context, "\\strokes.rtf");
    EXPECT_EQ(f.windows.find<windows::HelpWindow>(), help);
    EXPECT_TRUE(helpText(help->r1).startsWith("Creating stroke order animations"));
    QAction* ret = help->findChild<QAction*>("Exit");
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->text(), "Return");
    ret->trigger();
    EXPECT_FALSE(f.windows.isLoaded<windows::HelpWindow>());
}

TEST(ThumbTest, ChoicesAreStoredRoundedAndShownAgainWhenReopened)
{
    Fixture f;
    shell::Thumb& thumb = f.windows.get<shell::Thumb>();
    EXPECT_EQ(thumb.windowTitle(), "Thumb font");
    EXPECT_EQ(thumb.TxtChineseFontName->text(), "WenQuanYi Micro Hei");
    EXPECT_FALSE(thumb.TxtChineseFontName->isEnabled());
    // The background is tiled with the program folder's picture.
    const QImage tile(f.dir.filePath("2.gif"));
    ASSERT_FALSE(tile.isNull());
    const QImage face = thumb.client->grab().toImage();
    const QPoint free(face.width() - 5, 5);
    EXPECT_EQ(face.pixelColor(free), tile.pixelColor(free.x() % tile.width(), free.y() % tile.height()));

    QFont font("O'Neill Song");
    font.setPointSizeF(10.5);
    font.setItalic(true);
    f.dialogs.fontAnswer = font;
    thumb.chooseFont();
    EXPECT_EQ(thumb.TxtChineseFontSize->text(), "10.5");
    EXPECT_TRUE(thumb.italic->isChecked());
    EXPECT_FALSE(thumb.bold->isChecked());
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontsize").toInt(), 10);
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontname").toString(), "O'Neill Song");
    EXPECT_EQ(f.column("settings.mdb", "settings", "italic").toInt(), 1);
    font.setPointSizeF(11.5);
    f.dialogs.fontAnswer = font;
    thumb.chooseFont();
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontsize").toInt(), 12);

    f.dialogs.colorAnswer = QColor(10, 20, 30);
    thumb.chooseColor();
    EXPECT_EQ(f.column("settings.mdb", "settings", "color").toString(), QString::number(10 + 20 * 256 + 30 * 65536));
    f.dialogs.colorAnswer = std::nullopt;
    f.dialogs.fontAnswer = std::nullopt;
    thumb.chooseColor();
    thumb.chooseFont();
    EXPECT_EQ(f.column("settings.mdb", "settings", "fontsize").toInt(), 12);
    EXPECT_EQ(thumb.color->fillColor(), platform::OleColor::fromRgb(10, 20, 30));

    thumb.findChild<QAction*>("Exit")->trigger();
    EXPECT_FALSE(f.windows.isLoaded<shell::Thumb>());
    shell::Thumb& again = f.windows.get<shell::Thumb>();
    EXPECT_EQ(again.TxtChineseFontName->text(), "O'Neill Song");
    EXPECT_EQ(again.TxtChineseFontSize->text(), "12");
    EXPECT_TRUE(again.italic->isChecked());
    EXPECT_EQ(again.color->fillColor(), platform::OleColor::fromRgb(10, 20, 30));

    shell::Thumb2& second = f.windows.get<shell::Thumb2>();
    EXPECT_EQ(second.findChild<QAction*>("Exit")->text(), "Return");
    EXPECT_EQ(second.TxtChineseFontName->text(), "WenQuanYi Micro Hei"); // its own columns
    f.dialogs.colorAnswer = QColor(255, 0, 0);
    second.chooseColor();
    EXPECT_EQ(f.column("settings.mdb", "settings", "color2").toString(), "255");
    EXPECT_EQ(f.column("settings.mdb", "settings", "color").toString(), QString::number(10 + 20 * 256 + 30 * 65536));
}

TEST(FocusTest, ABoxTakesTheFocusOnlyWhenItsTabAndWindowAreShown)
{
    Fixture f;
    omvandling& w = f.main();
    QLineEdit* host = w.settingsTab->Text2;
    w.SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(widgets::focusIfShown(host)); // its tab is not shown
    EXPECT_NE(w.focusWidget(), host);
    w.SSTab1->setCurrentIndex(5);
    EXPECT_TRUE(widgets::focusIfShown(host));
    EXPECT_EQ(w.focusWidget(), host);
    w.hide(); // in the tray
    EXPECT_FALSE(widgets::focusIfShown(w.settingsTab->TxtChineseSize));
    EXPECT_FALSE(widgets::focusIfShown(nullptr));
}
