#pragma once

#include "platform/ui/PlainLabel.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace widgets {

// A colour picture to pick from: a press with any button picks the colour
// of the pixel under the pointer. The colour sweep treats it as a picture
// box; it keeps its picture.
class ColorPalette : public platform::PlainLabel {
    Q_OBJECT
public:
    explicit ColorPalette(const QImage& picture, QWidget* parent = nullptr);

    // The colour at a point of the picture; nothing outside it.
    std::optional<QColor> colorAt(const QPoint& pixel) const;

signals:
    void picked(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};

} // namespace widgets
