#pragma once

#include "platform/ui/AppContext.h"

namespace platform {
class WindowRegistry;
}

namespace shell {

// Which classes stand behind the windows the shell opens.
void registerWindows(platform::WindowRegistry& windows);

// The voice the program speaks with.
platform::SpeechEngineFactory defaultSpeechFactory();

// The start: loads the simplified character set and opens the splash window.
void Main(platform::AppContext& context);

} // namespace shell
