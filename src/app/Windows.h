#pragma once

namespace platform {
class WindowRegistry;
}

namespace app {

// Which class makes each window that one subsystem opens of another: the
// program's one place that names them all.
void registerWindows(platform::WindowRegistry& windows);

} // namespace app
