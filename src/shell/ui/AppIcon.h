#pragma once

#include <QIcon>

namespace shell {

// The program's icon: the main window's and the notification area's.
QIcon velmoraIcon();

} // namespace shell
