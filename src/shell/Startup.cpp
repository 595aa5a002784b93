/*
 * Start-up wiring for the shell: which Pending class answers each window type, which speech engine
 * voice panels get by default, and the entry that loads the character tables and then asks for the
 * start window.
 */
#include "shell/Startup.h"

#include "input/CharacterIndex.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/speech/EspeakEngine.h"
#include "shell/SplashWindows.h"
#include "shell/placeholders/PendingTools.h"
#include "shell/placeholders/PendingWindows.h"

namespace shell {

void registerWindows(platform::WindowRegistry& windows)
{
    windows.registerWindow<AutoTranslatorWindow, PendingAutoTranslator>();
    windows.registerWindow<MissingWordsWindow, PendingMissingWords>();
    windows.registerWindow<ChatClientWindow, PendingChatClient>();
    windows.registerWindow<ChatServerWindow, PendingChatServer>();
    windows.registerWindow<ListViewerWindow, PendingListViewer>();
    windows.registerWindow<StrokeEditorWindow, PendingStrokeEditor>();
    windows.registerWindow<AnimationDownloadWindow, PendingAnimationDownload>();
    windows.registerWindow<StrokeOrderViewerWindow, PendingStrokeOrderViewer>();
}

// Each call of the returned factory makes a new eSpeak engine; nothing is shared between calls.
platform::SpeechEngineFactory defaultSpeechFactory()
{
    return [] { return platform::speech::createEspeakEngine(); };
}

void Main(platform::AppContext& context)
{
    // The simplified tables are loaded before frmStart is asked for, so they are in place when
    // that window is reached.
    input::characterIndex().LoadSimplifiedTables();
    context.windows->get<frmStart>();
}

} // namespace shell
