#pragma once

#include "windows/StrokeOrderChartWindow.h"

#include <QStringList>

class QLabel;

namespace authoring {

// The stroke-order chart (Strokeorderchart): a borderless window with the
// general rules of stroke order in seven panels, dragged by its background
// and closed by the small image in its top right corner.
class Strokeorderchart : public windows::StrokeOrderChartWindow {
    Q_OBJECT
public:
    explicit Strokeorderchart(platform::AppContext& context);

    void onLoad() override;

    // The rules the chart's panels show, top to bottom.
    static const QStringList& panelTitles();

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* Image1;
    QLabel* imgClose;
    // NOLINTEND(readability-identifier-naming)

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace authoring
