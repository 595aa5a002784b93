#include "shell/ui/omvandling.h"

#include "platform/ui/AppContext.h"
#include "platform/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "input/CharacterIndex.h"
#include "windows/AutoTranslatorWindow.h"
#include "shell/ui/ChineseEditorTab.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorSwatch.h"
#include "shell/ui/DictionaryTab.h"
#include "shell/Globals.h"
#include "shell/ui/HelpTab.h"
#include "windows/MissingWordsWindow.h"
#include "shell/ui/SettingsTab.h"
#include "platform/QtClipboardBackend.h"
#include "translator/ui/TranslatorTab.h"
#include "widgets/SpeechPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace shell {

namespace {

QWidget* pendingTab(const QString& text)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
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

omvandling::omvandling(platform::AppContext& context) : platform::Window(context)
{
    setObjectName(QStringLiteral("omvandling"));
    setWindowTitle(QStringLiteral("Free Velmora from Quorvath"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(platform::twipsToPixels(this, 10710), platform::twipsToPixels(this, 8325));
    // The layout's places are made for a small dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8.25);
    setFont(dialogFont);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    platform::place(SSTab1, 0, 0, 10725, 8295);

    dictionaryTab = new DictionaryTab;
    autoLookupTab = new QWidget;
    TxtSoka = new QTextEdit(autoLookupTab);
    TxtSoka->setObjectName(QStringLiteral("TxtSoka"));
    (new QVBoxLayout(autoLookupTab))->addWidget(TxtSoka);
    translatorTab = new translator::TranslatorTab(std::make_unique<platform::QtClipboardBackend>());
    radicalsTab = pendingTab(QStringLiteral("The chart of the Chinese radicals, each spoken and explained."));
    chineseEditorTab = new ChineseEditorTab(input::characterIndex());
    // Ctrl+Space hides the window only where the tray icon can bring it back.
    chineseEditorTab->setHideWindow([this] {
        if (m_tray && m_tray->isShown())
            hide();
        else
            showMinimized();
    });
    settingsTab = new SettingsTab(context.speechFactory);
    helpTab = new HelpTab;

    SSTab1->addTab(dictionaryTab, QStringLiteral("Dictionary"));
    SSTab1->addTab(autoLookupTab, QStringLiteral("Auto Lookup"));
    SSTab1->addTab(translatorTab, QStringLiteral("Translator"));
    SSTab1->addTab(radicalsTab, QStringLiteral("Radicals"));
    SSTab1->addTab(chineseEditorTab, QStringLiteral("Chinese editor"));
    SSTab1->addTab(settingsTab, QStringLiteral("Settings"));
    SSTab1->addTab(helpTab, QStringLiteral("Help"));
    SSTab1->setCurrentIndex(0);
    // Places on a tab are given from the top of the tab strip, tabs included.
    const int stripHeight = SSTab1->tabBar()->sizeHint().height() + 2;
    for (int i = 0; i < SSTab1->count(); ++i)
        for (QWidget* child : SSTab1->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!SSTab1->widget(i)->layout())
                child->move(child->x(), child->y() - stripHeight);

    SettingsTab* s = settingsTab;
    // "Simplified characters": the whole program's character set follows it.
    connect(s->Check1, &QCheckBox::toggled, this, [this](bool checked) {
        loadCharacterTables(checked);
        dictionaryTab->showSimplifiedFace(checked);
    });
    connect(s->Check3, &QCheckBox::toggled, dictionaryTab, &DictionaryTab::showExactFace);
    // The translator's tiles follow the colours, the Chinese font and the character set.
    connect(s->Check1, &QCheckBox::toggled, translatorTab, &translator::TranslatorTab::setSimplified);
    for (widgets::ColorSwatch* swatch : {s->Shape1, s->Shape2})
        connect(swatch, &widgets::ColorSwatch::fillColorChanged, translatorTab, [this] {
            translatorTab->setColors(widgets::colorOf(settingsTab->Shape1->fillColor()),
                                     widgets::colorOf(settingsTab->Shape2->fillColor()));
        });
    connect(s->TxtChineseFontName, &QLineEdit::textChanged, translatorTab, &translator::TranslatorTab::setChineseFamily);
    connect(translatorTab, &translator::TranslatorTab::message, this,
            [this](const QString& text) { this->context().dialogs->message(this, QStringLiteral("ZIVEve"), text); });
    connect(s->Text2, &QLineEdit::textChanged, this, [](const QString& text) { globals().serviceHost = text; });
    setUpShellParts();
    // The dictionary tab's searches read the settings, the connections and the speech panel.
    dictionaryTab->connectToWindow(*this);
}

omvandling::~omvandling() = default;

void omvandling::copySettingsIntoControls(const MainSettings::Record& r)
{
    using F = MainSettings::Field;
    SettingsTab* s = settingsTab;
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
    text(f[F::ChineseFontSize], s->TxtChineseSize);
    cd1.setBold(MainSettings::isTrue(f[F::ChineseBold]));
    setChecked(s->Check6, f[F::ChineseBold]);
    cd1.setItalic(MainSettings::isTrue(f[F::ChineseItalic]));
    setChecked(s->Check7, f[F::ChineseItalic]);
    text(f[F::ChineseFontName], s->TxtChineseFontName);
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
        s->Text2->setText(globals().serviceHost.trimmed());
    }
    setChecked(s->Check8, f[F::WesternBold]);
    text(f[F::WesternFontSize], s->TxtwesternSize);
    text(f[F::WesternFontName], s->TxtWesternFontName);
    cd1.setItalic(MainSettings::isTrue(f[F::WesternItalic]));
    setChecked(s->Check9, f[F::WesternItalic]);
    // 10: the colour pair.
    if (!f[F::BackColor].isNull())
        s->Shape1->setFillColor(platform::OleColor::fromStored(f[F::BackColor].toLongLong()));
    if (!f[F::TextColor].isNull())
        s->Shape2->setFillColor(platform::OleColor::fromStored(f[F::TextColor].toLongLong()));
    // 11-13: character options, voice values and switches.
    setChecked(s->Check1, f[F::Simplified]);
    setChecked(s->Check2, f[F::ViewAllResults]);
    if (MainSettings::isTrue(f[F::ShowRadicals]))
        s->Option1[0]->setChecked(true);
    else
        s->Option1[1]->setChecked(true);
    setChecked(s->Check3, f[F::ExactSpelling]);
    widgets::SpeechPanel* voice = s->FrameVoice;
    if (!f[F::Rate].isNull())
        voice->RateSldr->setValue(f[F::Rate].toInt());
    if (!f[F::Volume].isNull())
        voice->VolumeSldr->setValue(f[F::Volume].toInt());
    setChecked(voice->chkSpFlagAync, f[F::FlagAsync]);
    setChecked(voice->chkSpFlagPurgeBeforeSpeak, f[F::PurgeBeforeSpeak]);
    setChecked(voice->chkSpFlagNLPSpeakPunc, f[F::SpeakPunctuation]);
    setChecked(voice->Wspaces, f[F::WithSpaces]);
    setChecked(s->AutoSpeak, f[F::AutoSpeak]);
    setChecked(s->Check4, f[F::AutoCheck]);
}

MainSettings::Record omvandling::settingsFromControls() const
{
    using F = MainSettings::Field;
    const SettingsTab* s = settingsTab;
    const widgets::SpeechPanel* voice = s->FrameVoice;
    MainSettings::Record r;
    auto& f = r.fields;
    f[F::ChineseFontName] = s->TxtChineseFontName->text();
    f[F::ChineseFontSize] = s->TxtChineseSize->text();
    f[F::ChineseBold] = MainSettings::yesNo(checkValue(s->Check6));
    f[F::ChineseItalic] = MainSettings::yesNo(checkValue(s->Check7));
    f[F::WesternFontName] = s->TxtWesternFontName->text();
    f[F::WesternFontSize] = s->TxtwesternSize->text();
    f[F::WesternBold] = MainSettings::yesNo(checkValue(s->Check8));
    f[F::WesternItalic] = MainSettings::yesNo(checkValue(s->Check9));
    r.ip = globals().serviceHost;
    f[F::BackColor] = s->Shape1->fillColor().stored();
    f[F::TextColor] = s->Shape2->fillColor().stored();
    f[F::Simplified] = MainSettings::yesNo(checkValue(s->Check1));
    f[F::ViewAllResults] = MainSettings::yesNo(checkValue(s->Check2));
    f[F::ShowRadicals] = s->Option1[0]->isChecked() ? -1 : 0;
    f[F::ExactSpelling] = MainSettings::yesNo(checkValue(s->Check3));
    f[F::Rate] = voice->RateSldr->value();
    f[F::Volume] = voice->VolumeSldr->value();
    f[F::FlagAsync] = MainSettings::yesNo(checkValue(voice->chkSpFlagAync));
    f[F::PurgeBeforeSpeak] = MainSettings::yesNo(checkValue(voice->chkSpFlagPurgeBeforeSpeak));
    f[F::SpeakPunctuation] = MainSettings::yesNo(checkValue(voice->chkSpFlagNLPSpeakPunc));
    f[F::WithSpaces] = MainSettings::yesNo(checkValue(voice->Wspaces));
    f[F::AutoSpeak] = MainSettings::yesNo(checkValue(s->AutoSpeak));
    f[F::AutoCheck] = MainSettings::yesNo(checkValue(s->Check4));
    return r;
}

void omvandling::onLoad()
{
    const QString folder = context().folder.path();
    const auto file = [this](const QString& name) { return context().folder.file(name); };

    globals().currentTestTable = QStringLiteral("List1");
    helpTab->showFile(file(QStringLiteral("start.rtf")));
    Data1 = platform::Database::open(file(QStringLiteral("vivovarivedovi.mdb")), nullptr);
    globals().foundCount = 1;
    if (auto record = MainSettings::load(folder))
        copySettingsIntoControls(*record);
    ApplyColors();
    helpTab->buildTree();
    QCoreApplication::processEvents();

    LookupLineBreak = QStringLiteral("\r\n");
    TxtSoka->clear();
    LookupDisplayMode = QStringLiteral("pyOnly");
    ReadingPosition = 0;
    globals().currentTestTable = QStringLiteral("List1");

    WordDbConnection = platform::Database::open(file(QStringLiteral("kinesiskBIG5kod.mdb")), nullptr);
    CharDbConnection = platform::Database::open(file(QStringLiteral("Zozazad.era")), nullptr);

    loadCharacterTables(settingsTab->Check1->isChecked());

    NextTileIndex = 1;
    NextTileLeft = 615;
    TileCount = 0;

    AddTrayIcon();

    // A missing file means no missing words yet.
    const int missing = context().windows->get<windows::MissingWordsWindow>().FyllLista();
    if (missing >= 0)
        settingsTab->LblNr->setText(QString::number(missing));

    QString error;
    if (!settingsTab->FrameVoice->start(&error)) {
        startFailure(error);
        return;
    }
    translatorTab->setSimplified(settingsTab->Check1->isChecked());
    translatorTab->setListTable(globals().currentTestTable);
    translatorTab->attach(*settingsTab->FrameVoice->voice(), WordDbConnection.get(), CharDbConnection.get(), Data1.get());
    translatorTab->setChineseFamily(settingsTab->TxtChineseFontName->text());
    translatorTab->setColors(widgets::colorOf(settingsTab->Shape1->fillColor()),
                             widgets::colorOf(settingsTab->Shape2->fillColor()));
    QCoreApplication::processEvents();
    updateToggleFaces();
    SSTab1->setCurrentIndex(0);

    // Centred on the screen when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void omvandling::startFailure(const QString& description)
{
    m_startFailed = true;
    const QString crlf = QStringLiteral("\r\n");
    context().dialogs->message(this, QStringLiteral("ZIVEve"),
                               QStringLiteral("Error in initialization: ") + crlf + crlf + description + crlf + crlf +
                                   QStringLiteral("Shutting down."));
    settingsTab->FrameVoice->release();
    if (context().terminate)
        context().terminate(1);
}

void omvandling::updateToggleFaces()
{
    dictionaryTab->showSimplifiedFace(settingsTab->Check1->isChecked());
    dictionaryTab->showExactFace(settingsTab->Check3->isChecked());
    dictionaryTab->showAllRowsFace(settingsTab->Check2->isChecked());
    dictionaryTab->showVoiceFace(settingsTab->AutoSpeak->isChecked());
}

void omvandling::loadCharacterTables(bool simplified)
{
    if (simplified)
        input::characterIndex().LoadSimplifiedTables();
    else
        input::characterIndex().LoadTraditionalTables();
}

void omvandling::onQueryUnload()
{
    if (m_startFailed)
        return;
    MainSettings::save(context().folder.path(), settingsFromControls());
    platform::WindowRegistry* windows = context().windows;
    // Closing never loads the auto translator just to tidy it up.
    if (auto* translator = windows->find<windows::AutoTranslatorWindow>())
        translator->CleanUp();
    windows->unload<windows::AutoTranslatorWindow>();
    windows->unload<windows::MissingWordsWindow>();
    windows->unloadAll();
}

void omvandling::onUnload()
{
    RemoveTrayIcon();
    context().windows->unloadAll();
    settingsTab->FrameVoice->release();
}

} // namespace shell
