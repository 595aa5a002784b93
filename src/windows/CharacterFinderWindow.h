#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The character finder (FindCharacter), as the stroke editor opens it.
class CharacterFinderWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;

    // Empties the typed pinyin and the candidate line, as a hand-over from a
    // list window does; the finder is not shown by it.
    virtual void clearInput() {}
};

} // namespace windows
