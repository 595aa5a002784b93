#pragma once

#include "platform/ui/Window.h"

namespace shell {

// The stroke editor (Frmstrokes), as the main window's launcher reaches it.
class StrokeEditorWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace shell
