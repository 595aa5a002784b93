#pragma once

#include "platform/ui/Window.h"
#include "shell/MainSettings.h"

#include <QFont>
#include <memory>

class QFrame;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTextEdit;
class QTimer;

namespace platform { class Database; class TrayIcon; }
namespace translator { class TranslatorTab; }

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
    translator::TranslatorTab* translatorTab;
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

    // Tray icon and window state. Minimising hides the window only while
    // the tray icon is really shown; the icon's click brings it back.
    qint16 LastState = 0; // 0 normal, 2 maximised
    platform::TrayIcon* trayIcon() const { return m_tray.get(); }
    void restoreFromTray();
    // The resize handler: keeps the last state and lays out the translator's
    // tile area (the page translator's "Paste page" calls it too).
    void Form_Resize();
    void SetTileScrollRange();

    // The translator's tile area.
    QFrame* OuterPict = nullptr;
    QWidget* innerpict = nullptr;
    QScrollBar* VBar = nullptr;

    // The "Auto Lookup" clipboard poll (50 ms, off at start).
    QTimer* TmrSoka = nullptr;

    // Launchers on the "Dictionary" tab.
    QPushButton* Command24 = nullptr; // "Web character genealogy"
    QPushButton* Command27 = nullptr; // "Auto Translator"

    // Colours and fonts of the "Settings" tab.
    void pickColor(const QPoint& pixel);
    void resetColors();
    void chooseChineseFont();
    void chooseWesternFont();

    // Switches and launchers of the "Other" frame.
    void check4Click();
    void check5Click();
    void loadChatCharacterSet();
    void openChatServer();
    void openChatClient();
    void openWebWindow(const QString& address);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startFailure(const QString& description);
    void setUpShellParts();
    QWidget* control(const char* name) const;

    std::unique_ptr<platform::TrayIcon> m_tray;
    bool m_firstLayoutDone = false;
    bool m_shownOnce = false;
    bool m_hidingToTray = false;

    bool m_startFailed = false;
};

} // namespace shell
