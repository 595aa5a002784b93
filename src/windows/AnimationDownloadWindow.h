#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The animation download window (Dstrokes), as the main window's launcher reaches it.
class AnimationDownloadWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
