#pragma once

#include "platform/Window.h"
#include "shell/MainSettings.h"

#include <QFont>
#include <memory>

class QTabWidget;
class QTextEdit;

namespace platform { class Database; }

namespace shell {

class ChineseEditorTab;
class DictionaryTab;
class HelpTab;
class SettingsTab;

// The main window: seven tabs, the settings record, the dictionary
// connections, and the program's start and end.
class omvandling : public platform::Window {
    Q_OBJECT
public:
    explicit omvandling(platform::AppContext& context);
    ~omvandling() override;

    void onLoad() override;
    void onQueryUnload() override;
    void onUnload() override;

    // True when the voice could not be started and the program is ending.
    bool startFailed() const { return m_startFailed; }

    // The settings record into the controls and back, with the record's
    // rules (a Null text or number keeps the control's value; a Yes/No field
    // checks its box only when True).
    void copySettingsIntoControls(const MainSettings::Record& record);
    MainSettings::Record settingsFromControls() const;

    QTabWidget* SSTab1;
    DictionaryTab* dictionaryTab;
    QWidget* autoLookupTab;
    QTextEdit* TxtSoka;
    QWidget* translatorTab;
    QWidget* radicalsTab;
    ChineseEditorTab* chineseEditorTab;
    SettingsTab* settingsTab;
    HelpTab* helpTab;

    // The font dialog's last font (cd1).
    QFont cd1;

    // Connections kept for the whole run; empty when a file cannot be opened.
    std::unique_ptr<platform::Database> Data1;            // study lists
    std::unique_ptr<platform::Database> WordDbConnection; // word dictionary
    std::unique_ptr<platform::Database> CharDbConnection; // character database

    // State the hosted tabs start from.
    QString LookupLineBreak;
    QString LookupDisplayMode;
    qint16 ReadingPosition = 0;
    qint16 NextTileIndex = 1;
    float NextTileLeft = 615;
    qint16 TileCount = 0;

    // Loads the simplified or the traditional character tables.
    void loadCharacterTables(bool simplified);
    // Shows the current colour pair on the window's controls.
    void ApplyColors();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void updateToggleFaces();

private:
    void startFailure(const QString& description);

    bool m_startFailed = false;
};

} // namespace shell
