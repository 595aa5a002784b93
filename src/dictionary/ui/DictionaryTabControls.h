#pragma once

// The controls of the "Dictionary" tab, for DictionaryTab's own files only.
#include "dictionary/SearchDisplay.h"
#include "dictionary/ui/DictionaryTab.h"

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dictionary {

class SearchBox;

struct DictionaryTab::Controls {
    // Toggle buttons.
    QPushButton* Command14; // simplified or traditional characters
    QPushButton* Command21; // one result row or many
    QPushButton* Command8;  // exact or wildcard match
    QPushButton* Command20; // voice on or off

    // English row.
    QLabel* Label18;
    SearchBox* Text6;
    QPushButton* Command5; // "Start search"
    QPushButton* Command2; // "Search more"
    // Pinyin row.
    QLabel* Label2;
    SearchBox* Text8;
    QPushButton* Command4;
    QPushButton* Command6;
    // Radical and stroke row.
    QLabel* Label5;
    SearchBox* Text21;
    QPushButton* Command9;  // "Rad/strokes"
    QPushButton* Command11; // "Radical"
    QPushButton* Command17; // "Strokes"

    // Result area.
    QPlainTextEdit* TextBox1;
    QLineEdit* Text11; // stored pinyin, count line or message
    QLineEdit* Text25; // translations
    QLineEdit* Text12; // tone-marked pinyin
    QLineEdit* ChineseTexttovoice;
    QLabel* Image3;
    std::array<QPushButton*, kCellCount> CmdStrokes{};
    std::array<QLineEdit*, kCellCount> Rad{};
    std::array<QLineEdit*, kCellCount> radnr{};

    // Frame A: the speech panel's "Listen again" and "Save to study list".
    QFrame* FrameA;
    QPushButton* SpeakBtn;
    QPushButton* Command12;
    // Frame C: "Character info" and the picture button "Auto Translator".
    QFrame* FrameC;
    QPushButton* Command29;
    QPushButton* Command27;
};

} // namespace dictionary
