/*
 * Builds the main window: a fixed-size frame holding a tab widget with seven tabs, which the
 * constructor creates and wires together through the settings tab, the program state and the
 * window registry. onLoad then opens the files in the program folder, shows the saved settings
 * record, starts the voice and gives the translator tab its list, voice and dictionaries. When the
 * voice cannot start, it stops early through startFailure. Colour changes go through showColors.
 * onQueryUnload saves the settings record and unloads the other windows unless the start failed.
 * onUnload removes the tray icon and releases the voice.
 */
#include "shell/ui/omvandling.h"

#include "dictionary/ui/AutoLookupTab.h"
#include "dictionary/ui/DictionaryTab.h"
#include "dictionary/ui/RadicalsTab.h"
#include "input/CharacterIndex.h"
#include "platform/Database.h"
#include "platform/ProgramState.h"
#include "platform/SpeechSession.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/MainSettings.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/ChineseEditorTab.h"
#include "shell/ui/FrmWeb.h"
#include "shell/ui/HelpTab.h"
#include "shell/ui/SettingsTab.h"
#include "shell/ui/omvandlingControls.h"
#include "translator/ui/TranslatorTab.h"
#include "widgets/ColorApply.h"
#include "widgets/SpeechPanel.h"
#include "windows/AutoTranslatorWindow.h"
#include "windows/CharacterCardWindow.h"
#include "windows/MissingWordsWindow.h"
#include "windows/StrokeOrderViewerWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace shell {

omvandling::omvandling(platform::AppContext& context) : platform::Window(context), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("omvandling"));
    setWindowTitle(QStringLiteral("Free Velmora from Quorvath"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // 10710 × 8325 twips; the tab widget fills it from the top left at 10710 × 8295.
    setFixedSize(platform::twipsToPixels(this, 10710), platform::twipsToPixels(this, 8325));
    setWindowIcon(velmoraIcon());
    // The layout's places are made for a small dialog font.
    QFont dialogFont = font();
    // Set before any child exists, so the tabs and their controls inherit the 8.25-point font
    // through Qt's font propagation.
    dialogFont.setPointSizeF(8.25);
    setFont(dialogFont);

    m_ui->SSTab1 = new QTabWidget(this);
    m_ui->SSTab1->setObjectName(QStringLiteral("SSTab1"));
    platform::place(m_ui->SSTab1, 0, 0, 10710, 8295);

    m_dictionaryTab = new dictionary::DictionaryTab;
    m_autoLookupTab = new dictionary::AutoLookupTab;
    m_autoLookupTab->setClipboard(context.clipboard);
    m_translatorTab = new translator::TranslatorTab(context.clipboard);
    // The window's resize lays out the tile area, and so does every paste.
    m_translatorTab->setAreaPlacedByHost(true);
    connect(m_translatorTab, &translator::TranslatorTab::tileAreaChanged, this, &omvandling::layOutTileArea);
    m_radicalsTab = new dictionary::RadicalsTab;
    m_chineseEditorTab = new ChineseEditorTab(input::characterIndex());
    // Ctrl+Space hides the window only where the tray icon can bring it back.
    m_chineseEditorTab->setHideWindow([this] {
        // Hiding with no tray icon shown would leave no way to bring the window back, so in that
        // case it only minimises.
        if (m_tray && m_tray->isShown())
            hide();
        else
            showMinimized();
    });
    m_settingsTab = new SettingsTab(context);
    m_helpTab = new HelpTab;
    m_helpTab->setProgramFolder(context.folder.path());

    m_ui->SSTab1->addTab(m_dictionaryTab, QStringLiteral("Dictionary"));
    m_ui->SSTab1->addTab(m_autoLookupTab, QStringLiteral("Auto Lookup"));
    m_ui->SSTab1->addTab(m_translatorTab, QStringLiteral("Translator"));
    m_ui->SSTab1->addTab(m_radicalsTab, QStringLiteral("Radicals"));
    m_ui->SSTab1->addTab(m_chineseEditorTab, QStringLiteral("Chinese editor"));
    m_ui->SSTab1->addTab(m_settingsTab, QStringLiteral("Settings"));
    m_ui->SSTab1->addTab(m_helpTab, QStringLiteral("Help"));
    m_ui->SSTab1->setCurrentIndex(0);
    // Places on a tab are given from the top of the tab strip, tabs included.
    const int stripHeight = m_ui->SSTab1->tabBar()->sizeHint().height() + 2;
    for (int i = 0; i < m_ui->SSTab1->count(); ++i)
        for (QWidget* child : m_ui->SSTab1->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!m_ui->SSTab1->widget(i)->layout())
                child->move(child->x(), child->y() - stripHeight);

    // The search rows fill the "Dictionary" tab, so its web link stands
    // beside the tab headings while that tab is shown.
    m_ui->Command24 = new QPushButton(QStringLiteral("Web character genealogy"), m_ui->SSTab1);
    m_ui->Command24->setObjectName(QStringLiteral("Command24"));
    m_ui->Command24->setToolTip(QStringLiteral("Internet site"));
    m_ui->SSTab1->setCornerWidget(m_ui->Command24, Qt::TopRightCorner);
    // currentChanged fires only on a change; the button starts out visible, which matches the
    // Dictionary tab being current at this point.
    connect(m_ui->SSTab1, &QTabWidget::currentChanged, m_ui->Command24,
            [this](int index) { m_ui->Command24->setVisible(m_ui->SSTab1->widget(index) == m_dictionaryTab); });
    connect(m_ui->Command24, &QPushButton::clicked, this,
            [this] { showWebWindow(this->context(), this->context().folder.path() + QStringLiteral("/start.html")); });

    connectSettingsTab();
    connectDictionaryTab();
}

omvandling::~omvandling() = default;

void omvandling::connectSettingsTab()
{
    SettingsTab* s = m_settingsTab;
    // "Simplified characters": the whole program's character set follows the
    // program's state, which the settings tab sets.
    platform::ProgramState* state = &context().state;
    // A change of character set reloads the character tables and updates the dictionary tab's
    // toggle; the translator tab follows the same signal further below.
    connect(state, &platform::ProgramState::simplifiedCharactersChanged, this, [this](bool simplified) {
        loadCharacterTables(simplified);
        m_dictionaryTab->showSimplifiedFace(simplified);
    });
    connect(s, &SettingsTab::exactToggled, m_dictionaryTab, &dictionary::DictionaryTab::showExactFace);
    connect(s, &SettingsTab::lookupPollSwitched, m_autoLookupTab, &dictionary::AutoLookupTab::setPollOn);
    // A picked colour changes one side only, and the nullopt leaves the other as it is. Passing
    // true makes the translator and auto-lookup tabs follow, while a reset passes false and
    // changes only the general controls.
    connect(s, &SettingsTab::colorPicked, this, [this](const QColor& color, bool background) {
        if (background)
            showColors(color, std::nullopt, true);
        else
            showColors(std::nullopt, color, true);
    });
    connect(s, &SettingsTab::colorsReset, this,
            [this](const QColor& back, const QColor& fore) { showColors(back, fore, false); });

    using Box = dictionary::DictionaryTab::FontBox;
    // fontOf makes a setter for one dictionary box. Each font target of the settings tab maps a
    // change to a box, and westernFamily reads back the English box's family.
    auto fontOf = [tab = m_dictionaryTab](Box box) {
        return [tab, box](const SettingsTab::FontChange& change) { tab->changeFont(box, change); };
    };
    SettingsTab::FontTargets fonts;
    fonts.chineseText = fontOf(Box::Result);
    fonts.chineseCells = fontOf(Box::Cells);
    fonts.westernText = fontOf(Box::English);
    fonts.westernFamily = [tab = m_dictionaryTab] { return tab->boxFont(Box::English).family(); };
    fonts.westernBold = fontOf(Box::Pinyin);
    fonts.chineseTileFamily = [this](const QString& family) { m_translatorTab->setChineseFamily(family); };
    s->setFontTargets(std::move(fonts));

    // The translator's tiles follow the colours, the Chinese font and the character set.
    connect(state, &platform::ProgramState::simplifiedCharactersChanged, m_translatorTab,
            &translator::TranslatorTab::setSimplified);
    connect(s, &SettingsTab::colorPairChanged, m_translatorTab, &translator::TranslatorTab::setColors);
    connect(s, &SettingsTab::chineseFontNameChanged, m_translatorTab, &translator::TranslatorTab::setChineseFamily);
    // The translator tab's messages appear as dialogs owned by this window.
    connect(m_translatorTab, &translator::TranslatorTab::message, this,
            [this](const QString& text) { this->context().dialogs->message(this, QStringLiteral("ZIVEve"), text); });
}

void omvandling::connectDictionaryTab()
{
    SettingsTab* settings = m_settingsTab;
    // The dictionary tab and the translator share the voice panel of the settings tab.
    widgets::SpeechPanel* panel = &settings->voicePanel();
    m_dictionaryTab->attachVoice(*panel);
    // The translator speaks with the panel's voice and flags; while it speaks
    // all its tiles, their words are its to mark, and the result box keeps
    // its selection and leaves the focus alone.
    connect(&panel->session(), &platform::SpeechSession::speakFlagsChanged, m_translatorTab,
            &translator::TranslatorTab::setSpeakFlags);
    // A word is marked only while a translator exists and claims the stream; the other two
    // arguments are not used.
    panel->setWordMarker([tab = m_translatorTab](int stream, int, int) {
        return tab->translator() && tab->translator()->marksWordsOf(stream);
    });

    dictionary::DictionaryTab::Hooks hooks;
    // The hooks read settings and state only when they are called, so later changes to the options
    // or dictionaries take effect.
    hooks.options = [settings] { return settings->searchOptions(); };
    const platform::ProgramState* state = &context().state;
    hooks.sources = [state] { return dictionary::SearchSources{state->wordDictionary(), state->characterDatabase()}; };
    hooks.speak = [panel] { panel->SpeakBtn_Click(); };
    platform::WindowRegistry* registry = context().windows;
    // The word is added, then the window is unloaded and loaded again through get, so FyllLista
    // counts what it reads back. A negative count leaves the shown count as it was.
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
    hooks.setOptions = [settings](const dictionary::SearchOptions& o) { settings->setSearchOptions(o); };
    // Returns the current study-list pointer, which is null when the file could not be opened.
    hooks.studyList = [this] { return m_studyList.get(); };
    hooks.showCharacterCard = [state, registry](const QStringList& found) {
        auto& card = registry->get<windows::CharacterCardWindow>();
        card.showWord(found, state->characterDatabase());
        card.show();
        card.raise();
    };
    m_dictionaryTab->setHooks(std::move(hooks));
    connect(settings, &SettingsTab::viewAllToggled, m_dictionaryTab, &dictionary::DictionaryTab::showAllRowsFace);
    connect(settings, &SettingsTab::autoSpeakToggled, m_dictionaryTab, &dictionary::DictionaryTab::showVoiceFace);
}

void omvandling::showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore, bool alsoOwnColoured)
{
    widgets::colorControls(this, back, fore);
    if (!alsoOwnColoured)
        return;
    // The translator needs both colours, so a side that is not given falls back to the settings
    // tab's current colour: a new red background keeps the translator's text at textColor(). The
    // auto-lookup tab gets the optional values as they are.
    m_translatorTab->setColors(back.value_or(m_settingsTab->backColor()), fore.value_or(m_settingsTab->textColor()));
    m_autoLookupTab->showColors(back, fore);
}

void omvandling::ApplyColors()
{
    // Both colours come from the settings tab and reach every control, including the ones that
    // keep their own colours.
    showColors(m_settingsTab->backColor(), m_settingsTab->textColor(), true);
}

void omvandling::onLoad()
{
    const QString folder = context().folder.path();
    const auto file = [this](const QString& name) { return context().folder.file(name); };
    platform::ProgramState* state = &context().state;

    state->setCurrentListTable(QStringLiteral("List1"));
    m_helpTab->showFile(file(QStringLiteral("start.rtf")));
    // The opened database, or an empty pointer, is handed to the translator and the study-list
    // hook later.
    m_studyList = platform::Database::open(file(QStringLiteral("vivovarivedovi.mdb")), nullptr);
    // A record is shown only when one loads. ApplyColors comes after it, so the colours are the
    // loaded ones.
    if (auto record = MainSettings::load(folder))
        m_settingsTab->showRecord(*record);
    ApplyColors();
    m_helpTab->buildTree();
    // Lets the window paint and handle pending events between the start-up stages.
    QCoreApplication::processEvents();

    m_autoLookupTab->startFresh();
    // Set again after the auto-lookup tab restarts, so List1 is the current list from here on.
    state->setCurrentListTable(QStringLiteral("List1"));

    m_autoLookupTab->setDictionaryFile(file(QStringLiteral("cedict.b5")));
    // The sources are read from the state on each call, so the dictionaries opened just below are
    // the ones used.
    m_autoLookupTab->setSources([state] {
        return dictionary::SearchSources{state->wordDictionary(), state->characterDatabase()};
    });
    m_radicalsTab->setHooks({[state] { return state->characterDatabase(); },
                             [this](const QString& text) { m_settingsTab->voicePanel().speakText(text); }});
    state->openDictionaries(file(QStringLiteral("kinesiskBIG5kod.mdb")), file(QStringLiteral("Zozazad.era")));

    // The tables follow the character set the state holds after the dictionaries are open.
    loadCharacterTables(state->simplifiedCharacters());

    AddTrayIcon();

    // A missing file means no missing words yet.
    const int missing = context().windows->get<windows::MissingWordsWindow>().FyllLista();
    if (missing >= 0)
        m_settingsTab->showMissingCount(missing);

    QString error;
    // When the voice fails to start, the rest is skipped, so the translator tab is never attached
    // or given its fonts and colours.
    if (!m_settingsTab->voicePanel().start(&error)) {
        startFailure(error);
        return;
    }
    m_translatorTab->setSimplified(state->simplifiedCharacters());
    m_translatorTab->setListTable(state->currentListTable());
    // The translator tab works on the program's list, whoever changes it.
    connect(state, &platform::ProgramState::currentListTableChanged, m_translatorTab,
            &translator::TranslatorTab::setListTable, Qt::UniqueConnection);
    // Runs only after the voice has started, and dereferences the voice the speech session holds.
    m_translatorTab->attach(*state->speech().voice(), state->wordDictionary(), state->characterDatabase(),
                            m_studyList.get());
    // The translator reads the dictionaries as the program's state holds them.
    connect(state, &platform::ProgramState::dictionariesChanged, m_translatorTab, [tab = m_translatorTab, state] {
        tab->setDictionaries(state->wordDictionary(), state->characterDatabase());
    });
    m_translatorTab->setChineseFamily(m_settingsTab->chineseFontName());
    m_translatorTab->setColors(m_settingsTab->backColor(), m_settingsTab->textColor());
    QCoreApplication::processEvents();
    updateToggleFaces();
    m_ui->SSTab1->setCurrentIndex(0);

    // Centred on the screen when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void omvandling::startFailure(const QString& description)
{
    // Set first, so that onQueryUnload skips saving and unloading for a start that failed.
    m_startFailed = true;
    context().dialogs->message(this, platform::SpeechSession::startFailureTitle(),
                               platform::SpeechSession::startFailureText(description));
    m_settingsTab->voicePanel().release();
    // The program ends with code 1 only when the context provides a terminate function.
    if (context().terminate)
        context().terminate(1);
}

void omvandling::updateToggleFaces()
{
    const dictionary::SearchOptions o = m_settingsTab->searchOptions();
    m_dictionaryTab->showSimplifiedFace(o.simplified);
    m_dictionaryTab->showExactFace(o.exact);
    m_dictionaryTab->showAllRowsFace(o.viewAll);
    m_dictionaryTab->showVoiceFace(o.autoSpeak);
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
    // After a failed start, nothing is saved or unloaded here.
    if (m_startFailed)
        return;
    MainSettings::save(context().folder.path(), m_settingsTab->record());
    platform::WindowRegistry* registry = context().windows;
    // Closing never loads the auto translator just to tidy it up.
    if (auto* translator = registry->find<windows::AutoTranslatorWindow>())
        translator->CleanUp();
    // The auto translator and the missing-words window are unloaded first, then every other
    // window.
    registry->unload<windows::AutoTranslatorWindow>();
    registry->unload<windows::MissingWordsWindow>();
    registry->unloadAll();
}

void omvandling::onUnload()
{
    RemoveTrayIcon();
    context().windows->unloadAll();
    m_settingsTab->voicePanel().release();
}

} // namespace shell
