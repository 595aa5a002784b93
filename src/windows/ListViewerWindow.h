#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The list viewer (frmTrace), as the main window's launcher reaches it.
class ListViewerWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
