#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The student's chat window (frmMain2), as its splash reaches it.
class ChatClientWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
