#pragma once

#include "platform/ui/Window.h"

#include <QColor>
#include <memory>
#include <optional>

namespace platform {
class Database;
class TrayIcon;
} // namespace platform
namespace dictionary {
class AutoLookupTab;
class DictionaryTab;
class RadicalsTab;
} // namespace dictionary
namespace translator {
class TranslatorTab;
}

namespace shell {

class ChineseEditorTab;
class HelpTab;
class SettingsTab;

// The main window: seven tabs, the settings record, the dictionary
// connections, and the program's start and end. The window assembles its
// tabs and passes each what it needs of the others; each tab runs its own
// controls.
class omvandling : public platform::Window {
    Q_OBJECT
public:
    explicit omvandling(platform::AppContext& context);
    ~omvandling() override;

    // The study lists ("vivovarivedovi.mdb"), or none when it cannot be opened.
    const platform::Database* studyList() const { return m_studyList.get(); }

    void onLoad() override;
    void onQueryUnload() override;
    void onUnload() override;

    // True when the voice could not be started and the program is ending.
    bool startFailed() const { return m_startFailed; }

    // Loads the simplified or the traditional character tables.
    void loadCharacterTables(bool simplified);
    // Shows the current colour pair on the window's controls.
    void ApplyColors();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void updateToggleFaces();

    // Tray icon and window state. Minimising hides the window only while
    // the tray icon is really shown; the icon's click brings it back.
    qint16 LastState = 0; // 0 normal, 2 maximised
    platform::TrayIcon* trayIcon() const { return m_tray.get(); }
    void restoreFromTray();
    // The resize handler: keeps the last state and lays out the translator's
    // tile area (the page translator's "Paste page" calls it too).
    void Form_Resize();
    void layOutTileArea();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Controls;

    void connectDictionaryTab();
    void connectSettingsTab();
    // A colour on every coloured control, and where `alsoOwnColoured`, on
    // the boxes that keep their own colours otherwise.
    void showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore, bool alsoOwnColoured);
    void startFailure(const QString& description);

    std::unique_ptr<Controls> m_ui;
    // The tabs, owned by the tab strip.
    dictionary::DictionaryTab* m_dictionaryTab = nullptr;
    dictionary::AutoLookupTab* m_autoLookupTab = nullptr;
    translator::TranslatorTab* m_translatorTab = nullptr;
    dictionary::RadicalsTab* m_radicalsTab = nullptr;
    ChineseEditorTab* m_chineseEditorTab = nullptr;
    SettingsTab* m_settingsTab = nullptr;
    HelpTab* m_helpTab = nullptr;

    // Kept for the whole run; empty when the file cannot be opened. The
    // dictionaries (WordDbConnection, CharDbConnection) are the program state's.
    std::unique_ptr<platform::Database> m_studyList; // Data1

    std::unique_ptr<platform::TrayIcon> m_tray;
    bool m_firstLayoutDone = false;
    bool m_shownOnce = false;
    bool m_hidingToTray = false;

    bool m_startFailed = false;
};

} // namespace shell
