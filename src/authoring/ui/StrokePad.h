#pragma once

#include "authoring/PadRecorder.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <QListWidget>

// The stroke editor's pad (PicMe): a square of 7000 by 7000 twips over the
// captured picture of a character. Every press adds one point to the point
// list; a drag leaves red ink that records nothing; a cross-hair and the
// read-out follow the mouse. Any mouse button acts alike. Disabled when made.
namespace authoring {

class StrokePad : public QWidget {
    Q_OBJECT
public:
    explicit StrokePad(QWidget* parent = nullptr);

    // The editor's point list (ListBox1), which presses append to.
    void setPointList(QListWidget* list) { m_list = list; }

    // The background picture, drawn from the pad's top left corner; the ink stays.
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }
    // Removes all ink and keeps the picture.
    void clearInk();
    // The ink alone, at the pad's pixel size.
    const QImage& ink() const { return m_ink; }

    const PadRecorder& recorder() const { return m_recorder; }
    // Where the cross-hair crosses, in widget pixels.
    QPointF hair() const { return m_hair; }

    static constexpr int kInkWidth = 5;
    static QColor inkColour() { return QColor(255, 0, 0); }

signals:
    // A press added this point text ("x,y") to the list.
    void pointRecorded(const QString& point);
    // The read-out (Label6): the raw pad position, "x,y".
    void readoutChanged(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Pad pixels are the pixels platform::Twips counts when no screen is
    // named, so that points keep their units on any screen.
    QPointF toPad(QPointF widgetPosition) const;
    double padScale() const;

private:
    void drawInk(const QLineF& padSegment);

    PadRecorder m_recorder;
    QPointer<QListWidget> m_list;
    QPixmap m_picture;
    QImage m_ink;
    QPointF m_hair;
};

} // namespace authoring
