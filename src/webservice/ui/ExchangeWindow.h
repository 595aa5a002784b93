#pragma once

#include <QString>

class QMenuBar;

namespace platform {
class Window;
}

// What the exchange windows share: the "File" menu whose "Exit" unloads the
// window, opening centred on the screen, and the service host of the moment.
namespace webservice {

// Adds the menu bar with "File" > "Exit" (actions named fi and exit).
QMenuBar* addFileExitMenu(platform::Window* window);
void centreOnScreen(platform::Window* window);
QString serviceHostOf(const platform::Window* window);
// A box of the program's title and an OK button.
void tell(platform::Window* window, const QString& text);

} // namespace webservice
