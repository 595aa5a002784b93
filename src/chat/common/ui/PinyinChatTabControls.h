#pragma once

#include "chat/common/ui/PinyinChatTab.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace chat::common {

// The pinyin chat tab's controls, named as the windows' design names them;
// the buttons' design names differ between the windows.
struct PinyinChatTab::Controls {
    QTextEdit* Txtpinyin = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* send = nullptr;       // Command6 on the teacher's window, Command9 on the student's
    QPushButton* clearInput = nullptr; // Command12, Command11
    QPushButton* clearChat = nullptr;  // Command11, Command12
};

} // namespace chat::common
