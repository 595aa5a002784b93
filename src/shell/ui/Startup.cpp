/*
 * Startup helpers: the speech engine factory and the program's first step.
 */
#include "shell/ui/Startup.h"

#include "input/CharacterIndex.h"
#include "platform/ProgramState.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/ui/SplashWindows.h"

namespace shell {

platform::SpeechEngineFactory defaultSpeechFactory()
{
    return [] { return platform::speech::createEspeakEngine(); };
}

void Main(platform::AppContext& context)
{
    // The simplified tables load before the start splash is requested.
    input::characterIndex().LoadSimplifiedTables();
    context.windows->get<frmStart>();
}

} // namespace shell
