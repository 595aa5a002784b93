/*
 * Builds the parts that the list viewer and the records viewer share. These are a fixed-size
 * window whose layout carries a "File" menu bar over a client area of a given size in twips, the
 * labels placed on it, and a table browser made of two tree widgets. buildViewer calls viewerFrame
 * first, so each later control is a child of the returned client area and is placed in twips by
 * platform::place. The other helpers close the window through the window registry, centre it on
 * the screen, and read or write the current list table kept in the program state.
 */
#include "chat/classroom/ui/ViewerParts.h"

#include "chat/classroom/ui/TableBrowser.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/TileBackground.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace chat::classroom {

ViewerControls buildViewer(platform::Window* window, const QString& name, int heightTwips, int browserTop)
{
    window->setObjectName(name);
    window->setWindowTitle(QStringLiteral("List Viewer"));
    // The flags ask for a fixed-size frame with a title and a close button only.
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    ViewerControls c;
    c.client = viewerFrame(window, 10605, heightTwips, &c.file);
    // Image15 stays hidden; it exists only to be handed to TileFormBackground in tileViewer.
    c.Image15 = new platform::PlainLabel(c.client);
    c.Image15->setObjectName(QStringLiteral("Image15"));
    c.Image15->hide();
    c.Label3 = pathLabel(c.client);
    platform::place(c.Label3, 120, 120, 10365, 285);
    c.Label4 = placedLabel(c.client, QStringLiteral("Label4"),
                           QStringLiteral("Select a table from the left hand side to view the corresponding fields "
                                          "and records."),
                           120, 420, 10365, 285);
    placedLabel(c.client, QStringLiteral("Label5"), QStringLiteral("Tables"), 120, browserTop, 1200, 255);
    placedLabel(c.client, QStringLiteral("Label6"), QStringLiteral("Table Contents"), 1440, browserTop, 3000, 255);
    c.tvwTables = new QTreeWidget(c.client);
    c.tvwTables->setObjectName(QStringLiteral("tvwTables"));
    // Both trees sit 270 twips below browserTop, under the 255-twip headings, and each is 5295
    // twips tall. The tables tree takes the left 1335 twips and the fields list takes the rest.
    platform::place(c.tvwTables, 0, browserTop + 270, 1335, 5295);
    c.lvwFields = new QTreeWidget(c.client);
    c.lvwFields->setObjectName(QStringLiteral("lvwFields"));
    platform::place(c.lvwFields, 1320, browserTop + 270, 9255, 5295);
    // The browser works on the two trees just built and takes the window, not the client, as its
    // last argument.
    c.browser = new TableBrowser(c.tvwTables, c.lvwFields, window);
    return c;
}

void tileViewer(platform::Window* window, const ViewerControls& controls)
{
    widgets::TileFormBackground(controls.client, controls.Image15, window->context().folder.path());
}

QWidget* viewerFrame(platform::Window* window, int widthTwips, int heightTwips, QMenu** file)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menu = new QMenuBar(window);
    *file = menu->addMenu(QStringLiteral("File"));
    (*file)->setObjectName(QStringLiteral("fi"));
    layout->setMenuBar(menu);
    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(platform::twipsToPixels(client, widthTwips), platform::twipsToPixels(client, heightTwips));
    layout->addWidget(client);
    // SetFixedSize makes the window take exactly the client's fixed size plus the menu bar, so it
    // cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return client;
}

void addCloseItem(platform::Window* window, QMenu* file, const QString& name, const QString& text)
{
    QAction* item = file->addAction(text);
    item->setObjectName(name);
    // When the context has a window registry, the registry does the unloading; without one the
    // window is simply closed.
    QObject::connect(item, &QAction::triggered, window, [window] {
        if (platform::WindowRegistry* registry = window->context().windows)
            registry->unload(window);
        else
            window->close();
    });
}

QLabel* placedLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new platform::PlainLabel(text, parent);
    label->setObjectName(name);
    platform::place(label, left, top, width, height);
    return label;
}

QLabel* pathLabel(QWidget* parent)
{
    auto* label = new platform::PlainLabel(parent);
    label->setObjectName(QStringLiteral("Label3"));
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #800000;"));
    return label;
}

void centreOnScreen(QWidget* window)
{
    // With no primary screen the window stays where it is. Subtracting the window's own centre
    // puts its middle on the middle of the available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QString currentListTable(const platform::Window* window)
{
    return window->context().state.currentListTable();
}

void setCurrentListTable(const platform::Window* window, const QString& table)
{
    window->context().state.setCurrentListTable(table);
}

} // namespace chat::classroom
