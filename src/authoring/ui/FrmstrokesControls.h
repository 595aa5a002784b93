#pragma once

#include "authoring/ui/Frmstrokes.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace strokes {
class StrokePlayer;
}

namespace authoring {

class StrokePad;

// The controls of Frmstrokes, by the names the design gives them; only its own
// source files see them.
struct Frmstrokes::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QPushButton* Command1;
    QPushButton* Command11;
    QPushButton* Command12;
    QPushButton* Command13;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command10;
    QPushButton* Command9;
    QPushButton* Command2;
    QPushButton* Command5;
    QPushButton* Command7;
    QPushButton* Command6;
    QPushButton* Command8;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    std::array<QRadioButton*, 2> Option2{};
    std::array<QRadioButton*, 2> Option3{};
    std::array<QRadioButton*, StrokeEditor::kDirectionOptions> Option1{};
    QWidget* Image1;
    StrokePad* PicMe;
    QListWidget* ListBox1;
    strokes::StrokePlayer* browser;
    QPlainTextEdit* Text2;
    QLineEdit* Text1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    std::array<QLineEdit*, 2> Radicals{};
    QLabel* Image15;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace authoring
