#pragma once

#include "platform/ProgramFolder.h"
#include "platform/SpeechEngine.h"

#include <QString>

#include <functional>

// What every window is given: where the data lives, how it talks to the
// user, the other windows, the voice factory and the program's state.
namespace platform {

class Clipboard;
class Dialogs;
class KeyLockSource;
class ProgramState;
class WindowRegistry;

struct AppContext {
    // The state the windows share (list table, service host, character set,
    // dictionaries, the main window's voice); the program makes it before
    // any window, and it outlives them all.
    ProgramState& state;
    ProgramFolder folder;
    Dialogs* dialogs = nullptr;
    WindowRegistry* windows = nullptr;
    SpeechEngineFactory speechFactory;
    // Ends the program at once, without any window's unload (start failure).
    std::function<void(int code)> terminate;
    // The program's one clipboard watcher, shared by every window that
    // reads copied text; none where nothing may watch the clipboard.
    Clipboard* clipboard = nullptr;
    // The lock keys' state for the windows' status bars; none where the
    // program cannot read it.
    KeyLockSource* keyLocks = nullptr;
};

} // namespace platform
