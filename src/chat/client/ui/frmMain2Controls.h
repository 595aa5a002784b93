/*
 * Pointers to the student window's own widgets, grouped by the tab that holds them and reached
 * through frmMain2::m_ui. Each starts null. The build functions fill them as the tabs are made,
 * and the wiring, settings and test-tab code read them afterwards, so none may be used before
 * build has run. The struct only stores the pointers: it creates and deletes nothing.
 */
#pragma once

#include "chat/client/ui/frmMain2.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTextEdit;

namespace widgets {
class ColorPalette;
class ColorSwatch;
class DrawingPad;
} // namespace widgets

namespace chat::client {

// The student's window's own controls, named as its design names them; the
// chat tabs, the board and the settings tab hold theirs.
struct frmMain2::Controls {
    QTabWidget* SSTab1 = nullptr;
    // Seven panels copied from the status bar that build makes; showSecondsLeft writes the last
    // one, index 6.
    std::array<QLabel*, 7> StatusBar1{};
    // "Main"
    QPlainTextEdit* txtChat = nullptr;
    QComboBox* TxtMe = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command1 = nullptr;
    widgets::DrawingPad* picOther = nullptr;
    widgets::DrawingPad* picME = nullptr;
    QGroupBox* Settings = nullptr;
    QLineEdit* txtNick = nullptr;
    QLineEdit* TxtRemoteHost = nullptr;
    QPushButton* cmdConnect = nullptr;
    QLineEdit* txtWidth = nullptr;
    QSlider* Slider1 = nullptr;
    widgets::ColorSwatch* Shape3 = nullptr;
    widgets::ColorPalette* pCol = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* Command22 = nullptr;
    QPushButton* Command17 = nullptr;
    QLabel* Lblusers = nullptr;
    QLabel* lblST = nullptr;
    // "Test"
    QLabel* Label3 = nullptr;
    QTextEdit* TextBox5 = nullptr;
    QLineEdit* TxtStudentId = nullptr;
    QPushButton* Command18 = nullptr;
    QPushButton* Command19 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* TextBox1 = nullptr;
    // Read-only preview of the Chinese answer; Backspace on it erases the answer's last character
    // through testKey.
    QLineEdit* TextBox4 = nullptr;
    QPushButton* Command20 = nullptr;
    QLineEdit* Textbox11 = nullptr;
    QPushButton* Command21 = nullptr;
    QLineEdit* TextBox10 = nullptr;
    QPushButton* Command24 = nullptr;
    QPushButton* Command6 = nullptr;
    // "Msg board"
    QTabWidget* MsgTab = nullptr;
    // "Settings": the window's own parts
    QCheckBox* chkPeerLink = nullptr;
    QListWidget* lstUsers = nullptr;
    QPushButton* cmdRefresh = nullptr;
};

} // namespace chat::client
