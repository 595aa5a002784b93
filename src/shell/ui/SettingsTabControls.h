#pragma once

// The controls of the "Settings" tab, for SettingsTab's own files only.
#include "shell/ui/SettingsTab.h"

#include <QFont>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace widgets {
class ColorSwatch;
class SpeechPanel;
} // namespace widgets

namespace shell {

struct SettingsTab::Controls {
    widgets::SpeechPanel* FrameVoice;

    // "Colors"
    QGroupBox* FrameColors;
    widgets::ColorSwatch* Shape1; // background colour
    widgets::ColorSwatch* Shape2; // text colour
    std::array<QRadioButton*, 2> Radiocolor{};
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
    QCheckBox* Check1;                      // "Simplified characters"
    QCheckBox* Check2;                      // "View all results"
    QCheckBox* Check3;                      // "Exact spelling"
    std::array<QRadioButton*, 2> Option1{}; // "Radicals", "No radicals"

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
};

} // namespace shell
