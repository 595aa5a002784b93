// The main window's tray icon and window state, its colours and fonts, the
// switches and launchers of the "Settings" tab, and the help tab's wiring.
#include "shell/ui/omvandling.h"

#include "input/CharacterIndex.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TrayIcon.h"
#include "platform/Twips.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "windows/AnimationDownloadWindow.h"
#include "shell/ui/AppIcon.h"
#include "windows/AutoTranslatorWindow.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorSwatch.h"
#include "shell/ui/DictionaryTab.h"
#include "shell/ui/FrmWeb.h"
#include "shell/Globals.h"
#include "shell/ui/HelpTab.h"
#include "windows/ListViewerWindow.h"
#include "windows/MissingWordsWindow.h"
#include "shell/ui/SettingsTab.h"
#include "translator/ui/TilePageView.h"
#include "translator/ui/TranslatorTab.h"
#include "shell/ui/SplashWindows.h"
#include "windows/StrokeEditorWindow.h"
#include "shell/TileAreaLayout.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace shell {

namespace {

constexpr std::uint32_t DesignBackColor = 0x80000001u; // the desktop's colour
constexpr std::uint32_t DesignTextColor = 0x80000005u; // the window background's colour

// A size box's text as a point size the font can take: a number above zero
// and not above the largest size the font dialog offers.
std::optional<double> fontSizeOf(const QString& text)
{
    // Example: " 12 " gives 12, while "0", "", "abc" and "2000" give nullopt. Because the test is
    // !(size > 0), a NaN is refused as well.
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    if (!ok || !(size > 0) || size > 1638)
        return std::nullopt;
    return size;
}

QString sizeText(const QFont& font)
{
    // A 10.5-point font gives "10.5", and 12 gives "12".
    return QString::number(font.pointSizeF());
}

double dpiOf(const QWidget* widget)
{
    // A DPI of zero or less falls back to 96.
    const double dpi = widget->logicalDpiY();
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

QWidget* omvandling::control(const char* name) const
{
    // Finds a child by object name at any depth, or returns null when there is none.
    return findChild<QWidget*>(QLatin1String(name));
}

void omvandling::setUpShellParts()
{
    setWindowIcon(velmoraIcon());
    helpTab->setProgramFolder(context().folder.path());
    TxtSoka->setProperty("velmoraRichText", true);

    TmrSoka = new QTimer(this);
    TmrSoka->setObjectName(QStringLiteral("TmrSoka"));
    // Every 50 ms while running; only check5Click starts and stops it.
    TmrSoka->setInterval(50);

    // Places on a tab count from the top of the tab strip.
    const int strip = SSTab1->tabBar()->sizeHint().height() + 2;
    // onTab places a widget in twips and then lifts it by the strip height: with a hint of 21, it
    // moves up 23 pixels.
    auto onTab = [strip](QWidget* widget, double left, double top, double width, double height) {
        platform::place(widget, left, top, width, height);
        widget->move(widget->x(), widget->y() - strip);
    };

    // The translator tab's tile area; the resize handler lays it out.
    OuterPict = translatorTab->OuterPict;
    innerpict = translatorTab->innerpict;
    VBar = translatorTab->VBar;
    translatorTab->setAreaPlacedByHost(true);

    // Launchers on the "Dictionary" tab.
    // The search rows fill the tab, so this one stands beside the tab
    // headings while the "Dictionary" tab is shown.
    Command24 = new QPushButton(QStringLiteral("Web character genealogy"), SSTab1);
    Command24->setObjectName(QStringLiteral("Command24"));
    Command24->setToolTip(QStringLiteral("Internet site"));
    SSTab1->setCornerWidget(Command24, Qt::TopRightCorner);
    connect(SSTab1, &QTabWidget::currentChanged, Command24,
            [this](int index) { Command24->setVisible(SSTab1->widget(index) == dictionaryTab); });
    Command27 = new QPushButton(QStringLiteral("译"), dictionaryTab);
    Command27->setObjectName(QStringLiteral("Command27"));
    Command27->setToolTip(QStringLiteral("Auto Translator"));
    // The auto-translator launcher sits near the bottom right of the Dictionary tab.
    onTab(Command27, 9735, 7125, 645, 495);

    SettingsTab* s = settingsTab;
    platform::WindowRegistry* windows = context().windows;
    connect(Command24, &QPushButton::clicked, this,
            [this] { openWebWindow(context().folder.path() + QStringLiteral("/start.html")); });
    connect(s->Command32, &QPushButton::clicked, this,
            [this] { openWebWindow(SettingsTab::externalDictionaryAddress()); });
    connect(s->Command1, &QPushButton::clicked, this, [windows] { windows->get<windows::MissingWordsWindow>().show(); });
    connect(s->Command10, &QPushButton::clicked, this, [windows] { windows->get<windows::ListViewerWindow>().show(); });
    connect(s->Command13, &QPushButton::clicked, this, [windows] { windows->get<windows::StrokeEditorWindow>().show(); });
    connect(s->Command15, &QPushButton::clicked, this,
            [windows] { windows->get<windows::AnimationDownloadWindow>().show(); });
    // Both buttons open the auto translator.
    for (QPushButton* button : {s->Command7, Command27})
        connect(button, &QPushButton::clicked, this, [windows] { windows->get<windows::AutoTranslatorWindow>().show(); });
    connect(s->Command25, &QPushButton::clicked, this, &omvandling::openChatServer);
    connect(s->Command26, &QPushButton::clicked, this, &omvandling::openChatClient);

    connect(s->Check4, &QCheckBox::toggled, this, &omvandling::check4Click);
    connect(s->Check5, &QCheckBox::toggled, this, &omvandling::check5Click);

    // Colours.
    s->Picture1->installEventFilter(this);
    connect(s->Command3, &QPushButton::clicked, this, &omvandling::resetColors);

    // Fonts.
    connect(s->Command18, &QPushButton::clicked, this, &omvandling::chooseChineseFont);
    connect(s->Command19, &QPushButton::clicked, this, &omvandling::chooseWesternFont);
    // Only a valid size reaches the Chinese search box, so "0" or an empty box leaves its size as
    // it was.
    connect(s->TxtChineseSize, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (QWidget* box = control("TextBox1"); box && fontSizeOf(text)) {
            QFont f = box->font();
            f.setPointSizeF(*fontSizeOf(text));
            box->setFont(f);
        }
    });
    connect(s->TxtwesternSize, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (QWidget* box = control("Text6"); box && fontSizeOf(text)) {
            QFont f = box->font();
            f.setPointSizeF(*fontSizeOf(text));
            box->setFont(f);
        }
    });
    // Connects a check box to a QFont setter for bold or italic on a named control; a missing
    // control is ignored.
    auto styleHandler = [this](QCheckBox* check, const char* target, void (QFont::*set)(bool)) {
        connect(check, &QCheckBox::toggled, this, [this, target, set](bool on) {
            if (QWidget* box = control(target)) {
                QFont f = box->font();
                (f.*set)(on);
                box->setFont(f);
            }
        });
    };
    styleHandler(s->Check6, "TextBox1", &QFont::setBold);
    styleHandler(s->Check7, "TextBox1", &QFont::setItalic);
    styleHandler(s->Check8, "Text8", &QFont::setBold);
}

// --- tray icon and window state ---

void omvandling::AddTrayIcon()
{
    const platform::TrayIconFactory& factory = platform::trayIconFactory();
    // With no factory, or a factory that returns null, there is no tray, and minimising works as
    // for any window.
    if (!factory)
        return;
    m_tray = factory();
    if (!m_tray)
        return;
    connect(m_tray.get(), &platform::TrayIcon::leftButtonReleased, this, &omvandling::restoreFromTray);
    m_tray->add(windowIcon());
}

void omvandling::RemoveTrayIcon()
{
    if (m_tray)
        m_tray->remove();
}

void omvandling::restoreFromTray()
{
    show();
    // Hidden into the tray, the window was never minimised as far as its
    // layout goes: bringing it back is no resize.
    m_hidingToTray = true;
    if (windowState() & Qt::WindowMinimized)
        setWindowState(LastState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    m_hidingToTray = false;
    raise();
    activateWindow();
}

void omvandling::changeEvent(QEvent* event)
{
    platform::Window::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only a change between normal, minimised and maximised counts.
    constexpr Qt::WindowStates sizes = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    // Only changes to the minimised, maximised or full-screen bits count; any other state change
    // is ignored.
    if ((static_cast<QWindowStateChangeEvent*>(event)->oldState() & sizes) == (windowState() & sizes))
        return;
    if (windowState() & Qt::WindowMinimized) {
        if (m_tray && m_tray->isShown()) {
            // Minimising hides the window into the tray; it stays in its
            // last state, so the icon brings it back as it was.
            QTimer::singleShot(0, this, [this] {
                if (windowState() & Qt::WindowMinimized) {
                    m_hidingToTray = true;
                    setWindowState(windowState() & ~Qt::WindowMinimized);
                    m_hidingToTray = false;
                    hide();
                }
            });
            return;
        }
        // Without a tray the window minimises as any other does.
    }
    // A hidden window is in the tray; the desktop may still report states
    // for it, which are no resize of what the user sees.
    if (!m_hidingToTray && isVisible())
        Form_Resize();
}

void omvandling::showEvent(QShowEvent* event)
{
    platform::Window::showEvent(event);
    // Only the first show lays out the area; after that, state changes do it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        Form_Resize();
    }
}

void omvandling::Form_Resize()
{
    // Makes the Translator tab current before its widgets are measured. Only the first layout goes
    // back to tab 0, so later resizes leave the Translator tab showing.
    SSTab1->setCurrentIndex(2);
    const bool minimised = windowState() & Qt::WindowMinimized;
    // LastState is kept only while not minimised, so it remembers the state before minimising: a
    // maximised window that is minimised keeps 2.
    if (!minimised)
        LastState = (windowState() & Qt::WindowMaximized) ? 2 : 0;
    if (minimised)
        return;

    // Sizes are turned into twips for TileAreaLayout::compute, and its twips results are turned
    // back into rounded pixels.
    const double dpi = dpiOf(this);
    auto twips = [dpi](double pixels) { return platform::Twips::fromPixels(pixels, dpi); };
    const int frame = OuterPict->frameWidth();
    TileAreaLayout::Input in;
    in.outerHeight = twips(OuterPict->height());
    in.outerScaleHeight = twips(OuterPict->height() - 2 * frame);
    in.innerHeight = twips(innerpict->height());
    in.windowScaleWidth = twips(width());
    in.windowScaleHeight = twips(height());
    in.barWidth = twips(VBar->width());
    const TileAreaLayout layout = TileAreaLayout::compute(in);
    // The area's place counts from the window's top, above the tab strip.
    const QPoint origin = translatorTab->mapFrom(this, QPoint(0, 0));
    auto px = [dpi](double t) { return platform::Twips::toPixelsRounded(t, dpi); };
    OuterPict->setGeometry(origin.x() + px(layout.left), origin.y() + px(layout.top), px(layout.width),
                           px(layout.height));
    if (layout.barVisible) {
        VBar->setGeometry(origin.x() + px(layout.barLeft), origin.y() + px(layout.top), VBar->width(),
                          px(layout.height));
        VBar->show();
    } else {
        VBar->hide();
    }
    SetTileScrollRange();
    if (!m_firstLayoutDone) {
        SSTab1->setCurrentIndex(0);
        m_firstLayoutDone = true;
    }
}

void omvandling::SetTileScrollRange()
{
    translatorTab->SetTileScrollRange();
}

// --- colours ---

void omvandling::ApplyColors()
{
    // Shape1 holds the background and Shape2 the text colour; both reach every control, the first
    // tile when it exists, and the search box.
    const QColor back = widgets::colorOf(settingsTab->Shape1->fillColor());
    const QColor fore = widgets::colorOf(settingsTab->Shape2->fillColor());
    widgets::colorControls(this, back, fore);
    if (QWidget* tile = control("Label1_0")) {
        widgets::setBackColor(tile, back);
        widgets::setForeColor(tile, fore);
    }
    widgets::setBackColor(TxtSoka, back);
    TxtSoka->setTextColor(fore);
}

bool omvandling::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the colour picture is used up to pick a colour; every other event goes on to the
    // base class.
    if (watched == settingsTab->Picture1 && event->type() == QEvent::MouseButtonPress) {
        pickColor(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return platform::Window::eventFilter(watched, event);
}

void omvandling::pickColor(const QPoint& pixel)
{
    const QPixmap picture = settingsTab->Picture1->pixmap();
    const QImage image = picture.toImage();
    // A press outside the image, for instance on a label larger than its picture, changes nothing.
    if (!image.rect().contains(pixel))
        return;
    const QColor c = image.pixelColor(pixel);
    const platform::OleColor number = platform::OleColor::fromQColor(c);
    QWidget* tile = control("Label1_0");
    // The first radio button picks the background and the other picks the text colour. Only that
    // side's swatch and controls change.
    if (settingsTab->Radiocolor[0]->isChecked()) {
        settingsTab->Shape1->setFillColor(number);
        widgets::colorControls(this, c, std::nullopt);
        widgets::setBackColor(TxtSoka, c);
        if (tile)
            widgets::setBackColor(tile, c);
    } else {
        settingsTab->Shape2->setFillColor(number);
        widgets::colorControls(this, std::nullopt, c);
        if (tile)
            widgets::setForeColor(tile, c);
        TxtSoka->setTextColor(c);
    }
}

void omvandling::resetColors()
{
    settingsTab->Shape1->setFillColor(platform::OleColor(DesignBackColor));
    settingsTab->Shape2->setFillColor(platform::OleColor(DesignTextColor));
    // The controls are painted from the swatches after the reset, in whatever colours colorOf
    // makes of those numbers.
    widgets::colorControls(this, widgets::colorOf(settingsTab->Shape1->fillColor()), widgets::colorOf(settingsTab->Shape2->fillColor()));
}

// --- fonts ---

void omvandling::chooseChineseFont()
{
    SettingsTab* s = settingsTab;
    // The dialog starts from the family in the name box, and cd1 keeps the last chosen size and
    // style.
    cd1.setFamily(s->TxtChineseFontName->text());
    const auto chosen = context().dialogs->chooseFont(this, cd1);
    // When the dialog is cancelled, nothing changes.
    if (!chosen)
        return;
    cd1 = *chosen;
    s->TxtChineseFontName->setText(chosen->family());
    s->TxtChineseSize->setText(sizeText(*chosen));
    if (QWidget* tile = control("Label1_0")) {
        QFont f = tile->font();
        f.setFamily(chosen->family());
        tile->setFont(f);
    }
    // setChecked emits toggled only when the state changes, and then the style handlers also set
    // bold or italic on the Chinese search box. Setting the size text has already run its
    // textChanged handler.
    s->Check6->setChecked(chosen->bold());
    s->Check7->setChecked(chosen->italic());

    const QString family = s->TxtChineseFontName->text();
    if (QWidget* box = control("TextBox1")) {
        QFont f = box->font();
        f.setFamily(family);
        if (const auto size = fontSizeOf(s->TxtChineseSize->text()))
            f.setPointSizeF(*size);
        f.setBold(s->Check6->isChecked());
        box->setFont(f);
    }
    // Rad0 to Rad10 take only the family, and any cell not found is skipped.
    for (int i = 0; i <= 10; ++i) {
        if (QWidget* cell = findChild<QWidget*>(QStringLiteral("Rad%1").arg(i))) {
            QFont f = cell->font();
            f.setFamily(family);
            cell->setFont(f);
        }
    }
}

void omvandling::chooseWesternFont()
{
    SettingsTab* s = settingsTab;
    QWidget* english = control("Text6");
    // The dialog opens on the English search box's typeface.
    if (english)
        cd1.setFamily(english->font().family());
    const auto chosen = context().dialogs->chooseFont(this, cd1);
    if (!chosen)
        return;
    cd1 = *chosen;
    s->TxtWesternFontName->setText(chosen->family());
    s->TxtwesternSize->setText(sizeText(*chosen));
    // A change to Check8 also runs its handler, which sets bold on Text8.
    s->Check8->setChecked(chosen->bold());
    s->Check9->setChecked(chosen->italic());
    if (english) {
        QFont f = english->font();
        f.setFamily(s->TxtWesternFontName->text());
        if (const auto size = fontSizeOf(s->TxtwesternSize->text()))
            f.setPointSizeF(*size);
        english->setFont(f);
    }
}

// --- switches and launchers ---

void omvandling::check4Click()
{
    // Reaching the auto translator's poll loads that window, hidden.
    auto& translator = context().windows->get<windows::AutoTranslatorWindow>();
    // A partly checked box counts as on. Unchecking Check5 runs check5Click, which stops TmrSoka,
    // so the poll and the timer never run together.
    if (settingsTab->Check4->checkState() != Qt::Unchecked) {
        translator.setClipboardPoll(true);
        settingsTab->Check5->setChecked(false);
    } else {
        translator.setClipboardPoll(false);
    }
}

void omvandling::check5Click()
{
    if (settingsTab->Check5->isChecked()) {
        // Unchecking Check4 runs check4Click, which turns the auto translator's poll off.
        settingsTab->Check4->setChecked(false);
        TmrSoka->start();
    } else {
        TmrSoka->stop();
    }
}

void omvandling::openWebWindow(const QString& address)
{
    // The address is stored in FrmWebUrl before the web window is fetched and shown.
    FrmWebUrl() = address;
    context().windows->get<FrmWeb>().show();
}

void omvandling::loadChatCharacterSet()
{
    // The chat windows start from the simplified set with its code texts,
    // whatever set the main window had loaded.
    input::characterIndex().LoadSimplifiedTables();
    input::characterIndex().LoadSimplifiedCodeTexts();
}

void omvandling::openChatServer()
{
    loadChatCharacterSet();
    // Both chat windows start on List1 as the test table.
    globals().currentTestTable = QStringLiteral("List1");
    auto& splash = context().windows->get<frmSupserver>();
    splash.show();
    // repaint draws the splash at once instead of waiting for the event loop.
    splash.repaint();
}

void omvandling::openChatClient()
{
    loadChatCharacterSet();
    globals().currentTestTable = QStringLiteral("List1");
    auto& splash = context().windows->get<frmSup>();
    splash.show();
    splash.repaint();
}

} // namespace shell
