#pragma once

#include "platform/ui/Window.h"

#include <QString>

namespace windows {

// The stroke-order viewer (Strokeorder), as the "Dictionary" tab's "Strokes"
// buttons reach it: Writehtml with the character's code ("&H" and four
// hexadecimal digits, the button's Tag), then show the window.
class StrokeOrderViewerWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
    // Writes the character's stored animation page into "strokes.html" and
    // makes it the one the viewer plays.
    virtual void Writehtml(const QString& code) = 0;
};

} // namespace windows
