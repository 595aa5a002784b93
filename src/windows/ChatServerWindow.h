#pragma once

#include "platform/ui/Window.h"

#include <QString>

namespace windows {

// The teacher's chat window (frmMain), as its splash reaches it.
class ChatServerWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;

    // The list table the tests use (Data1 and the "Test file = " label);
    // the list viewer tells an open window at once.
    virtual void setTestTable(const QString& /*table*/) {}
};

} // namespace windows
