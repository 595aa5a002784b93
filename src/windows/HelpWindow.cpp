/*
 * Brings the registry's help window forward and loads one file of the program folder into it.
 */
#include "windows/HelpWindow.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/WindowRegistry.h"

namespace windows {

void ShowHelpWindow(platform::AppContext& context, const QString& file)
{
    HelpWindow& help = context.windows->get<HelpWindow>();
    help.show();
    help.raise();
    QString name = file;
    // Strips leading slashes so the name stays relative to the program folder.
    while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    help.showFile(context.folder.file(name));
}

} // namespace windows
