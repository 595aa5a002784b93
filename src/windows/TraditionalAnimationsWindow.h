#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The traditional-forms window of characters without an animation (Strokeorderlist3), as the stroke editor opens it.
class TraditionalAnimationsWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
