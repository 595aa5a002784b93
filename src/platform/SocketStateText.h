#pragma once

#include <QString>

namespace platform {

// The display text of a socket state number (0 closed ... 9 error); any
// other number gives the empty text.
QString SocketStateText(qint16 state);

} // namespace platform
