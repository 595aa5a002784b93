#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The stroke editor (Frmstrokes), as the main window's launcher reaches it.
class StrokeEditorWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
