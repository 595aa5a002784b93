#pragma once

#include "chat/common/ui/MultiChatTab.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace input {
class PinyinBox;
}

namespace chat::common {

// The multi chat tab's controls, named as the windows' design names them;
// the candidate line's and the buttons' design names differ between the
// windows.
struct MultiChatTab::Controls {
    QLabel* candidates = nullptr; // Label19 on the teacher's window, Label7 on the student's
    QTextEdit* TextBox7 = nullptr;
    QLineEdit* TextBox8 = nullptr;     // the line, typed into only through the three boxes
    QLineEdit* TextBox6 = nullptr;     // Chinese
    QLineEdit* TextBox9 = nullptr;     // pinyin
    QLineEdit* Text4 = nullptr;        // English
    QPushButton* send = nullptr;       // Command10, Command5
    QPushButton* clearInput = nullptr; // Command20, Command15
    QPushButton* clearChat = nullptr;  // Command19, Command16
    input::PinyinBox* input = nullptr;
};

} // namespace chat::common
