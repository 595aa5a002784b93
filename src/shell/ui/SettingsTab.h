#pragma once

#include "dictionary/SearchOptions.h"
#include "shell/MainSettings.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
struct AppContext;
}

namespace widgets {
class ColorSwatch;
class SpeechPanel;
} // namespace widgets

namespace shell {

// The main window's "Settings" tab: voice, colours, fonts, character
// options, the exchange service's host and the frame of other tools. The tab
// runs its own buttons and switches; what reaches the rest of the window goes
// through the font targets and the signals below.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTab(platform::AppContext& context, QWidget* parent = nullptr);

    // The boxes of the window that the two font rows reach.
    struct FontTargets {
        QWidget* chineseText = nullptr;                        // name, size, bold and italic of the Chinese row
        std::vector<QWidget*> chineseCells;                    // the Chinese name only
        QWidget* westernText = nullptr;                        // name and size of the Western row
        QWidget* westernBold = nullptr;                        // bold of the Western row
        std::function<void(const QString&)> chineseTileFamily; // the Chinese name, from the dialog only
    };
    void setFontTargets(FontTargets targets) { m_fonts = std::move(targets); }

    // The settings record into the controls and back, with the record's
    // rules (a Null text or number keeps the control's value; a Yes/No field
    // checks its box only when True).
    void showRecord(const MainSettings::Record& record);
    MainSettings::Record record() const;

    // The options the dictionary searches read.
    dictionary::SearchOptions searchOptions() const;
    // The colour pair as it shows.
    QColor backColor() const;
    QColor textColor() const;
    void showMissingCount(int count);

    // Colours: a pick from the spectrum and "Reset colors".
    void pickColor(const QPoint& pixel);
    void resetColors();
    // Fonts: the two font dialogs.
    void chooseChineseFont();
    void chooseWesternFont();

    widgets::SpeechPanel* FrameVoice;

    // "Colors"
    QGroupBox* FrameColors;
    widgets::ColorSwatch* Shape1; // background colour
    widgets::ColorSwatch* Shape2; // text colour
    std::array<QRadioButton*, 2> Radiocolor;
    QLabel* Picture1; // the colour spectrum
    QPushButton* Command3;

    // "Fonts"
    QGroupBox* FrameFonts;
    QPushButton* Command18;
    QLineEdit* TxtChineseFontName;
    QLineEdit* TxtChineseSize;
    QCheckBox* Check6;
    QCheckBox* Check7;
    QPushButton* Command19;
    QLineEdit* TxtWesternFontName;
    QLineEdit* TxtwesternSize;
    QCheckBox* Check8;
    QCheckBox* Check9;

    // The font dialog's last font (cd1).
    QFont cd1;

    // "Chinese characters settings"
    QGroupBox* FrameCharacters;
    QCheckBox* Check1;                    // "Simplified characters"
    QCheckBox* Check2;                    // "View all results"
    QCheckBox* Check3;                    // "Exact spelling"
    std::array<QRadioButton*, 2> Option1; // "Radicals", "No radicals"

    // "XML settings"
    QGroupBox* FrameXml;
    QLineEdit* Text2;

    // "Other"
    QGroupBox* FrameOther;
    QLabel* Label4;
    QLabel* LblNr;
    QPushButton* Command1;
    QPushButton* Command13;
    QPushButton* Command15;
    QCheckBox* AutoSpeak;
    QCheckBox* Check5;
    QCheckBox* Check4;
    QPushButton* Command10;
    QPushButton* Command7;
    QPushButton* Command25;
    QPushButton* Command26;

    // The link to an external dictionary web site.
    QPushButton* Command31; // "Add new words": kept hidden, as designed
    QPushButton* Command32;
    static QString externalDictionaryAddress();

signals:
    // "Simplified characters" and "Exact spelling" changed.
    void simplifiedToggled(bool simplified);
    void exactToggled(bool exact);
    // "Third party conversion search": the "Auto Lookup" clipboard poll.
    void lookupPollSwitched(bool on);
    // A colour picked for every coloured control, the "Auto Lookup" box and
    // the translator's first tile: the background, or else the text colour.
    void colorPicked(const QColor& color, bool background);
    // "Reset colors": the design pair for the coloured controls only.
    void colorsReset(const QColor& back, const QColor& fore);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrames();
    void connectControls();
    void translatorPollClicked();
    void lookupPollClicked();
    void openChatWindow(bool server);

    platform::AppContext& m_context;
    FontTargets m_fonts;
};

} // namespace shell
