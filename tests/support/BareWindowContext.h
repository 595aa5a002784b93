#pragma once

// What one window needs to open on its own, for a benchmark: a temporary
// program folder, dialogs that record, no voice and a registry of its own.

#include "platform/ProgramFolder.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"
#include "support/RecordingDialogs.h"

#include <QTemporaryDir>

namespace testsupport {

struct BareWindowContext {
    BareWindowContext() { context.windows = &registry; }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    platform::ProgramState state{platform::SpeechEngineFactory()};
    platform::AppContext context{state, platform::ProgramFolder(dir.path()), &dialogs, nullptr, {}, {}};
    platform::WindowRegistry registry{context};
};

} // namespace testsupport
