#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The auto translator (frmkina), as the main window reaches it.
class AutoTranslatorWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
    // Takes the window out of the always-on-top band.
    virtual void CleanUp() = 0;
    // Switches its clipboard poll (Timer1) on or off.
    virtual void setClipboardPoll(bool enabled) = 0;
    virtual bool clipboardPoll() const = 0;
};

} // namespace windows
