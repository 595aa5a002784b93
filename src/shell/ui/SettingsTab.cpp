#include "shell/ui/SettingsTab.h"

#include "input/CharacterIndex.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/SplashWindows.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "widgets/SpeechPanel.h"
#include "windows/AnimationDownloadWindow.h"
#include "windows/AutoTranslatorWindow.h"
#include "windows/ListViewerWindow.h"
#include "windows/MissingWordsWindow.h"
#include "windows/NewWordEntryWindow.h"
#include "windows/StrokeEditorWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <type_traits>

namespace shell {

namespace {

template <class T>
T* make(QWidget* parent, const char* name, const QString& text = QString())
{
    T* widget = nullptr;
    if constexpr (std::is_constructible_v<T, QString, QWidget*>)
        widget = text.isNull() ? new T(parent) : new T(text, parent);
    else
        widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* caption(QWidget* parent, const QString& text, double left, double top, double width = 1000)
{
    auto* label = new QLabel(text, parent);
    platform::place(label, left, top, width, 255);
    return label;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, double left, double top, double width,
                 double height)
{
    auto* box = make<QGroupBox>(parent, name, title);
    platform::place(box, left, top, width, height);
    return box;
}

constexpr std::uint32_t kDesignBackColor = 0x80000001u; // the desktop's colour
constexpr std::uint32_t kDesignTextColor = 0x80000005u; // the window background's colour

// A size box's text as a point size the font can take: a number above zero
// and not above the largest size the font dialog offers.
std::optional<double> fontSizeOf(const QString& text)
{
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    if (!ok || !(size > 0) || size > 1638)
        return std::nullopt;
    return size;
}

QString sizeText(const QFont& font)
{
    return QString::number(font.pointSizeF());
}

void setChecked(QCheckBox* box, const QVariant& field)
{
    box->setChecked(MainSettings::isTrue(field));
}

int checkValue(const QCheckBox* box)
{
    return box->checkState() == Qt::PartiallyChecked ? 2 : (box->isChecked() ? 1 : 0);
}

} // namespace

SettingsTab::SettingsTab(platform::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    buildFrames();
    connectControls();
}

void SettingsTab::buildFrames()
{
    const MainSettings::Record design = MainSettings::defaults();

    FrameVoice = new widgets::SpeechPanel(widgets::SpeechPanel::Variant::MainWindow, m_context.speechFactory, this);
    platform::place(FrameVoice, 240, 600, 7215, 1815);

    FrameColors = frame(this, "FrameColors", QStringLiteral("Colors"), 240, 2520, 7215, 1695);
    caption(FrameColors, QStringLiteral("Backgrounds"), 120, 240, 1500);
    Shape1 = make<widgets::ColorSwatch>(FrameColors, "Shape1");
    platform::place(Shape1, 120, 480, 1455, 375);
    Shape1->setFillColor(platform::OleColor::fromStored(design.fields[MainSettings::BackColor].toLongLong()));
    Radiocolor[0] = make<QRadioButton>(FrameColors, "Radiocolor0", QString());
    platform::place(Radiocolor[0], 1680, 480, 300, 285);
    Radiocolor[0]->setChecked(true);
    caption(FrameColors, QStringLiteral("Text"), 120, 960);
    Shape2 = make<widgets::ColorSwatch>(FrameColors, "Shape2");
    platform::place(Shape2, 120, 1200, 1455, 375);
    Shape2->setFillColor(platform::OleColor::fromStored(design.fields[MainSettings::TextColor].toLongLong()));
    Radiocolor[1] = make<QRadioButton>(FrameColors, "Radiocolor1", QString());
    platform::place(Radiocolor[1], 1680, 1200, 300, 285);
    Picture1 = make<QLabel>(FrameColors, "Picture1");
    platform::placeAt(Picture1, 2520, 480);
    // Sized to its picture, which is made here rather than shipped.
    Picture1->setPixmap(QPixmap::fromImage(widgets::ColorSpectrum::make()));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setFixedSize(widgets::ColorSpectrum::kWidth, widgets::ColorSpectrum::kHeight);
    Picture1->setCursor(Qt::CrossCursor);
    Picture1->setProperty("velmoraPictureBox", true);
    Command3 = make<QPushButton>(FrameColors, "Command3", QStringLiteral("Reset colors"));
    platform::place(Command3, 5280, 960, 1692, 372);

    FrameFonts = frame(this, "FrameFonts", QStringLiteral("Fonts"), 240, 4320, 7215, 1455);
    auto fontRow = [this](double top, const char* button, const QString& buttonText, QPushButton*& command,
                          const char* name, QLineEdit*& nameBox, const char* size, QLineEdit*& sizeBox,
                          const char* bold, QCheckBox*& boldBox, const char* italic, QCheckBox*& italicBox) {
        command = make<QPushButton>(FrameFonts, button, buttonText);
        QFont small = command->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        command->setFont(small);
        platform::place(command, 240, top, 1095, 315);
        nameBox = make<QLineEdit>(FrameFonts, name);
        platform::place(nameBox, 1440, top, 2295, 315);
        caption(FrameFonts, QStringLiteral("Size"), 3840, top + 30, 450);
        sizeBox = make<QLineEdit>(FrameFonts, size);
        platform::place(sizeBox, 4320, top, 615, 315);
        boldBox = make<QCheckBox>(FrameFonts, bold, QStringLiteral("Bold"));
        platform::place(boldBox, 5400, top, 800, 315);
        italicBox = make<QCheckBox>(FrameFonts, italic, QStringLiteral("Italic"));
        platform::place(italicBox, 6240, top, 850, 315);
    };
    fontRow(360, "Command18", QStringLiteral("Chinese Font"), Command18, "TxtChineseFontName", TxtChineseFontName,
            "TxtChineseSize", TxtChineseSize, "Check6", Check6, "Check7", Check7);
    fontRow(960, "Command19", QStringLiteral("Western Font"), Command19, "TxtWesternFontName", TxtWesternFontName,
            "TxtwesternSize", TxtwesternSize, "Check8", Check8, "Check9", Check9);
    TxtChineseFontName->setText(design.fields[MainSettings::ChineseFontName].toString());
    TxtChineseSize->setText(design.fields[MainSettings::ChineseFontSize].toString());
    TxtWesternFontName->setText(design.fields[MainSettings::WesternFontName].toString());
    TxtwesternSize->setText(design.fields[MainSettings::WesternFontSize].toString());

    FrameCharacters =
        frame(this, "FrameCharacters", QStringLiteral("Chinese characters settings"), 240, 5835, 7215, 840);
    Check1 = make<QCheckBox>(FrameCharacters, "Check1", QStringLiteral("Simplified characters"));
    platform::place(Check1, 120, 330, 2100, 285);
    Check1->setChecked(true);
    Check2 = make<QCheckBox>(FrameCharacters, "Check2", QStringLiteral("View all results"));
    platform::place(Check2, 2280, 330, 1700, 285);
    Check3 = make<QCheckBox>(FrameCharacters, "Check3", QStringLiteral("Exact spelling"));
    platform::place(Check3, 4020, 330, 1500, 285);
    Check3->setChecked(true);
    Option1[0] = make<QRadioButton>(FrameCharacters, "Option1_0", QStringLiteral("Radicals"));
    platform::place(Option1[0], 5580, 180, 1500, 285);
    Option1[0]->setChecked(true);
    Option1[1] = make<QRadioButton>(FrameCharacters, "Option1_1", QStringLiteral("No radicals"));
    platform::place(Option1[1], 5580, 480, 1500, 285);

    FrameXml = frame(this, "FrameXml", QStringLiteral("XML settings"), 240, 6720, 7215, 975);
    caption(FrameXml, QStringLiteral("XML IP address"), 240, 240, 2000);
    Text2 = make<QLineEdit>(FrameXml, "Text2");
    platform::place(Text2, 240, 480, 3015, 375);

    FrameOther = frame(this, "FrameOther", QStringLiteral("Other"), 7560, 600, 3015, 6015);
    Label4 = make<QLabel>(FrameOther, "Label4", QStringLiteral("Nr. of missing words"));
    platform::place(Label4, 120, 360, 1800, 255);
    LblNr = make<QLabel>(FrameOther, "LblNr", QStringLiteral("LblNr"));
    platform::place(LblNr, 1920, 360, 900, 255);
    Command1 = make<QPushButton>(FrameOther, "Command1", QStringLiteral("Upload missing words /\nDownload new words"));
    platform::place(Command1, 240, 1200, 2535, 735);
    Command13 = make<QPushButton>(FrameOther, "Command13", QStringLiteral("Create stroke order\nanimations"));
    platform::place(Command13, 240, 2040, 2535, 615);
    Command15 = make<QPushButton>(FrameOther, "Command15", QStringLiteral("Download stroke order\nanimations"));
    platform::place(Command15, 240, 2760, 2535, 615);
    AutoSpeak = make<QCheckBox>(FrameOther, "AutoSpeak", QStringLiteral("Auto Speak"));
    platform::place(AutoSpeak, 120, 3480, 2700, 255);
    AutoSpeak->setChecked(true);
    Check5 = make<QCheckBox>(FrameOther, "Check5", QStringLiteral("Third party conversion search"));
    platform::place(Check5, 120, 3780, 2800, 285);
    Check4 = make<QCheckBox>(FrameOther, "Check4", QStringLiteral("Page translator Auto check"));
    platform::place(Check4, 120, 4080, 2800, 285);
    Check4->setChecked(true);
    QFont launcherFont(QStringLiteral("DejaVu Sans"));
    launcherFont.setPointSize(12);
    launcherFont.setBold(true);
    auto launcher = [&](QPushButton*& button, const char* name, const QString& text, double top) {
        button = make<QPushButton>(FrameOther, name, text);
        button->setFont(launcherFont);
        platform::place(button, 120, top, 2775, 330);
    };
    launcher(Command10, "Command10", QStringLiteral("Choose Table"), 4560);
    launcher(Command7, "Command7", QStringLiteral("Auto translator"), 4920);
    launcher(Command25, "Command25", QStringLiteral("Chat Server"), 5280);
    launcher(Command26, "Command26", QStringLiteral("Chat Client"), 5640);

    Command31 = make<QPushButton>(this, "Command31", QStringLiteral("Add new words"));
    platform::place(Command31, 7680, 6360, 2775, 375);
    Command31->setVisible(false);
    Command32 = make<QPushButton>(this, "Command32", QStringLiteral("Online dictionary"));
    Command32->setToolTip(externalDictionaryAddress());
    platform::place(Command32, 7680, 6840, 2775, 495);
}

void SettingsTab::connectControls()
{
    platform::WindowRegistry* windows = m_context.windows;
    // Launchers.
    connect(Command32, &QPushButton::clicked, this, [this] { showWebWindow(m_context, externalDictionaryAddress()); });
    connect(Command1, &QPushButton::clicked, this, [this, windows] {
        auto& missing = windows->get<windows::MissingWordsWindow>();
        connect(&missing, &windows::MissingWordsWindow::missingCountChanged, this, &SettingsTab::showMissingCount,
                Qt::UniqueConnection);
        missing.show();
    });
    connect(Command31, &QPushButton::clicked, this, [windows] { windows->get<windows::NewWordEntryWindow>().show(); });
    connect(Command10, &QPushButton::clicked, this, [windows] { windows->get<windows::ListViewerWindow>().show(); });
    connect(Command13, &QPushButton::clicked, this, [windows] { windows->get<windows::StrokeEditorWindow>().show(); });
    connect(Command15, &QPushButton::clicked, this,
            [windows] { windows->get<windows::AnimationDownloadWindow>().show(); });
    connect(Command7, &QPushButton::clicked, this, [windows] { windows->get<windows::AutoTranslatorWindow>().show(); });
    connect(Command25, &QPushButton::clicked, this, [this] { openChatWindow(true); });
    connect(Command26, &QPushButton::clicked, this, [this] { openChatWindow(false); });

    // Switches and the host box.
    connect(Check4, &QCheckBox::toggled, this, &SettingsTab::translatorPollClicked);
    connect(Check5, &QCheckBox::toggled, this, &SettingsTab::lookupPollClicked);
    connect(Check1, &QCheckBox::toggled, this, &SettingsTab::simplifiedToggled);
    connect(Check3, &QCheckBox::toggled, this, &SettingsTab::exactToggled);
    connect(Text2, &QLineEdit::textChanged, this, [](const QString& text) { globals().serviceHost = text; });

    // Colours.
    Picture1->installEventFilter(this);
    connect(Command3, &QPushButton::clicked, this, &SettingsTab::resetColors);

    // Fonts. A box set from code runs its handler too.
    connect(Command18, &QPushButton::clicked, this, &SettingsTab::chooseChineseFont);
    connect(Command19, &QPushButton::clicked, this, &SettingsTab::chooseWesternFont);
    auto sizeHandler = [this](QLineEdit* sizeBox, QWidget* FontTargets::*target) {
        connect(sizeBox, &QLineEdit::textChanged, this, [this, target](const QString& text) {
            QWidget* box = m_fonts.*target;
            const auto size = fontSizeOf(text);
            if (!box || !size)
                return;
            QFont f = box->font();
            f.setPointSizeF(*size);
            box->setFont(f);
        });
    };
    sizeHandler(TxtChineseSize, &FontTargets::chineseText);
    sizeHandler(TxtwesternSize, &FontTargets::westernText);
    auto styleHandler = [this](QCheckBox* check, QWidget* FontTargets::*target, void (QFont::*set)(bool)) {
        connect(check, &QCheckBox::toggled, this, [this, target, set](bool on) {
            if (QWidget* box = m_fonts.*target) {
                QFont f = box->font();
                (f.*set)(on);
                box->setFont(f);
            }
        });
    };
    styleHandler(Check6, &FontTargets::chineseText, &QFont::setBold);
    styleHandler(Check7, &FontTargets::chineseText, &QFont::setItalic);
    styleHandler(Check8, &FontTargets::westernBold, &QFont::setBold);
}

void SettingsTab::showRecord(const MainSettings::Record& r)
{
    using F = MainSettings::Field;
    const auto& f = r.fields;
    auto text = [](const QVariant& v, QLineEdit* box) {
        if (!v.isNull() && v.isValid())
            box->setText(v.toString());
    };
    // 1-4: the Chinese font, into the font dialog and its row.
    if (!f[F::ChineseFontName].isNull())
        cd1.setFamily(f[F::ChineseFontName].toString());
    if (!f[F::ChineseFontSize].isNull() && f[F::ChineseFontSize].toFloat() > 0)
        cd1.setPointSizeF(f[F::ChineseFontSize].toFloat());
    text(f[F::ChineseFontSize], TxtChineseSize);
    cd1.setBold(MainSettings::isTrue(f[F::ChineseBold]));
    setChecked(Check6, f[F::ChineseBold]);
    cd1.setItalic(MainSettings::isTrue(f[F::ChineseItalic]));
    setChecked(Check7, f[F::ChineseItalic]);
    text(f[F::ChineseFontName], TxtChineseFontName);
    // 5: the message loop runs once on the way.
    QCoreApplication::processEvents();
    // 6-9: the other font; the dialog ends up holding it.
    if (!f[F::WesternFontName].isNull())
        cd1.setFamily(f[F::WesternFontName].toString());
    if (!f[F::WesternFontSize].isNull() && f[F::WesternFontSize].toFloat() > 0)
        cd1.setPointSizeF(f[F::WesternFontSize].toFloat());
    cd1.setBold(MainSettings::isTrue(f[F::WesternBold]));
    if (!r.ip.isNull()) {
        globals().serviceHost = r.ip.toString();
        Text2->setText(globals().serviceHost.trimmed());
    }
    setChecked(Check8, f[F::WesternBold]);
    text(f[F::WesternFontSize], TxtwesternSize);
    text(f[F::WesternFontName], TxtWesternFontName);
    cd1.setItalic(MainSettings::isTrue(f[F::WesternItalic]));
    setChecked(Check9, f[F::WesternItalic]);
    // 10: the colour pair.
    if (!f[F::BackColor].isNull())
        Shape1->setFillColor(platform::OleColor::fromStored(f[F::BackColor].toLongLong()));
    if (!f[F::TextColor].isNull())
        Shape2->setFillColor(platform::OleColor::fromStored(f[F::TextColor].toLongLong()));
    // 11-13: character options, voice values and switches.
    setChecked(Check1, f[F::Simplified]);
    setChecked(Check2, f[F::ViewAllResults]);
    if (MainSettings::isTrue(f[F::ShowRadicals]))
        Option1[0]->setChecked(true);
    else
        Option1[1]->setChecked(true);
    setChecked(Check3, f[F::ExactSpelling]);
    widgets::SpeechPanel* voice = FrameVoice;
    if (!f[F::Rate].isNull())
        voice->RateSldr->setValue(f[F::Rate].toInt());
    if (!f[F::Volume].isNull())
        voice->VolumeSldr->setValue(f[F::Volume].toInt());
    setChecked(voice->chkSpFlagAync, f[F::FlagAsync]);
    setChecked(voice->chkSpFlagPurgeBeforeSpeak, f[F::PurgeBeforeSpeak]);
    setChecked(voice->chkSpFlagNLPSpeakPunc, f[F::SpeakPunctuation]);
    setChecked(voice->Wspaces, f[F::WithSpaces]);
    setChecked(AutoSpeak, f[F::AutoSpeak]);
    setChecked(Check4, f[F::AutoCheck]);
}

MainSettings::Record SettingsTab::record() const
{
    using F = MainSettings::Field;
    const widgets::SpeechPanel* voice = FrameVoice;
    MainSettings::Record r;
    auto& f = r.fields;
    f[F::ChineseFontName] = TxtChineseFontName->text();
    f[F::ChineseFontSize] = TxtChineseSize->text();
    f[F::ChineseBold] = MainSettings::yesNo(checkValue(Check6));
    f[F::ChineseItalic] = MainSettings::yesNo(checkValue(Check7));
    f[F::WesternFontName] = TxtWesternFontName->text();
    f[F::WesternFontSize] = TxtwesternSize->text();
    f[F::WesternBold] = MainSettings::yesNo(checkValue(Check8));
    f[F::WesternItalic] = MainSettings::yesNo(checkValue(Check9));
    r.ip = globals().serviceHost;
    f[F::BackColor] = Shape1->fillColor().stored();
    f[F::TextColor] = Shape2->fillColor().stored();
    f[F::Simplified] = MainSettings::yesNo(checkValue(Check1));
    f[F::ViewAllResults] = MainSettings::yesNo(checkValue(Check2));
    f[F::ShowRadicals] = Option1[0]->isChecked() ? -1 : 0;
    f[F::ExactSpelling] = MainSettings::yesNo(checkValue(Check3));
    f[F::Rate] = voice->RateSldr->value();
    f[F::Volume] = voice->VolumeSldr->value();
    f[F::FlagAsync] = MainSettings::yesNo(checkValue(voice->chkSpFlagAync));
    f[F::PurgeBeforeSpeak] = MainSettings::yesNo(checkValue(voice->chkSpFlagPurgeBeforeSpeak));
    f[F::SpeakPunctuation] = MainSettings::yesNo(checkValue(voice->chkSpFlagNLPSpeakPunc));
    f[F::WithSpaces] = MainSettings::yesNo(checkValue(voice->Wspaces));
    f[F::AutoSpeak] = MainSettings::yesNo(checkValue(AutoSpeak));
    f[F::AutoCheck] = MainSettings::yesNo(checkValue(Check4));
    return r;
}

dictionary::SearchOptions SettingsTab::searchOptions() const
{
    dictionary::SearchOptions o;
    o.simplified = Check1->isChecked();
    o.viewAll = Check2->isChecked();
    o.exact = Check3->isChecked();
    o.radicals = Option1[0]->isChecked();
    o.autoSpeak = AutoSpeak->isChecked();
    o.withSpaces = FrameVoice->Wspaces && FrameVoice->Wspaces->isChecked();
    return o;
}

QColor SettingsTab::backColor() const
{
    return widgets::colorOf(Shape1->fillColor());
}

QColor SettingsTab::textColor() const
{
    return widgets::colorOf(Shape2->fillColor());
}

void SettingsTab::showMissingCount(int count)
{
    LblNr->setText(QString::number(count));
}

// --- colours ---

bool SettingsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Picture1 && event->type() == QEvent::MouseButtonPress) {
        pickColor(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsTab::pickColor(const QPoint& pixel)
{
    const QImage image = Picture1->pixmap().toImage();
    if (!image.rect().contains(pixel))
        return;
    const QColor c = image.pixelColor(pixel);
    const bool background = Radiocolor[0]->isChecked();
    (background ? Shape1 : Shape2)->setFillColor(platform::OleColor::fromQColor(c));
    emit colorPicked(c, background);
}

void SettingsTab::resetColors()
{
    Shape1->setFillColor(platform::OleColor(kDesignBackColor));
    Shape2->setFillColor(platform::OleColor(kDesignTextColor));
    emit colorsReset(backColor(), textColor());
}

// --- fonts ---

void SettingsTab::chooseChineseFont()
{
    cd1.setFamily(TxtChineseFontName->text());
    const auto chosen = m_context.dialogs->chooseFont(this, cd1);
    if (!chosen)
        return;
    cd1 = *chosen;
    TxtChineseFontName->setText(chosen->family());
    TxtChineseSize->setText(sizeText(*chosen));
    if (m_fonts.chineseTileFamily)
        m_fonts.chineseTileFamily(chosen->family());
    Check6->setChecked(chosen->bold());
    Check7->setChecked(chosen->italic());

    const QString family = TxtChineseFontName->text();
    if (QWidget* box = m_fonts.chineseText) {
        QFont f = box->font();
        f.setFamily(family);
        if (const auto size = fontSizeOf(TxtChineseSize->text()))
            f.setPointSizeF(*size);
        f.setBold(Check6->isChecked());
        box->setFont(f);
    }
    for (QWidget* cell : m_fonts.chineseCells) {
        QFont f = cell->font();
        f.setFamily(family);
        cell->setFont(f);
    }
}

void SettingsTab::chooseWesternFont()
{
    QWidget* english = m_fonts.westernText;
    // The dialog opens on the English search box's typeface.
    if (english)
        cd1.setFamily(english->font().family());
    const auto chosen = m_context.dialogs->chooseFont(this, cd1);
    if (!chosen)
        return;
    cd1 = *chosen;
    TxtWesternFontName->setText(chosen->family());
    TxtwesternSize->setText(sizeText(*chosen));
    Check8->setChecked(chosen->bold());
    Check9->setChecked(chosen->italic());
    if (english) {
        QFont f = english->font();
        f.setFamily(TxtWesternFontName->text());
        if (const auto size = fontSizeOf(TxtwesternSize->text()))
            f.setPointSizeF(*size);
        english->setFont(f);
    }
}

// --- switches and launchers ---

void SettingsTab::translatorPollClicked()
{
    // Reaching the auto translator's poll loads that window, hidden.
    auto& translator = m_context.windows->get<windows::AutoTranslatorWindow>();
    if (Check4->checkState() != Qt::Unchecked) {
        translator.setClipboardPoll(true);
        Check5->setChecked(false);
    } else {
        translator.setClipboardPoll(false);
    }
}

void SettingsTab::lookupPollClicked()
{
    const bool on = Check5->isChecked();
    if (on)
        Check4->setChecked(false);
    emit lookupPollSwitched(on);
}

void SettingsTab::openChatWindow(bool server)
{
    // The chat windows start from the simplified set with its code texts,
    // whatever set the main window had loaded.
    input::characterIndex().LoadSimplifiedTables();
    input::characterIndex().LoadSimplifiedCodeTexts();
    // The teacher's server keeps the list chosen in the list viewer.
    if (!server)
        globals().currentTestTable = QStringLiteral("List1");
    SplashWindow& splash =
        server ? static_cast<SplashWindow&>(m_context.windows->get<frmSupserver>()) : m_context.windows->get<frmSup>();
    splash.show();
    splash.repaint();
}

QString SettingsTab::externalDictionaryAddress()
{
    return QStringLiteral("https://www.mdbg.net/chinese/dictionary");
}

} // namespace shell
