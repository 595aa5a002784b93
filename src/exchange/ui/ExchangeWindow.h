#pragma once

#include <QString>

class QLabel;
class QMenuBar;
class QPushButton;
class QWidget;

namespace platform {
class Window;
}

// What the exchange windows share: the "File" menu whose "Exit" unloads the
// window, opening centred on the screen, and the service host of the moment.
namespace exchange {

// Adds the menu bar with "File" > "Exit" (actions named fi and exit).
QMenuBar* addFileExitMenu(platform::Window* window);
void centreOnScreen(platform::Window* window);
QString serviceHostOf(const platform::Window* window);
// A word-wrapped label and a button, named for tests and screenshots.
QLabel* wrappedLabel(const QString& name, const QString& text, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent);
// A box of the program's title and an OK button.
void tell(platform::Window* window, const QString& text);

} // namespace exchange
