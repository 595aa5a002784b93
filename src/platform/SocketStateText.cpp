/*
 * Maps a socket state number to a fixed English label taken from a ten-entry table.
 */
#include "platform/SocketStateText.h"

namespace platform {

QString SocketStateText(qint16 state)
{
    static const char* const texts[] = {
        "State = Connection Closed", "State = Socket Open",  "State = Socket Listening", "State = ConnectionPending",
        "State = ResolvingHost",     "State = HostResolved", "State = Connecting",       "State = Connected",
        "State = Closing",           "State = Socket Error",
    };
    // Checks bounds before indexing: 9 gives "State = Socket Error", while 10 or -1 give an empty
    // string.
    if (state < 0 || state > 9)
        return {};
    return QString::fromLatin1(texts[state]);
}

} // namespace platform
