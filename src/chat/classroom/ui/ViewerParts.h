#pragma once

#include <QString>

class QLabel;
class QMenu;
class QWidget;

namespace platform {
class Window;
}

// What the list viewer and the records viewer share: their frame with its
// "File" menu, the path label, and the program's current list table.
namespace chat::classroom {

// Puts a "File" menu over a client area of the given size (twips) that
// fills the window; returns the client, the menu in `file`.
QWidget* viewerFrame(platform::Window* window, int widthTwips, int heightTwips, QMenu** file);
// Adds a menu item that closes the window.
void addCloseItem(platform::Window* window, QMenu* file, const QString& name, const QString& text);
// The dark red, bold, underlined path label (Label3).
QLabel* pathLabel(QWidget* parent);
QLabel* placedLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                    int height);
void centreOnScreen(QWidget* window);

// CurrentTestTable as the main window keeps it; "List1" without one.
QString currentListTable(const platform::Window* window);
void setCurrentListTable(const platform::Window* window, const QString& table);

} // namespace chat::classroom
