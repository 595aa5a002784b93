#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The teacher's chat window (frmMain), as its splash reaches it.
class ChatServerWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
