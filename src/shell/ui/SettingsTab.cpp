/*
 * Builds the Settings tab and moves its values in both directions between the widgets and a
 * MainSettings::Record. The constructor lays out every frame first and only then connects signals,
 * because connectControls reaches each control through m_ui. showRecord fills the widgets from a
 * stored record in a fixed order, and record reads them back. Font changes reach the rest of the
 * program through m_fonts's function members, each called only when set, while colour and polling
 * changes leave as signals. The simplified-characters box and the host box write straight into the
 * shared program state.
 */
#include "shell/ui/SettingsTab.h"

#include "input/CharacterIndex.h"
#include "platform/OutsideText.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/SettingsTabControls.h"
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
#include <QVBoxLayout>

#include <type_traits>
#include <utility>

namespace shell {

namespace {

// Creates a named child widget. A type that takes a caption gets the text only when the text is
// non-null, so make<QRadioButton>(p, n, QString()) uses the parent-only constructor. An empty but
// non-null string would still go to the captioned one, and a type with no such constructor ignores
// the text.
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

// A plain label with a fixed height of 255 twips, 1000 twips wide unless a width is given, placed
// in twips inside its parent.
QLabel* caption(QWidget* parent, const QString& text, double left, double top, double width = 1000)
{
    auto* label = new platform::PlainLabel(text, parent);
    platform::place(label, left, top, width, 255);
    return label;
}

// A button whose caption breaks between words wherever its width ends: a
// push button draws one line per line break only, so the caption goes on a
// word-wrapped label that fills the button and lets the clicks through.
QPushButton* wrappedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = make<QPushButton>(parent, name);
    // The button carries no text of its own, so its accessible name holds the caption.
    button->setAccessibleName(text);
    auto* label = new platform::PlainLabel(text, button);
    label->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    return button;
}

// A titled group box placed in twips inside its parent; its own children are placed relative to
// it.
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
    // " 12 " trims to 12 and passes, while "0", "-3", "abc" and "2000" give no value. The negated
    // comparison also rejects NaN, for which every comparison is false.
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    if (!ok || !(size > 0) || size > 1638)
        return std::nullopt;
    return size;
}

QString sizeText(const QFont& font)
{
    // Writes the size with no fixed decimals: 10.5 gives "10.5" and 12 gives "12". A font sized in
    // pixels reports -1 here, which fontSizeOf rejects when the box is read.
    return QString::number(font.pointSizeF());
}

void setChecked(QCheckBox* box, const QVariant& field)
{
    box->setChecked(MainSettings::isTrue(field));
}

int checkValue(const QCheckBox* box)
{
    // A partly checked box maps to 2, a checked one to 1 and an unchecked one to 0, before yesNo
    // converts the number.
    return box->checkState() == Qt::PartiallyChecked ? 2 : (box->isChecked() ? 1 : 0);
}

// The voice panel's boxes, by the settings field each is kept in.
constexpr std::pair<MainSettings::Field, widgets::SpeechPanel::Option> kVoiceOptions[] = {
    {MainSettings::Field::FlagAsync, widgets::SpeechPanel::Option::FlagsAsync},
    {MainSettings::Field::PurgeBeforeSpeak, widgets::SpeechPanel::Option::PurgeBeforeSpeak},
    {MainSettings::Field::SpeakPunctuation, widgets::SpeechPanel::Option::SpeakPunctuation},
    {MainSettings::Field::WithSpaces, widgets::SpeechPanel::Option::WithSpaces},
};

} // namespace

SettingsTab::SettingsTab(platform::AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("settingsTab"));
    // buildFrames must run before connectControls, which dereferences the controls that
    // buildFrames creates.
    buildFrames();
    connectControls();
}

SettingsTab::~SettingsTab() = default;

void SettingsTab::buildFrames()
{
    // The default record seeds the initial colours and font boxes; showRecord later overwrites
    // them with stored values.
    const MainSettings::Record design = MainSettings::defaults();

    // The voice panel is handed the shared speech object held in the program state.
    m_ui->FrameVoice =
        new widgets::SpeechPanel(widgets::SpeechPanel::Variant::MainWindow, m_context.state.speech(), this);
    platform::place(m_ui->FrameVoice, 240, 600, 7215, 1815);

    m_ui->FrameColors = frame(this, "FrameColors", QStringLiteral("Colors"), 240, 2520, 7215, 1695);
    caption(m_ui->FrameColors, QStringLiteral("Backgrounds"), 120, 240, 1500);
    m_ui->Shape1 = make<widgets::ColorSwatch>(m_ui->FrameColors, "Shape1");
    platform::place(m_ui->Shape1, 120, 480, 1455, 375);
    m_ui->Shape1->setFillColor(platform::OleColor::fromStored(design.fields[MainSettings::BackColor].toLongLong()));
    // Both colour radios have FrameColors as parent, so Qt keeps only one of them checked. The
    // first starts checked, which sends picks to the background swatch.
    m_ui->Radiocolor[0] = make<QRadioButton>(m_ui->FrameColors, "Radiocolor_0", QString());
    platform::place(m_ui->Radiocolor[0], 1680, 480, 300, 285);
    m_ui->Radiocolor[0]->setChecked(true);
    caption(m_ui->FrameColors, QStringLiteral("Text"), 120, 960);
    m_ui->Shape2 = make<widgets::ColorSwatch>(m_ui->FrameColors, "Shape2");
    platform::place(m_ui->Shape2, 120, 1200, 1455, 375);
    m_ui->Shape2->setFillColor(platform::OleColor::fromStored(design.fields[MainSettings::TextColor].toLongLong()));
    m_ui->Radiocolor[1] = make<QRadioButton>(m_ui->FrameColors, "Radiocolor_1", QString());
    platform::place(m_ui->Radiocolor[1], 1680, 1200, 300, 285);
    m_ui->Picture1 = make<platform::PlainLabel>(m_ui->FrameColors, "Picture1");
    platform::placeAt(m_ui->Picture1, 2520, 480);
    // Sized to its picture, which is made here rather than shipped.
    m_ui->Picture1->setPixmap(QPixmap::fromImage(widgets::ColorSpectrum::make()));
    // Top-left alignment together with the fixed size below makes a click's widget coordinates
    // equal to the image's pixel coordinates, which pickColor relies on.
    m_ui->Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->Picture1->setFixedSize(widgets::ColorSpectrum::kWidth, widgets::ColorSpectrum::kHeight);
    m_ui->Picture1->setCursor(Qt::CrossCursor);
    m_ui->Picture1->setProperty("velmoraPictureBox", true);
    m_ui->Command3 = make<QPushButton>(m_ui->FrameColors, "Command3", QStringLiteral("Reset colors"));
    platform::place(m_ui->Command3, 5280, 960, 1692, 372);

    m_ui->FrameFonts = frame(this, "FrameFonts", QStringLiteral("Fonts"), 240, 4320, 7215, 1455);
    // Lays out one font row at the given top: the font button, name box, size caption and box, and
    // the bold and italic boxes. Each widget is handed back through its reference parameter.
    auto fontRow = [this](double top, const char* button, const QString& buttonText, QPushButton*& command,
                          const char* name, QLineEdit*& nameBox, const char* size, QLineEdit*& sizeBox,
                          const char* bold, QCheckBox*& boldBox, const char* italic, QCheckBox*& italicBox) {
        command = make<QPushButton>(m_ui->FrameFonts, button, buttonText);
        QFont small = command->font();
        // The button text is drawn at 85% of its usual size, so 10 pt becomes 8.5 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        command->setFont(small);
        platform::place(command, 240, top, 1095, 315);
        nameBox = make<QLineEdit>(m_ui->FrameFonts, name);
        platform::place(nameBox, 1440, top, 2295, 315);
        // The size caption sits 30 twips lower than the boxes beside it.
        caption(m_ui->FrameFonts, QStringLiteral("Size"), 3840, top + 30, 450);
        sizeBox = make<QLineEdit>(m_ui->FrameFonts, size);
        platform::place(sizeBox, 4320, top, 615, 315);
        boldBox = make<QCheckBox>(m_ui->FrameFonts, bold, QStringLiteral("Bold"));
        platform::place(boldBox, 5400, top, 800, 315);
        italicBox = make<QCheckBox>(m_ui->FrameFonts, italic, QStringLiteral("Italic"));
        platform::place(italicBox, 6240, top, 850, 315);
    };
    fontRow(360, "Command18", QStringLiteral("Chinese Font"), m_ui->Command18, "TxtChineseFontName",
            m_ui->TxtChineseFontName, "TxtChineseSize", m_ui->TxtChineseSize, "Check6", m_ui->Check6, "Check7",
            m_ui->Check7);
    fontRow(960, "Command19", QStringLiteral("Western Font"), m_ui->Command19, "TxtWesternFontName",
            m_ui->TxtWesternFontName, "TxtwesternSize", m_ui->TxtwesternSize, "Check8", m_ui->Check8, "Check9",
            m_ui->Check9);
    // These texts are set before connectControls runs, so no font handler fires for them.
    m_ui->TxtChineseFontName->setText(design.fields[MainSettings::ChineseFontName].toString());
    m_ui->TxtChineseSize->setText(design.fields[MainSettings::ChineseFontSize].toString());
    m_ui->TxtWesternFontName->setText(design.fields[MainSettings::WesternFontName].toString());
    m_ui->TxtwesternSize->setText(design.fields[MainSettings::WesternFontSize].toString());

    m_ui->FrameCharacters =
        frame(this, "FrameCharacters", QStringLiteral("Chinese characters settings"), 240, 5835, 7215, 840);
    m_ui->Check1 = make<QCheckBox>(m_ui->FrameCharacters, "Check1", QStringLiteral("Simplified characters"));
    platform::place(m_ui->Check1, 120, 330, 2100, 285);
    m_ui->Check1->setChecked(true);
    m_ui->Check2 = make<QCheckBox>(m_ui->FrameCharacters, "Check2", QStringLiteral("View all results"));
    platform::place(m_ui->Check2, 2280, 330, 1700, 285);
    m_ui->Check3 = make<QCheckBox>(m_ui->FrameCharacters, "Check3", QStringLiteral("Exact spelling"));
    platform::place(m_ui->Check3, 4020, 330, 1500, 285);
    m_ui->Check3->setChecked(true);
    // The radical options share FrameCharacters as parent, so checking one clears the other.
    m_ui->Option1[0] = make<QRadioButton>(m_ui->FrameCharacters, "Option1_0", QStringLiteral("Radicals"));
    platform::place(m_ui->Option1[0], 5580, 180, 1500, 285);
    m_ui->Option1[0]->setChecked(true);
    m_ui->Option1[1] = make<QRadioButton>(m_ui->FrameCharacters, "Option1_1", QStringLiteral("No radicals"));
    platform::place(m_ui->Option1[1], 5580, 480, 1500, 285);

    m_ui->FrameXml = frame(this, "FrameXml", QStringLiteral("XML settings"), 240, 6720, 7215, 975);
    caption(m_ui->FrameXml, QStringLiteral("XML IP address"), 240, 240, 2000);
    m_ui->Text2 = make<QLineEdit>(m_ui->FrameXml, "Text2");
    platform::place(m_ui->Text2, 240, 480, 3015, 375);

    m_ui->FrameOther = frame(this, "FrameOther", QStringLiteral("Other"), 7560, 600, 3015, 6015);
    m_ui->Label4 = make<platform::PlainLabel>(m_ui->FrameOther, "Label4", QStringLiteral("Nr. of missing words"));
    platform::place(m_ui->Label4, 120, 360, 1800, 255);
    // The count label shows its own name until showMissingCount replaces it.
    m_ui->LblNr = make<platform::PlainLabel>(m_ui->FrameOther, "LblNr", QStringLiteral("LblNr"));
    platform::place(m_ui->LblNr, 1920, 360, 900, 255);
    m_ui->Command1 =
        wrappedButton(m_ui->FrameOther, "Command1", QStringLiteral("Upload missing words / Download new words"));
    platform::place(m_ui->Command1, 240, 1200, 2535, 735);
    m_ui->Command13 = wrappedButton(m_ui->FrameOther, "Command13", QStringLiteral("Create stroke order animations"));
    platform::place(m_ui->Command13, 240, 2040, 2535, 615);
    m_ui->Command15 = wrappedButton(m_ui->FrameOther, "Command15", QStringLiteral("Download stroke order animations"));
    platform::place(m_ui->Command15, 240, 2760, 2535, 615);
    m_ui->AutoSpeak = make<QCheckBox>(m_ui->FrameOther, "AutoSpeak", QStringLiteral("Auto Speak"));
    platform::place(m_ui->AutoSpeak, 120, 3480, 2700, 255);
    m_ui->AutoSpeak->setChecked(true);
    m_ui->Check5 = make<QCheckBox>(m_ui->FrameOther, "Check5", QStringLiteral("Third party conversion search"));
    platform::place(m_ui->Check5, 120, 3780, 2800, 285);
    m_ui->Check4 = make<QCheckBox>(m_ui->FrameOther, "Check4", QStringLiteral("Page translator Auto check"));
    platform::place(m_ui->Check4, 120, 4080, 2800, 285);
    m_ui->Check4->setChecked(true);
    // The launchers share one 12 pt bold font, built here; setFont gives each button its own copy.
    QFont launcherFont(QStringLiteral("DejaVu Sans"));
    launcherFont.setPointSize(12);
    launcherFont.setBold(true);
    // Captures the font by reference, which is sound because the lambda is only called inside this
    // function while launcherFont exists.
    auto launcher = [&](QPushButton*& button, const char* name, const QString& text, double top) {
        button = make<QPushButton>(m_ui->FrameOther, name, text);
        button->setFont(launcherFont);
        platform::place(button, 120, top, 2775, 330);
    };
    launcher(m_ui->Command10, "Command10", QStringLiteral("Choose Table"), 4560);
    launcher(m_ui->Command7, "Command7", QStringLiteral("Auto translator"), 4920);
    launcher(m_ui->Command25, "Command25", QStringLiteral("Chat Server"), 5280);
    launcher(m_ui->Command26, "Command26", QStringLiteral("Chat Client"), 5640);

    m_ui->Command31 = make<QPushButton>(this, "Command31", QStringLiteral("Add new words"));
    platform::place(m_ui->Command31, 7680, 6360, 2775, 375);
    // "Add new words" starts hidden.
    m_ui->Command31->setVisible(false);
    m_ui->Command32 = make<QPushButton>(this, "Command32", QStringLiteral("Online dictionary"));
    // The tooltip shows the same address the button opens, taken from externalDictionaryAddress.
    m_ui->Command32->setToolTip(platform::plainTip(externalDictionaryAddress()));
    platform::place(m_ui->Command32, 7680, 6840, 2775, 495);
}

void SettingsTab::connectControls()
{
    // The registry pointer is captured by the lambdas, and each window is fetched from it only
    // when its button is clicked.
    platform::WindowRegistry* windows = m_context.windows;
    // Launchers.
    connect(m_ui->Command32, &QPushButton::clicked, this,
            [this] { showWebWindow(m_context, externalDictionaryAddress()); });
    // Qt::UniqueConnection stops repeated clicks from stacking duplicate count connections on the
    // same window.
    connect(m_ui->Command1, &QPushButton::clicked, this, [this, windows] {
        auto& missing = windows->get<windows::MissingWordsWindow>();
        connect(&missing, &windows::MissingWordsWindow::missingCountChanged, this, &SettingsTab::showMissingCount,
                Qt::UniqueConnection);
        missing.show();
    });
    connect(m_ui->Command31, &QPushButton::clicked, this,
            [windows] { windows->get<windows::NewWordEntryWindow>().show(); });
    connect(m_ui->Command10, &QPushButton::clicked, this,
            [windows] { windows->get<windows::ListViewerWindow>().show(); });
    connect(m_ui->Command13, &QPushButton::clicked, this,
            [windows] { windows->get<windows::StrokeEditorWindow>().show(); });
    connect(m_ui->Command15, &QPushButton::clicked, this,
            [windows] { windows->get<windows::AnimationDownloadWindow>().show(); });
    connect(m_ui->Command7, &QPushButton::clicked, this,
            [windows] { windows->get<windows::AutoTranslatorWindow>().show(); });
    connect(m_ui->Command25, &QPushButton::clicked, this, [this] { openChatWindow(true); });
    connect(m_ui->Command26, &QPushButton::clicked, this, [this] { openChatWindow(false); });

    // Switches and the host box.
    connect(m_ui->Check4, &QCheckBox::toggled, this, &SettingsTab::translatorPollClicked);
    connect(m_ui->Check5, &QCheckBox::toggled, this, &SettingsTab::lookupPollClicked);
    // "Simplified characters" is the whole program's character set: the box
    // sets it on the program's state, and the windows follow the state.
    platform::ProgramState* state = &m_context.state;
    // The state gets the box's current value first, so state and box agree before the two-way link
    // exists. The link cannot loop: toggled fires only on a change, so a setChecked with the value
    // the box already holds emits nothing.
    state->setSimplifiedCharacters(m_ui->Check1->isChecked());
    connect(m_ui->Check1, &QCheckBox::toggled, state, &platform::ProgramState::setSimplifiedCharacters);
    connect(state, &platform::ProgramState::simplifiedCharactersChanged, m_ui->Check1, &QCheckBox::setChecked);
    connect(m_ui->Check2, &QCheckBox::toggled, this, &SettingsTab::viewAllToggled);
    connect(m_ui->Check3, &QCheckBox::toggled, this, &SettingsTab::exactToggled);
    connect(m_ui->AutoSpeak, &QCheckBox::toggled, this, &SettingsTab::autoSpeakToggled);
    // Every edit of the host box, including one made from showRecord, goes straight to the program
    // state.
    connect(m_ui->Text2, &QLineEdit::textChanged, state, &platform::ProgramState::setServiceHost);

    // Colours.
    m_ui->Picture1->installEventFilter(this);
    connect(m_ui->Command3, &QPushButton::clicked, this, &SettingsTab::resetColors);
    // A change to either swatch reports both colours together.
    for (widgets::ColorSwatch* swatch : {m_ui->Shape1, m_ui->Shape2})
        connect(swatch, &widgets::ColorSwatch::fillColorChanged, this,
                [this] { emit colorPairChanged(backColor(), textColor()); });

    // Fonts. A box set from code runs its handler too.
    connect(m_ui->Command18, &QPushButton::clicked, this, &SettingsTab::chooseChineseFont);
    connect(m_ui->Command19, &QPushButton::clicked, this, &SettingsTab::chooseWesternFont);
    connect(m_ui->TxtChineseFontName, &QLineEdit::textChanged, this, &SettingsTab::chineseFontNameChanged);
    // Binds a size box to one FontTarget through a pointer to member, read when the signal fires,
    // so a target set after this call is still used. Text "12" calls the target with an edit that
    // sets 12 pt, while "0" or an unset target does nothing.
    auto sizeHandler = [this](QLineEdit* sizeBox, FontTarget FontTargets::*target) {
        connect(sizeBox, &QLineEdit::textChanged, this, [this, target](const QString& text) {
            const FontTarget& box = m_fonts.*target;
            const auto size = fontSizeOf(text);
            if (!box || !size)
                return;
            box([&size](QFont& f) { f.setPointSizeF(*size); });
        });
    };
    sizeHandler(m_ui->TxtChineseSize, &FontTargets::chineseText);
    sizeHandler(m_ui->TxtwesternSize, &FontTargets::westernText);
    // Binds a check box to one QFont setter such as setBold; the new checked state is applied
    // through the target whenever that target is set.
    auto styleHandler = [this](QCheckBox* check, FontTarget FontTargets::*target, void (QFont::*set)(bool)) {
        connect(check, &QCheckBox::toggled, this, [this, target, set](bool on) {
            if (const FontTarget& box = m_fonts.*target)
                box([set, on](QFont& f) { (f.*set)(on); });
        });
    };
    styleHandler(m_ui->Check6, &FontTargets::chineseText, &QFont::setBold);
    styleHandler(m_ui->Check7, &FontTargets::chineseText, &QFont::setItalic);
    styleHandler(m_ui->Check8, &FontTargets::westernBold, &QFont::setBold);
}

void SettingsTab::showRecord(const MainSettings::Record& r)
{
    using F = MainSettings::Field;
    const auto& f = r.fields;
    // Only a valid, non-null value replaces a box's text; a missing field leaves the box as it
    // was.
    auto text = [](const QVariant& v, QLineEdit* box) {
        if (!v.isNull() && v.isValid())
            box->setText(v.toString());
    };
    // 1-4: the Chinese font, into the font dialog and its row.
    if (!f[F::ChineseFontName].isNull())
        m_ui->cd1.setFamily(f[F::ChineseFontName].toString());
    // A size of zero or below, or text that does not convert (toFloat gives 0), leaves the
    // dialog's size alone.
    if (!f[F::ChineseFontSize].isNull() && f[F::ChineseFontSize].toFloat() > 0)
        m_ui->cd1.setPointSizeF(f[F::ChineseFontSize].toFloat());
    text(f[F::ChineseFontSize], m_ui->TxtChineseSize);
    m_ui->cd1.setBold(MainSettings::isTrue(f[F::ChineseBold]));
    setChecked(m_ui->Check6, f[F::ChineseBold]);
    m_ui->cd1.setItalic(MainSettings::isTrue(f[F::ChineseItalic]));
    setChecked(m_ui->Check7, f[F::ChineseItalic]);
    text(f[F::ChineseFontName], m_ui->TxtChineseFontName);
    // 5: the message loop runs once on the way.
    QCoreApplication::processEvents();
    // 6-9: the other font; the dialog ends up holding it.
    if (!f[F::WesternFontName].isNull())
        m_ui->cd1.setFamily(f[F::WesternFontName].toString());
    if (!f[F::WesternFontSize].isNull() && f[F::WesternFontSize].toFloat() > 0)
        m_ui->cd1.setPointSizeF(f[F::WesternFontSize].toFloat());
    m_ui->cd1.setBold(MainSettings::isTrue(f[F::WesternBold]));
    // A stored address goes to the state first. The box then shows the state's value trimmed, and
    // the box's own textChanged sends that text back to setServiceHost.
    if (!r.ip.isNull()) {
        m_context.state.setServiceHost(r.ip.toString());
        m_ui->Text2->setText(m_context.state.serviceHost().trimmed());
    }
    setChecked(m_ui->Check8, f[F::WesternBold]);
    text(f[F::WesternFontSize], m_ui->TxtwesternSize);
    text(f[F::WesternFontName], m_ui->TxtWesternFontName);
    m_ui->cd1.setItalic(MainSettings::isTrue(f[F::WesternItalic]));
    setChecked(m_ui->Check9, f[F::WesternItalic]);
    // 10: the colour pair.
    if (!f[F::BackColor].isNull())
        m_ui->Shape1->setFillColor(platform::OleColor::fromStored(f[F::BackColor].toLongLong()));
    if (!f[F::TextColor].isNull())
        m_ui->Shape2->setFillColor(platform::OleColor::fromStored(f[F::TextColor].toLongLong()));
    // 11-13: character options, voice values and switches.
    setChecked(m_ui->Check1, f[F::Simplified]);
    setChecked(m_ui->Check2, f[F::ViewAllResults]);
    // One radical option always ends up checked: a true ShowRadicals picks Radicals, and anything
    // else picks No radicals.
    if (MainSettings::isTrue(f[F::ShowRadicals]))
        m_ui->Option1[0]->setChecked(true);
    else
        m_ui->Option1[1]->setChecked(true);
    setChecked(m_ui->Check3, f[F::ExactSpelling]);
    widgets::SpeechPanel* voice = m_ui->FrameVoice;
    // Rate and volume change only when the record holds a value for them.
    if (!f[F::Rate].isNull())
        voice->setRate(f[F::Rate].toInt());
    if (!f[F::Volume].isNull())
        voice->setVolume(f[F::Volume].toInt());
    // The same pairs drive record, so each voice option is read back into the field it was shown
    // from.
    for (const auto& [field, option] : kVoiceOptions)
        voice->setOption(option, MainSettings::isTrue(f[field]));
    setChecked(m_ui->AutoSpeak, f[F::AutoSpeak]);
    setChecked(m_ui->Check4, f[F::AutoCheck]);
}

// Builds a fresh record from the widgets, except the address, which comes from the program state
// rather than from the host box.
MainSettings::Record SettingsTab::record() const
{
    using F = MainSettings::Field;
    const widgets::SpeechPanel* voice = m_ui->FrameVoice;
    MainSettings::Record r;
    auto& f = r.fields;
    f[F::ChineseFontName] = m_ui->TxtChineseFontName->text();
    f[F::ChineseFontSize] = m_ui->TxtChineseSize->text();
    f[F::ChineseBold] = MainSettings::yesNo(checkValue(m_ui->Check6));
    f[F::ChineseItalic] = MainSettings::yesNo(checkValue(m_ui->Check7));
    f[F::WesternFontName] = m_ui->TxtWesternFontName->text();
    f[F::WesternFontSize] = m_ui->TxtwesternSize->text();
    f[F::WesternBold] = MainSettings::yesNo(checkValue(m_ui->Check8));
    f[F::WesternItalic] = MainSettings::yesNo(checkValue(m_ui->Check9));
    r.ip = m_context.state.serviceHost();
    f[F::BackColor] = m_ui->Shape1->fillColor().stored();
    f[F::TextColor] = m_ui->Shape2->fillColor().stored();
    f[F::Simplified] = MainSettings::yesNo(checkValue(m_ui->Check1));
    f[F::ViewAllResults] = MainSettings::yesNo(checkValue(m_ui->Check2));
    // Radicals are stored as -1 for on and 0 for off, written directly rather than through yesNo.
    f[F::ShowRadicals] = m_ui->Option1[0]->isChecked() ? -1 : 0;
    f[F::ExactSpelling] = MainSettings::yesNo(checkValue(m_ui->Check3));
    f[F::Rate] = voice->rate();
    f[F::Volume] = voice->volume();
    for (const auto& [field, option] : kVoiceOptions)
        f[field] = MainSettings::yesNo(voice->option(option));
    f[F::AutoSpeak] = MainSettings::yesNo(checkValue(m_ui->AutoSpeak));
    f[F::AutoCheck] = MainSettings::yesNo(checkValue(m_ui->Check4));
    return r;
}

dictionary::SearchOptions SettingsTab::searchOptions() const
{
    dictionary::SearchOptions o;
    // Reads the current switches; withSpaces comes from the voice panel rather than from this
    // tab's own boxes.
    o.simplified = m_ui->Check1->isChecked();
    o.viewAll = m_ui->Check2->isChecked();
    o.exact = m_ui->Check3->isChecked();
    o.radicals = m_ui->Option1[0]->isChecked();
    o.autoSpeak = m_ui->AutoSpeak->isChecked();
    o.withSpaces = m_ui->FrameVoice->option(widgets::SpeechPanel::Option::WithSpaces);
    return o;
}

void SettingsTab::setSearchOptions(const dictionary::SearchOptions& o)
{
    // Each setChecked runs that box's handlers, and the simplified box also updates the program
    // state.
    m_ui->Check1->setChecked(o.simplified);
    m_ui->Check2->setChecked(o.viewAll);
    m_ui->Check3->setChecked(o.exact);
    m_ui->AutoSpeak->setChecked(o.autoSpeak);
}

QString SettingsTab::chineseFontName() const
{
    return m_ui->TxtChineseFontName->text();
}

widgets::SpeechPanel& SettingsTab::voicePanel() const
{
    return *m_ui->FrameVoice;
}

QColor SettingsTab::backColor() const
{
    // colorOf turns the swatch's stored colour into a QColor.
    return widgets::colorOf(m_ui->Shape1->fillColor());
}

QColor SettingsTab::textColor() const
{
    return widgets::colorOf(m_ui->Shape2->fillColor());
}

void SettingsTab::showMissingCount(int count)
{
    // Reached through the missing-words window's signal, which is connected when its launcher is
    // clicked.
    m_ui->LblNr->setText(QString::number(count));
}

// --- colours ---

bool SettingsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse presses on the spectrum are taken and consumed; every other event passes on to
    // the default filter.
    if (watched == m_ui->Picture1 && event->type() == QEvent::MouseButtonPress) {
        pickColor(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsTab::pickColor(const QPoint& pixel)
{
    const QImage image = m_ui->Picture1->pixmap().toImage();
    // A press outside the image, possible if the widget is larger than the pixmap, is ignored.
    if (!image.rect().contains(pixel))
        return;
    const QColor c = image.pixelColor(pixel);
    // The checked radio picks the target: Radiocolor[0] picks the background swatch, otherwise the
    // text swatch is used, and colorPicked reports which one.
    const bool background = m_ui->Radiocolor[0]->isChecked();
    (background ? m_ui->Shape1 : m_ui->Shape2)->setFillColor(platform::OleColor::fromQColor(c));
    emit colorPicked(c, background);
}

void SettingsTab::resetColors()
{
    // Puts the two design colours back and reports the pair once, through colorsReset.
    m_ui->Shape1->setFillColor(platform::OleColor(kDesignBackColor));
    m_ui->Shape2->setFillColor(platform::OleColor(kDesignTextColor));
    emit colorsReset(backColor(), textColor());
}

// --- fonts ---

void SettingsTab::chooseChineseFont()
{
    // The dialog starts from the family typed in the name box and keeps cd1's other values.
    m_ui->cd1.setFamily(m_ui->TxtChineseFontName->text());
    const auto chosen = m_context.dialogs->chooseFont(this, m_ui->cd1);
    // A cancelled dialog changes nothing.
    if (!chosen)
        return;
    m_ui->cd1 = *chosen;
    // Filling the boxes runs their handlers, so the name and size reach the targets before the
    // combined update below.
    m_ui->TxtChineseFontName->setText(chosen->family());
    m_ui->TxtChineseSize->setText(sizeText(*chosen));
    if (m_fonts.chineseTileFamily)
        m_fonts.chineseTileFamily(chosen->family());
    m_ui->Check6->setChecked(chosen->bold());
    m_ui->Check7->setChecked(chosen->italic());

    // The family is read back from the box. The Chinese text target then gets family, accepted
    // size and bold in one call, and the cell target gets only the family.
    const QString family = m_ui->TxtChineseFontName->text();
    if (m_fonts.chineseText) {
        const auto size = fontSizeOf(m_ui->TxtChineseSize->text());
        const bool bold = m_ui->Check6->isChecked();
        m_fonts.chineseText([&](QFont& f) {
            f.setFamily(family);
            if (size)
                f.setPointSizeF(*size);
            f.setBold(bold);
        });
    }
    if (m_fonts.chineseCells)
        m_fonts.chineseCells([&family](QFont& f) { f.setFamily(family); });
}

void SettingsTab::chooseWesternFont()
{
    // The dialog opens on the English search box's typeface.
    if (m_fonts.westernFamily)
        m_ui->cd1.setFamily(m_fonts.westernFamily());
    // If westernFamily is unset, the dialog opens on whatever font cd1 last held.
    const auto chosen = m_context.dialogs->chooseFont(this, m_ui->cd1);
    if (!chosen)
        return;
    m_ui->cd1 = *chosen;
    m_ui->TxtWesternFontName->setText(chosen->family());
    m_ui->TxtwesternSize->setText(sizeText(*chosen));
    m_ui->Check8->setChecked(chosen->bold());
    m_ui->Check9->setChecked(chosen->italic());
    // The western target receives the family and any accepted size in one call; a rejected size
    // leaves its size as it was.
    if (m_fonts.westernText) {
        const QString family = m_ui->TxtWesternFontName->text();
        const auto size = fontSizeOf(m_ui->TxtwesternSize->text());
        m_fonts.westernText([&](QFont& f) {
            f.setFamily(family);
            if (size)
                f.setPointSizeF(*size);
        });
    }
}

// --- switches and launchers ---

void SettingsTab::translatorPollClicked()
{
    // Reaching the auto translator's poll loads that window, hidden.
    auto& translator = m_context.windows->get<windows::AutoTranslatorWindow>();
    // Any state but unchecked, partial included, counts as on. Turning Check4 on starts the
    // clipboard poll and clears Check5, which runs lookupPollClicked and emits
    // lookupPollSwitched(false). Turning it off only stops the poll.
    if (m_ui->Check4->checkState() != Qt::Unchecked) {
        translator.setClipboardPoll(true);
        m_ui->Check5->setChecked(false);
    } else {
        translator.setClipboardPoll(false);
    }
}

void SettingsTab::lookupPollClicked()
{
    // Turning Check5 on clears Check4, whose handler stops the translator poll, so at most one of
    // the two polls stays on.
    const bool on = m_ui->Check5->isChecked();
    if (on)
        m_ui->Check4->setChecked(false);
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
        m_context.state.setCurrentListTable(QStringLiteral("List1"));
    // The server opens frmSupserver and the client opens frmSup, both reached through their common
    // SplashWindow base.
    SplashWindow& splash =
        server ? static_cast<SplashWindow&>(m_context.windows->get<frmSupserver>()) : m_context.windows->get<frmSup>();
    splash.show();
    // repaint paints at once instead of waiting for the event loop, so the splash shows before any
    // work that follows.
    splash.repaint();
}

QString SettingsTab::externalDictionaryAddress()
{
    // One address serves both the button's tooltip and the web window the button opens.
    return QStringLiteral("https://www.mdbg.net/chinese/dictionary");
}

} // namespace shell
