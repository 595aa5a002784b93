#pragma once

#include "dictionary/SearchOptions.h"
#include "shell/MainSettings.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>

namespace platform {
struct AppContext;
}

namespace widgets {
class SpeechPanel;
}

namespace shell {

// The main window's "Settings" tab: voice, colours, fonts, character
// options, the exchange service's host and the frame of other tools. The tab
// runs its own buttons and switches; what reaches the rest of the window goes
// through the font targets and the signals below.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTab(platform::AppContext& context, QWidget* parent = nullptr);
    ~SettingsTab() override;

    // Where the two font rows reach the window's boxes: each target changes
    // its box's font from the box's own (an empty target reaches nothing).
    using FontChange = std::function<void(QFont&)>;
    using FontTarget = std::function<void(const FontChange&)>;
    struct FontTargets {
        FontTarget chineseText;                                // name, size, bold and italic of the Chinese row
        FontTarget chineseCells;                               // the Chinese name only
        FontTarget westernText;                                // name and size of the Western row
        std::function<QString()> westernFamily;                // where the Western font dialog opens
        FontTarget westernBold;                                // bold of the Western row
        std::function<void(const QString&)> chineseTileFamily; // the Chinese name, from the dialog only
    };
    void setFontTargets(FontTargets targets) { m_fonts = std::move(targets); }

    // The settings record into the controls and back, with the record's
    // rules (a Null text or number keeps the control's value; a Yes/No field
    // checks its box only when True).
    void showRecord(const MainSettings::Record& record);
    MainSettings::Record record() const;

    // The options the dictionary searches read, and the toggle buttons'
    // new options: setting a box runs its own handler (the character set
    // loads its tables).
    dictionary::SearchOptions searchOptions() const;
    void setSearchOptions(const dictionary::SearchOptions& options);
    // The colour pair as it shows.
    QColor backColor() const;
    QColor textColor() const;
    // The name in the Chinese font row.
    QString chineseFontName() const;
    void showMissingCount(int count);

    // The program's voice, which the other tabs speak through.
    widgets::SpeechPanel& voicePanel() const;

    // Colours: a pick from the spectrum and "Reset colors".
    void pickColor(const QPoint& pixel);
    void resetColors();
    // Fonts: the two font dialogs.
    void chooseChineseFont();
    void chooseWesternFont();

    static QString externalDictionaryAddress();

signals:
    // "View all results", "Exact spelling" and "Auto Speak" changed. ("Simplified
    // characters" is set on the program's state, whose signal the windows follow.)
    void viewAllToggled(bool viewAll);
    void exactToggled(bool exact);
    void autoSpeakToggled(bool autoSpeak);
    // "Third party conversion search": the "Auto Lookup" clipboard poll.
    void lookupPollSwitched(bool on);
    // A colour picked for every coloured control, the "Auto Lookup" box and
    // the translator's first tile: the background, or else the text colour.
    void colorPicked(const QColor& color, bool background);
    // "Reset colors": the design pair for the coloured controls only.
    void colorsReset(const QColor& back, const QColor& fore);
    // Either colour of the pair changed, by whatever hand.
    void colorPairChanged(const QColor& back, const QColor& fore);
    // The name in the Chinese font row changed, by whatever hand.
    void chineseFontNameChanged(const QString& family);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;

    void buildFrames();
    void connectControls();
    void translatorPollClicked();
    void lookupPollClicked();
    void openChatWindow(bool server);

    platform::AppContext& m_context;
    std::unique_ptr<Controls> m_ui;
    FontTargets m_fonts;
};

} // namespace shell
