#pragma once

#include "platform/ui/Window.h"

namespace shell {

// The teacher's chat window (frmMain), as its splash reaches it.
class ChatServerWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace shell
