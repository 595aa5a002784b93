#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The character finder (FindCharacter), as the stroke editor opens it.
class CharacterFinderWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
