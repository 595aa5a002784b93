#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QWidget>

namespace widgets {

// A drawing pad whose coordinates are twips (origin top left) and which
// keeps what was drawn on it. With strokes enabled the mouse draws on it in
// its pen colour and width and every piece of a stroke is reported first,
// so the window can send it before the pad shows it. The colour sweep
// reaches it as a picture box: a new background wipes it, a new text colour
// becomes its pen colour.
class DrawingPad : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 3510;
    static constexpr int kHeightTwips = 3035;

    explicit DrawingPad(QWidget* parent = nullptr);

    void setStrokesEnabled(bool enabled) { m_strokes = enabled; }

    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor& color) { m_pen = color; }
    int penWidth() const { return m_width; }
    void setPenWidth(int pixels);

    // One line in twips, width in pixels.
    void drawLine(const QLineF& twips, int widthPixels, const QColor& color);
    // Erases to the background colour.
    void clear();

    // What is drawn, in pixels.
    const QImage& image() const { return m_image; }
    QPointF toPixels(const QPointF& twips) const;

    QSize sizeHint() const override;

signals:
    // One piece of a stroke, in twips; a press reports its point twice.
    void strokePiece(int x1, int y1, int x2, int y2);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF toTwips(const QPointF& pixels) const;
    QColor background() const;
    void piece(const QPointF& to);

    QImage m_image;
    QColor m_pen = Qt::black;
    QColor m_lastBack;
    QColor m_lastText;
    int m_width = 10;
    bool m_strokes = false;
    bool m_down = false;
    QPoint m_old; // the pen point of the last piece, whole twips
};

} // namespace widgets
