#pragma once

#include <QString>

class QLabel;
class QMenu;
class QTreeWidget;
class QWidget;

namespace platform {
class Window;
}

// What the list viewer and the records viewer share: their frame with its
// "File" menu, the path label, and the program's current list table.
namespace chat::classroom {

class TableBrowser;

// The controls both viewers have, named as the design names them: the
// client area under the "File" menu, the tile picture, the path and
// instruction labels, and the table browser with its two headings.
struct ViewerControls {
    QWidget* client = nullptr;
    QMenu* file = nullptr;
    QLabel* Image15 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QTreeWidget* tvwTables = nullptr;
    QTreeWidget* lvwFields = nullptr;
    TableBrowser* browser = nullptr;
};
// Builds them on a fixed window "List Viewer" of 10605 twips' width; the
// browser's headings stand at `browserTop` twips, the browser under them.
ViewerControls buildViewer(platform::Window* window, const QString& name, int heightTwips, int browserTop);
// Paints the tiles over the client area (on resize).
void tileViewer(platform::Window* window, const ViewerControls& controls);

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

// CurrentTestTable as the program keeps it.
QString currentListTable(const platform::Window* window);
void setCurrentListTable(const platform::Window* window, const QString& table);

} // namespace chat::classroom
