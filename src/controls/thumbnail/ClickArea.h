#pragma once

#include <QWidget>

// A plain surface that reports a left click (press and release on it).
namespace controls::thumbnail {

class ClickArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace controls::thumbnail
