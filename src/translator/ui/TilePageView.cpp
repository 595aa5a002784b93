/*
 * Paints a page's tiles as a grid of equal squares with one character centred in each, and maps a
 * press back to a tile index. The tile size is the layout's twips turned into pixels, the column
 * count comes from the widget's width, and the height comes from the resulting row count. setPage,
 * pageChanged and setPageWidth keep that height in step with the page and the width. paintEvent
 * draws only the tiles whose rows meet the exposed rectangle, with a pen colour chosen by each
 * tile's mark.
 */
#include "translator/ui/TilePageView.h"

#include "platform/ui/TwipsLayout.h"
#include "translator/TileLayout.h"
#include "translator/TilePage.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace translator {

namespace {

// 435 twips: the tiles' type size.
constexpr double kTilePointSize = 21.75;

} // namespace

TilePageView::TilePageView(QWidget* parent) : QWidget(parent)
{
    QFont f = font();
    f.setPointSizeF(kTilePointSize);
    setFont(f);
    setAutoFillBackground(false);
}

void TilePageView::setPage(const TilePage* page)
{
    m_page = page;
    // pageChanged recomputes the rows and the height even for a null page, so the view shrinks to
    // one row.
    pageChanged();
}

void TilePageView::pageChanged()
{
    // m_rows caches the count so that setPageWidth can tell whether a new width changes the number
    // of rows.
    m_rows = rowCount(tilesPerRow());
    resize(width(), pageHeight());
    update();
}

void TilePageView::setPageWidth(int width)
{
    if (width == this->width())
        return;
    // The width is applied before counting so that tilesPerRow reads it. With 10 tiles, going from
    // 4 to 5 per row drops the rows from 3 to 2, so the height shrinks; a width that keeps 3 rows
    // leaves the height alone.
    resize(width, height());
    const int rows = rowCount(tilesPerRow());
    if (rows != m_rows) {
        m_rows = rows;
        resize(width, pageHeight());
    }
}

int TilePageView::rowCount(int perRow) const
{
    const int tiles = m_page ? m_page->size() : 0;
    // An empty or missing page still counts one row, so the view is never zero high. Otherwise the
    // division rounds up: 10 tiles at 4 per row give (10 + 3) / 4 = 3 rows.
    return tiles <= 0 ? 1 : (tiles + perRow - 1) / perRow;
}

void TilePageView::setColors(const QColor& back, const QColor& fore)
{
    m_back = back;
    m_fore = fore;
    update();
}

void TilePageView::setChineseFamily(const QString& family)
{
    if (family.isEmpty())
        return;
    QFont f = font();
    f.setFamily(family);
    setFont(f);
    update();
}

int TilePageView::tilePixels() const
{
    // Clamped to 1 so that the later divisions by the tile size never divide by zero.
    return std::max(1, platform::twipsToPixels(this, TileLayout::kTileTwips));
}

int TilePageView::tilesPerRow() const
{
    // At least one column, so a view narrower than a tile still lays its tiles out one per row.
    return std::max(1, width() / tilePixels());
}

int TilePageView::pageHeight() const
{
    return rowCount(tilesPerRow()) * tilePixels();
}

QRect TilePageView::tileRect(int index) const
{
    const int size = tilePixels();
    const int perRow = tilesPerRow();
    // Row-major placement: with 4 per row, tile 9 sits in column 1 of row 2.
    return {(index % perRow) * size, (index / perRow) * size, size, size};
}

int TilePageView::tileAt(const QPoint& point) const
{
    if (!m_page || point.x() < 0 || point.y() < 0)
        return -1;
    const int size = tilePixels();
    const int column = point.x() / size;
    // A point right of the last full column hits no tile, even when its row exists.
    if (column >= tilesPerRow())
        return -1;
    // The 64-bit product keeps a point far down from overflowing before it is compared with the
    // page size.
    const qint64 index = qint64(point.y() / size) * tilesPerRow() + column;
    return index < m_page->size() ? int(index) : -1;
}

void TilePageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_back);
    if (!m_page || m_page->isEmpty())
        return;
    const int size = tilePixels();
    const int perRow = tilesPerRow();
    // Only rows meeting the exposed rectangle are drawn: a rectangle from y 100 to 259 with
    // 50-pixel tiles covers rows 2 to 5.
    const int firstRow = std::max(0, event->rect().top() / size);
    const int lastRow = event->rect().bottom() / size;
    const int first = firstRow * perRow;
    // Capped at the page's final tile, so a partly filled last row draws only the tiles it has.
    const int last = std::min(m_page->size() - 1, (lastRow + 1) * perRow - 1);
    painter.setFont(font());
    for (int i = first; i <= last; ++i) {
        const CharacterTile* tile = m_page->tile(i);
        if (!tile)
            break;
        switch (tile->mark) {
        case TileMark::Fresh: painter.setPen(m_fore); break;
        case TileMark::Idle: painter.setPen(Qt::white); break;
        case TileMark::Marked: painter.setPen(Qt::red); break;
        }
        painter.drawText(tileRect(i), Qt::AlignCenter, QString(tile->caption));
    }
}

void TilePageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press on empty space or past the last tile gives -1 and emits nothing.
    const int index = tileAt(event->position().toPoint());
    if (index >= 0)
        emit tileClicked(index);
}

} // namespace translator
