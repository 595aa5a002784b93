#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;

namespace platform {
class Window;
}

namespace chat::common {

class ChatTab;

// What the writer is told when a chat line can take nothing more.
QString lineFullText();

// A chat line's box that takes text every way (typed keys, paste, drop, an
// input method's commit): the plain chat line and multi chat's English box.
// An edit after which fits(the box's text) is false is undone whole, so the
// box keeps what it held, and refused() is called. The box's own cap on
// characters (Qt's 32,767, which would cut a paste without a word) is lifted
// past the line's room, so the bound in bytes is the one that holds.
void boundLine(QLineEdit* box, std::function<bool(const QString& text)> fits, std::function<void()> refused);

// Every chat line of a window: the plain chat line is bounded as above, and
// whatever the line or a tab refuses is told by one message box at a time.
// The returned call tells it, for the window's other boxes held to a line's
// room.
std::function<void()> boundChatLines(platform::Window& window, QComboBox* plainLine,
                                     std::initializer_list<ChatTab*> tabs);

} // namespace chat::common
