#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The animation bulk upload window (Form1): no window opens it; it is reached through the registry.
class BulkAnimationUploadWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
