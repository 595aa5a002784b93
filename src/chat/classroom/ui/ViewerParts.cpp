#include "chat/classroom/ui/ViewerParts.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowRegistry.h"
#include "windows/MainWindowServices.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace chat::classroom {

namespace {

windows::MainWindowServices* mainWindowOf(const platform::Window* window)
{
    if (const platform::WindowRegistry* registry = window->context().windows)
        for (platform::Window* loaded : registry->loaded())
            if (auto* main = dynamic_cast<windows::MainWindowServices*>(loaded))
                return main;
    return nullptr;
}

} // namespace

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return client;
}

void addCloseItem(platform::Window* window, QMenu* file, const QString& name, const QString& text)
{
    QAction* item = file->addAction(text);
    item->setObjectName(name);
    QObject::connect(item, &QAction::triggered, window, [window] {
        if (platform::WindowRegistry* registry = window->context().windows)
            registry->unload(window);
        else
            window->close();
    });
}

QLabel* placedLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    platform::place(label, left, top, width, height);
    return label;
}

QLabel* pathLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QString currentListTable(const platform::Window* window)
{
    const windows::MainWindowServices* main = mainWindowOf(window);
    return main ? main->currentListTable() : QStringLiteral("List1");
}

void setCurrentListTable(const platform::Window* window, const QString& table)
{
    if (windows::MainWindowServices* main = mainWindowOf(window))
        main->setCurrentListTable(table);
}

} // namespace chat::classroom
