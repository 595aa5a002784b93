#pragma once

#include <QColor>
#include <QWidget>

// The picture that carries the tiles of a page: it paints only the rows in
// view, so a full page of tiles costs no more to show than a short one. It is
// as wide as its frame and as tall as the page's rows; its top is the scroll
// offset. A press on a tile reports that tile.
namespace translator {

class TilePage;

class TilePageView : public QWidget {
    Q_OBJECT
public:
    explicit TilePageView(QWidget* parent = nullptr);

    // The page to show; it must outlive the view (or be replaced first).
    void setPage(const TilePage* page);
    // The page's tiles changed: height and paint follow.
    void pageChanged();
    // The frame's width changed: the rows regroup, and the height follows
    // when their number changes.
    void setPageWidth(int width);
    void marksChanged() { update(); }

    // The page colour and the colour of tiles no reader has touched yet.
    void setColors(const QColor& back, const QColor& fore);
    QColor backColor() const { return m_back; }
    QColor foreColor() const { return m_fore; }
    void setChineseFamily(const QString& family);

    int tilePixels() const;
    int tilesPerRow() const;
    // The tile under a point of the view; -1 where there is none.
    int tileAt(const QPoint& point) const;
    QRect tileRect(int index) const;
    // The page's height in pixels: its rows, never less than one.
    int pageHeight() const;

signals:
    void tileClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rowCount(int perRow) const;

    const TilePage* m_page = nullptr;
    int m_rows = 1;
    QColor m_back{Qt::black};
    QColor m_fore{Qt::white};
};

} // namespace translator
