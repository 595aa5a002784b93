#pragma once

#include "chat/common/ui/ChatTabDesign.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// Pieces the chat tabs are built from.
namespace chat::common {

// A Chinese label strip: a line that takes the window's label colours.
QLabel* labelStrip(QWidget* parent, const char* name);

// The plain chat pane "txtChat" of either window: a plain conversation pane
// (widgets::plainConversationPane), bounded as below.
QPlainTextEdit* chatPane(QWidget* parent);

// A pane that grows with what students send keeps its newest lines: at most
// protocol::kMaxPaneLines of them and protocol::kMaxPaneCharacters
// characters, the oldest lines going whole.
void keepNewestLines(QTextEdit* pane);
// Adds text (ending in CR LF or CR alone) at the end of such a pane and
// shows the newest line.
void appendToPane(QTextEdit* pane, const QString& text);
void appendToPane(QPlainTextEdit* pane, const QString& text);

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
