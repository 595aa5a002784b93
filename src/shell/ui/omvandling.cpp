#include "shell/ui/omvandling.h"

#include "dictionary/ui/AutoLookupTab.h"
#include "dictionary/ui/RadicalsTab.h"
#include "input/CharacterIndex.h"
#include "platform/Database.h"
#include "platform/QtClipboardBackend.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/MainSettings.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/ChineseEditorTab.h"
#include "shell/ui/DictionaryTab.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/HelpTab.h"
#include "shell/ui/SettingsTab.h"
#include "translator/ui/TranslatorTab.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorSwatch.h"
#include "widgets/SpeechPanel.h"
#include "windows/AutoTranslatorWindow.h"
#include "windows/CharacterCardWindow.h"
#include "windows/MissingWordsWindow.h"
#include "windows/StrokeOrderViewerWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shell {

omvandling::omvandling(platform::AppContext& context) : platform::Window(context)
{
    setObjectName(QStringLiteral("omvandling"));
    setWindowTitle(QStringLiteral("Free Velmora from Quorvath"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(platform::twipsToPixels(this, 10710), platform::twipsToPixels(this, 8325));
    setWindowIcon(velmoraIcon());
    // The layout's places are made for a small dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8.25);
    setFont(dialogFont);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    platform::place(SSTab1, 0, 0, 10710, 8295);

    dictionaryTab = new DictionaryTab;
    autoLookupTab = new dictionary::AutoLookupTab;
    autoLookupTab->setClipboard(context.clipboard);
    translatorTab = new translator::TranslatorTab(std::make_unique<platform::QtClipboardBackend>());
    // The window's resize lays out the tile area.
    translatorTab->setAreaPlacedByHost(true);
    radicalsTab = new dictionary::RadicalsTab;
    chineseEditorTab = new ChineseEditorTab(input::characterIndex());
    // Ctrl+Space hides the window only where the tray icon can bring it back.
    chineseEditorTab->setHideWindow([this] {
        if (m_tray && m_tray->isShown())
            hide();
        else
            showMinimized();
    });
    settingsTab = new SettingsTab(context);
    helpTab = new HelpTab;
    helpTab->setProgramFolder(context.folder.path());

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

    // The search rows fill the "Dictionary" tab, so its web link stands
    // beside the tab headings while that tab is shown.
    Command24 = new QPushButton(QStringLiteral("Web character genealogy"), SSTab1);
    Command24->setObjectName(QStringLiteral("Command24"));
    Command24->setToolTip(QStringLiteral("Internet site"));
    SSTab1->setCornerWidget(Command24, Qt::TopRightCorner);
    connect(SSTab1, &QTabWidget::currentChanged, Command24,
            [this](int index) { Command24->setVisible(SSTab1->widget(index) == dictionaryTab); });
    connect(Command24, &QPushButton::clicked, this,
            [this] { showWebWindow(this->context(), this->context().folder.path() + QStringLiteral("/start.html")); });

    connectSettingsTab();
    connectDictionaryTab();
}

omvandling::~omvandling() = default;

void omvandling::connectSettingsTab()
{
    SettingsTab* s = settingsTab;
    // "Simplified characters": the whole program's character set follows it.
    connect(s, &SettingsTab::simplifiedToggled, this, [this](bool simplified) {
        loadCharacterTables(simplified);
        dictionaryTab->showSimplifiedFace(simplified);
    });
    connect(s, &SettingsTab::exactToggled, dictionaryTab, &DictionaryTab::showExactFace);
    connect(s, &SettingsTab::lookupPollSwitched, autoLookupTab, &dictionary::AutoLookupTab::setPollOn);
    connect(s, &SettingsTab::colorPicked, this, [this](const QColor& color, bool background) {
        if (background)
            showColors(color, std::nullopt, true);
        else
            showColors(std::nullopt, color, true);
    });
    connect(s, &SettingsTab::colorsReset, this,
            [this](const QColor& back, const QColor& fore) { showColors(back, fore, false); });

    SettingsTab::FontTargets fonts;
    fonts.chineseText = dictionaryTab->TextBox1;
    fonts.chineseCells.assign(dictionaryTab->Rad.begin(), dictionaryTab->Rad.end());
    fonts.westernText = dictionaryTab->Text6;
    fonts.westernBold = dictionaryTab->Text8;
    fonts.chineseTileFamily = [this](const QString& family) { translatorTab->setChineseFamily(family); };
    s->setFontTargets(std::move(fonts));

    // The translator's tiles follow the colours, the Chinese font and the character set.
    connect(s->Check1, &QCheckBox::toggled, translatorTab, &translator::TranslatorTab::setSimplified);
    for (widgets::ColorSwatch* swatch : {s->Shape1, s->Shape2})
        connect(swatch, &widgets::ColorSwatch::fillColorChanged, translatorTab,
                [this] { translatorTab->setColors(settingsTab->backColor(), settingsTab->textColor()); });
    connect(s->TxtChineseFontName, &QLineEdit::textChanged, translatorTab,
            &translator::TranslatorTab::setChineseFamily);
    connect(translatorTab, &translator::TranslatorTab::message, this,
            [this](const QString& text) { this->context().dialogs->message(this, QStringLiteral("ZIVEve"), text); });
}

void omvandling::connectDictionaryTab()
{
    SettingsTab* settings = settingsTab;
    widgets::SpeechPanel* panel = settings->FrameVoice;
    panel->setSpeakButton(dictionaryTab->SpeakBtn);
    panel->setMarkedTextBox(dictionaryTab->TextBox1);
    panel->setSpokenText([tab = dictionaryTab] { return tab->ChineseTexttovoice->text(); });
    connect(panel, &widgets::SpeechPanel::streamEnded, dictionaryTab, &DictionaryTab::streamEnded);

    DictionaryTab::Hooks hooks;
    hooks.options = [settings] { return settings->searchOptions(); };
    hooks.sources = [this] { return dictionary::SearchSources{WordDbConnection.get(), CharDbConnection.get()}; };
    hooks.speak = [panel] { panel->SpeakBtn_Click(); };
    platform::WindowRegistry* registry = context().windows;
    hooks.recordMissingWord = [registry, settings](const QString& word) {
        registry->get<windows::MissingWordsWindow>().Adda(word);
        // Reloaded from the file, so the count is the file's.
        registry->unload<windows::MissingWordsWindow>();
        const int count = registry->get<windows::MissingWordsWindow>().FyllLista();
        if (count >= 0)
            settings->showMissingCount(count);
    };
    hooks.showStrokes = [registry](const QString& code) {
        auto& viewer = registry->get<windows::StrokeOrderViewerWindow>();
        viewer.Writehtml(code);
        viewer.show();
    };
    hooks.openAutoTranslator = [registry] { registry->get<windows::AutoTranslatorWindow>().show(); };
    hooks.setOptions = [settings](const dictionary::SearchOptions& o) {
        // Setting a box runs its own handler (the character set loads its tables).
        settings->Check1->setChecked(o.simplified);
        settings->Check2->setChecked(o.viewAll);
        settings->Check3->setChecked(o.exact);
        settings->AutoSpeak->setChecked(o.autoSpeak);
    };
    hooks.studyList = [this] { return Data1.get(); };
    hooks.showCharacterCard = [this, registry](const QStringList& found) {
        auto& card = registry->get<windows::CharacterCardWindow>();
        card.showWord(found, CharDbConnection.get());
        card.show();
        card.raise();
    };
    dictionaryTab->setHooks(std::move(hooks));
    connect(settings->Check2, &QCheckBox::toggled, dictionaryTab, &DictionaryTab::showAllRowsFace);
    connect(settings->AutoSpeak, &QCheckBox::toggled, dictionaryTab, &DictionaryTab::showVoiceFace);
}

void omvandling::showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore, bool alsoOwnColoured)
{
    widgets::colorControls(this, back, fore);
    if (!alsoOwnColoured)
        return;
    translatorTab->setColors(back.value_or(settingsTab->backColor()), fore.value_or(settingsTab->textColor()));
    autoLookupTab->showColors(back, fore);
}

void omvandling::ApplyColors()
{
    showColors(settingsTab->backColor(), settingsTab->textColor(), true);
}

bool omvandling::simplifiedCharacters() const
{
    return settingsTab->Check1->isChecked();
}

int omvandling::speechRate() const
{
    return settingsTab->FrameVoice->RateSldr->value();
}

void omvandling::selectVoice(const QString& description)
{
    // Exactly, case counts; the first of equal entries.
    QComboBox* list = settingsTab->FrameVoice->VoiceCB;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == description) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

void omvandling::setCurrentListTable(const QString& table)
{
    globals().currentTestTable = table;
    translatorTab->setListTable(table);
}

QString omvandling::currentListTable() const
{
    return globals().currentTestTable;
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
        settingsTab->showRecord(*record);
    ApplyColors();
    helpTab->buildTree();
    QCoreApplication::processEvents();

    autoLookupTab->startFresh();
    globals().currentTestTable = QStringLiteral("List1");

    autoLookupTab->setDictionaryFile(file(QStringLiteral("cedict.b5")));
    radicalsTab->setHooks({[this] { return CharDbConnection.get(); },
                           [this](const QString& text) { settingsTab->FrameVoice->speakText(text); }});
    WordDbConnection = platform::Database::open(file(QStringLiteral("kinesiskBIG5kod.mdb")), nullptr);
    CharDbConnection = platform::Database::open(file(QStringLiteral("Zozazad.era")), nullptr);

    loadCharacterTables(settingsTab->searchOptions().simplified);

    AddTrayIcon();

    // A missing file means no missing words yet.
    const int missing = context().windows->get<windows::MissingWordsWindow>().FyllLista();
    if (missing >= 0)
        settingsTab->showMissingCount(missing);

    QString error;
    if (!settingsTab->FrameVoice->start(&error)) {
        startFailure(error);
        return;
    }
    translatorTab->setSimplified(settingsTab->Check1->isChecked());
    translatorTab->setListTable(globals().currentTestTable);
    translatorTab->attach(*settingsTab->FrameVoice->voice(), WordDbConnection.get(), CharDbConnection.get(),
                          Data1.get());
    translatorTab->setChineseFamily(settingsTab->TxtChineseFontName->text());
    translatorTab->setColors(settingsTab->backColor(), settingsTab->textColor());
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
    context().dialogs->message(this, widgets::SpeechPanel::startFailureTitle(),
                               widgets::SpeechPanel::startFailureText(description));
    settingsTab->FrameVoice->release();
    if (context().terminate)
        context().terminate(1);
}

void omvandling::updateToggleFaces()
{
    const dictionary::SearchOptions o = settingsTab->searchOptions();
    dictionaryTab->showSimplifiedFace(o.simplified);
    dictionaryTab->showExactFace(o.exact);
    dictionaryTab->showAllRowsFace(o.viewAll);
    dictionaryTab->showVoiceFace(o.autoSpeak);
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
    MainSettings::save(context().folder.path(), settingsTab->record());
    platform::WindowRegistry* registry = context().windows;
    // Closing never loads the auto translator just to tidy it up.
    if (auto* translator = registry->find<windows::AutoTranslatorWindow>())
        translator->CleanUp();
    registry->unload<windows::AutoTranslatorWindow>();
    registry->unload<windows::MissingWordsWindow>();
    registry->unloadAll();
}

void omvandling::onUnload()
{
    RemoveTrayIcon();
    context().windows->unloadAll();
    settingsTab->FrameVoice->release();
}

} // namespace shell
