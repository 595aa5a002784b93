#pragma once

#include <QFont>

// The font the radical charts draw with: one that has the Kangxi radical
// forms and their supplements, then the program's usual Chinese font.
namespace dictionary {

QFont chartFont(int pixelSize);

} // namespace dictionary
