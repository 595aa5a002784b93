#pragma once

#include "platform/ui/Window.h"

#include <QString>

namespace windows {

// The separate help window (FrmHelp), as the windows with a help button reach it.
class HelpWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
    // Shows one rich text file (a full path), replacing what the window showed.
    virtual void showFile(const QString& path) = 0;
};

// Shows the help window, modeless and in front, with one help file of the
// program folder (given with or without a leading backslash, as "\server.rtf").
void ShowHelpWindow(platform::AppContext& context, const QString& file);

} // namespace windows
