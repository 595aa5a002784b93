#pragma once

#include "windows/ChatServerWindow.h"

class QLabel;

// Stand-ins for windows whose own work has not landed yet: each shows its
// caption and says what it will be, and keeps the behaviour the rest of the
// program already relies on.
namespace shell {

void describePendingWindow(platform::Window* window, const QString& caption, const QString& text);

class PendingChatServer : public windows::ChatServerWindow {
    Q_OBJECT
public:
    explicit PendingChatServer(platform::AppContext& context);
};

} // namespace shell
