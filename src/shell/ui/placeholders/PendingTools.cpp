/*
 * Gives the list viewer window its caption and a centred paragraph saying what it will show,
 * through the shared helper that lays out such windows.
 */
#include "shell/ui/placeholders/PendingTools.h"

#include "shell/ui/placeholders/PendingWindows.h"

namespace shell {

PendingListViewer::PendingListViewer(platform::AppContext& context) : windows::ListViewerWindow(context)
{
    describePendingWindow(this, QStringLiteral("List Viewer"),
                          QStringLiteral("The list viewer will show the study and test lists, let you choose the "
                                         "list the tests use, and edit its rows."));
}

} // namespace shell
