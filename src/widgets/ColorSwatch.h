#pragma once

#include "platform/OleColor.h"

#include <QFrame>

namespace widgets {

// A sample shape filled with one stored colour number (RGB or system colour).
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    platform::OleColor fillColor() const { return m_color; }
    void setFillColor(platform::OleColor color);

signals:
    // The fill colour was set (to any value, the same one included).
    void fillColorChanged(platform::OleColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::OleColor m_color;
};

} // namespace widgets
