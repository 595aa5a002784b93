#pragma once

#include <QWidget>

// The chart of the 214 radicals, drawn in code: each cell shows its radical
// (the Kangxi form, or on the simplified chart the simplified shape of the
// radicals that have one) with its number beneath. The cells are the hot
// spots of the chart, placed on the tab at the chart's area; the view tells
// which hot spot the mouse moves over, clicks or presses.
namespace dictionary {

class RadicalChartView : public QWidget {
    Q_OBJECT
public:
    explicit RadicalChartView(QWidget* parent = nullptr);

    void setSimplified(bool simplified);
    bool isSimplified() const { return m_simplified; }

    // The hot spot under a point of the view, if any.
    int hotSpotAt(QPoint pixel) const;
    // The centre of hot spot i on the view (what a test or the pointer aims at).
    QPoint centreOf(int index) const;

signals:
    void hovered(int index);
    // Any button pressed on a hot spot (before a click).
    void pressed(int index, Qt::MouseButton button);
    // A left-button click: pressed and released on the same hot spot.
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect pixelsOf(const QRect& twips) const;

    bool m_simplified = false;
    int m_pressed = -1;
};

} // namespace dictionary
