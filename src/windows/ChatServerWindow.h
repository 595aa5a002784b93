#pragma once

#include "platform/ui/Window.h"

#include <QString>

namespace windows {

// The teacher's chat window (frmMain), as its splash reaches it.
class ChatServerWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;

    // The list table the tests use ("Test file = " label).
    virtual void setTestTable(const QString& /*table*/) {}
};

} // namespace windows
