#include "widgets/TileBackground.h"

#include "widgets/TileGrid.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace widgets {

namespace {

// Keeps the painted tiles of one window and draws them under its contents,
// as a window that keeps its drawing would.
class TiledBackdrop : public QObject {
public:
    explicit TiledBackdrop(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    void setPicture(const QPixmap& picture) { m_picture = picture; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_picture.isNull()) {
            auto* window = static_cast<QWidget*>(watched);
            QPainter painter(window);
            painter.drawPixmap(0, 0, m_picture);
        }
        return false;
    }

private:
    QPixmap m_picture;
};

TiledBackdrop* backdropOf(QWidget* window)
{
    // The backdrop has no meta-object of its own, so it is told apart from
    // the window's other children by its C++ type.
    for (QObject* child : window->children())
        if (auto* backdrop = dynamic_cast<TiledBackdrop*>(child))
            return backdrop;
    return new TiledBackdrop(window);
}

} // namespace

void TileFormBackground(QWidget* window, QLabel* image15, const QString& programFolder)
{
    if (!window)
        return;
    const QPixmap tile(QDir(programFolder).filePath(QStringLiteral("2.gif")));
    if (tile.isNull() || tile.width() == 0 || tile.height() == 0)
        return;
    if (image15) {
        image15->setPixmap(tile);
        image15->resize(tile.size());
    }
    const QSize area = window->size();
    const TileGrid grid = TileGrid::cover(area.width(), area.height(), tile.width(), tile.height());
    QPixmap painted(area);
    painted.fill(window->palette().color(QPalette::Window));
    {
        QPainter painter(&painted);
        for (int column = 0; column < grid.columns; ++column)
            for (int row = 0; row < grid.rows; ++row)
                painter.drawPixmap(column * tile.width(), row * tile.height(), tile);
    }
    backdropOf(window)->setPicture(painted);
    window->update();
}

} // namespace widgets
