#pragma once

#include "chat/classroom/ui/frmMain.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace widgets {
class ColorPalette;
class ColorSwatch;
class DrawingPad;
class FittedLabel;
} // namespace widgets

namespace chat::classroom {

// The teacher's window's own controls, named as its design names them; the
// chat tabs, the board and the settings tab hold theirs.
struct frmMain::Controls {
    QTabWidget* SSTab1 = nullptr;
    std::array<QLabel*, 7> StatusBar1{};
    widgets::FittedLabel* StatusNote = nullptr; // the teacher's notes and errors, apart from the countdown in panel 5
    QLabel* Lbldb = nullptr;
    // " Server "
    QPlainTextEdit* txtChat = nullptr;
    QComboBox* TxtMe = nullptr;
    QPushButton* Command8 = nullptr;
    std::array<QRadioButton*, 2> ChooseSend{};
    widgets::FittedLabel* Lblusers = nullptr;
    QPushButton* cmdServer = nullptr;
    QLabel* lblST = nullptr;
    widgets::DrawingPad* picME = nullptr;
    widgets::DrawingPad* picOther = nullptr;
    QGroupBox* ServerSideSettings = nullptr;
    QLineEdit* txtNick = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command18 = nullptr;
    widgets::ColorPalette* pCol = nullptr;
    QLineEdit* txtWidth = nullptr;
    QSlider* Slider1 = nullptr;
    widgets::ColorSwatch* Shape3 = nullptr;
    QPushButton* cmdClear = nullptr;
    // " Calligraphy"
    QListWidget* lstUsers = nullptr;
    std::array<widgets::DrawingPad*, kMiniBoxes> StudentPicMini{};
    std::array<widgets::FittedLabel*, kMiniBoxes> LblStudent{};
    // " Test" and "Msg board": pages the classroom work fills
    QWidget* TestPage = nullptr;
    QTabWidget* MsgTab = nullptr;
};

} // namespace chat::classroom
