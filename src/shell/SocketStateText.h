#pragma once

// The chat windows reach the socket state texts through the platform layer;
// the shell offers the same function under its own name.
#include "platform/SocketStateText.h"

namespace shell {

using platform::SocketStateText;

} // namespace shell
