#pragma once

#include <QChar>
#include <QPoint>
#include <QRect>
#include <array>
#include <optional>
#include <utility>

// The radical chart of the "Radicals" tab: 214 cells in radical-number order,
// 20 to a row in 11 rows, and over them a grid of invisible hot spots, hot
// spot i over the cell of radical i + 1. Positions are twips on the tab.
namespace dictionary {

class RadicalChart {
public:
    static constexpr int kCellCount = 214;
    static constexpr int kColumns = 20;
    static constexpr int kRows = 11;

    // Where the chart lies on the tab.
    static QRect chartArea();

    // Hot spot i (0 to 213): 405 x 555 twips at its column's left and its
    // row's top (660 high for radical 190).
    static QRect hotSpot(int index);

    // The hot spot under a point. Neighbouring hot spots overlap a little;
    // the one with the higher index lies on top.
    static std::optional<int> hotSpotAt(QPoint point);

    // The cell the chart draws for hot spot i: its hot spot less what the
    // hot spots on top of it cover, so the drawing and the hot spots agree.
    static QRect cellBox(int index);

    // The shape a cell shows for radical n (1 to 214): the Kangxi radical
    // form, or on the simplified chart the simplified shape of the 21
    // radicals that have one.
    static QChar traditionalForm(int radical);
    static QChar simplifiedForm(int radical);

    // The radicals the simplified chart shows differently, with their shapes.
    static const std::array<std::pair<int, char16_t>, 21>& simplifiedShapes();
};

} // namespace dictionary
