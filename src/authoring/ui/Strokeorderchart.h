#pragma once

#include "windows/StrokeOrderChartWindow.h"

#include <QStringList>
#include <memory>

namespace authoring {

// The stroke-order chart (Strokeorderchart): a borderless window with the
// general rules of stroke order in seven panels, dragged by its background
// and closed by the small image in its top right corner.
class Strokeorderchart : public windows::StrokeOrderChartWindow {
    Q_OBJECT
public:
    explicit Strokeorderchart(platform::AppContext& context);
    ~Strokeorderchart() override;

    void onLoad() override;

    // The rules the chart's panels show, top to bottom.
    static const QStringList& panelTitles();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;
};

} // namespace authoring
