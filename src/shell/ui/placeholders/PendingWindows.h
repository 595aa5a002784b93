#pragma once

namespace platform {
class Window;
}
class QString;

// Stand-ins for windows whose own work has not landed yet show their caption
// and say what they will be.
namespace shell {

void describePendingWindow(platform::Window* window, const QString& caption, const QString& text);

} // namespace shell
