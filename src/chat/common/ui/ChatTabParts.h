#pragma once

#include "chat/common/ui/ChatTabDesign.h"

class QLabel;
class QPushButton;
class QWidget;

// Pieces the chat tabs are built from.
namespace chat::common {

// A Chinese label strip: a line that takes the window's label colours.
QLabel* labelStrip(QWidget* parent, const char* name);

// The candidate line of a pinyin box, as the design places it.
QLabel* candidateLine(QWidget* parent, const char* name, CandidateLine place);

// The three buttons of a chat tab, named and captioned as the design says.
struct ChatButtonRow {
    ChatButtonRow(QWidget* parent, const ChatButtons& design);

    QPushButton* send;
    QPushButton* clearInput;
    QPushButton* clearChat;
};

} // namespace chat::common
