#pragma once

#include "platform/ui/Window.h"

namespace windows {

// The student records viewer (FrmStudents), as the chat server window's
// "Student results" reaches it.
class StudentRecordsWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;
};

} // namespace windows
