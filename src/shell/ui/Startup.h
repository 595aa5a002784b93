#pragma once

#include "platform/ui/AppContext.h"

namespace shell {

// The voice the program speaks with.
platform::SpeechEngineFactory defaultSpeechFactory();

// The start: loads the simplified character set and opens the splash window.
void Main(platform::AppContext& context);

} // namespace shell
