#include "shell/ui/SettingsTab.h"

#include "platform/ui/TwipsLayout.h"
#include "shell/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "shell/MainSettings.h"
#include "widgets/SpeechPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <type_traits>

namespace shell {

namespace {

template <class T> T* make(QWidget* parent, const char* name, const QString& text = QString())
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

} // namespace

SettingsTab::SettingsTab(platform::SpeechEngineFactory speech, QWidget* parent) : QWidget(parent)
{
    const MainSettings::Record design = MainSettings::defaults();

    FrameVoice = new widgets::SpeechPanel(widgets::SpeechPanel::Variant::MainWindow, std::move(speech), this);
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
    Picture1->setPixmap(QPixmap::fromImage(ColorSpectrum::make()));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setFixedSize(ColorSpectrum::Width, ColorSpectrum::Height);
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

    FrameCharacters = frame(this, "FrameCharacters", QStringLiteral("Chinese characters settings"), 240, 5835, 7215, 840);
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

    Command32 = make<QPushButton>(this, "Command32", QStringLiteral("Online dictionary"));
    Command32->setToolTip(externalDictionaryAddress());
    platform::place(Command32, 7680, 6840, 2775, 495);
}

QString SettingsTab::externalDictionaryAddress()
{
    return QStringLiteral("https://www.mdbg.net/chinese/dictionary");
}

} // namespace shell
