#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The study-list window of characters without an animation (Strokeorderlist2), as the stroke editor opens it.
class StudyListAnimationsWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
