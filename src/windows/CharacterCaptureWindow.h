#pragma once

#include "platform/ui/Window.h"

#include <QString>

namespace windows {

// The character capture (createanimation): every way a character reaches the
// stroke editor draws it through this window to get the pad's background.
class CharacterCaptureWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;

    // Draws `text` (the character and a blank) large in the capture font,
    // writes the program folder's "inkorg/0.bmp" (creating "inkorg" when it is
    // missing) and closes. False, with nothing half-written, when it could not.
    virtual bool captureCharacter(const QString& text) = 0;
};

} // namespace windows
