#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The new-word entry window (Form2), as the main window's hidden "Add new words" button reaches it.
class NewWordEntryWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
