#pragma once

#include "chat/common/ui/ChineseChatTab.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace input {
class PinyinBox;
}

namespace chat::common {

// The Chinese chat tab's controls, named as the windows' design names them.
struct ChineseChatTab::Controls {
    QLabel* Label5 = nullptr;
    QTextEdit* txtChinaChat = nullptr;
    QLineEdit* TextBox3 = nullptr; // the line, typed into only through TextBox2
    QLineEdit* TextBox2 = nullptr;
    QPushButton* send = nullptr; // SendChat on the teacher's window, Command8 on the student's
    QPushButton* Command14 = nullptr;
    QPushButton* Command13 = nullptr;
    input::PinyinBox* input = nullptr;
};

} // namespace chat::common
