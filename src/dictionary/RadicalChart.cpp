/*
 * Places 214 hot spots from per-column left edges and per-row tops, all at one size except the
 * taller index 189. hotSpotAt searches from the highest index down, so the spot on top wins where
 * spots overlap. cellBox trims each spot by the higher-indexed spots it meets, so drawn cells
 * never overlap. Cell shapes come from the Kangxi block by offset, with a 21-entry table of
 * simplified shapes.
 */
#include "dictionary/RadicalChart.h"

#include <algorithm>

namespace dictionary {

namespace {

constexpr std::array<int, RadicalChart::kColumns> kColumnLefts = {
    120, 525, 915, 1275, 1680, 2040, 2475, 2850, 3240, 3600, 4020, 4425, 4800, 5175, 5565, 6000, 6360, 6735, 7125, 7515,
};
constexpr std::array<int, RadicalChart::kRows> kRowTops = {
    600, 1125, 1680, 2205, 2760, 3285, 3840, 4365, 4920, 5475, 6000,
};
constexpr int kWidth = 405;
constexpr int kHeight = 555;
// Radical 190's hot spot reaches further down.
constexpr int kTallIndex = 189;
constexpr int kTallHeight = 660;

constexpr std::array<std::pair<int, char16_t>, 21> kSimplified = {{
    {120, 0x7E9F}, {147, 0x89C1}, {149, 0x8BA0}, {154, 0x8D1D}, {159, 0x8F66}, {167, 0x9485}, {168, 0x957F},
    {169, 0x95E8}, {178, 0x97E6}, {181, 0x9875}, {182, 0x98CE}, {183, 0x98DE}, {184, 0x9963}, {187, 0x9A6C},
    {195, 0x9C7C}, {196, 0x9E1F}, {199, 0x9EA6}, {210, 0x9F50}, {211, 0x9F7F}, {212, 0x9F99}, {213, 0x9F9F},
}};

// U+2F00 is radical 1 of the Kangxi radicals block.
constexpr char16_t kKangxiFirst = 0x2F00;

bool isRadical(int radical)
{
    return radical >= 1 && radical <= RadicalChart::kCellCount;
}

} // namespace

QRect RadicalChart::chartArea()
{
    return {120, 600, 7815, 5955};
}

QRect RadicalChart::hotSpot(int index)
{
    if (index < 0 || index >= kCellCount)
        return {};
    // For example, index 45 takes column 5 (left 2040) and row 2 (top 1680), while index 189 takes
    // left 3600, top 5475 and height 660.
    return {kColumnLefts[index % kColumns], kRowTops[index / kColumns], kWidth,
            index == kTallIndex ? kTallHeight : kHeight};
}

std::optional<int> RadicalChart::hotSpotAt(QPoint point)
{
    // Counting down makes the higher index win where two hot spots overlap.
    for (int index = kCellCount - 1; index >= 0; --index) {
        if (hotSpot(index).contains(point))
            return index;
    }
    return std::nullopt;
}

QRect RadicalChart::cellBox(int index)
{
    QRect box = hotSpot(index);
    // Hot spots of higher index lie on top: the next one in the row takes the
    // overlap on the right, those of the next row the overlap below.
    for (int above = index + 1; above < kCellCount && !box.isEmpty(); ++above) {
        const QRect other = hotSpot(above);
        if (!box.intersects(other))
            continue;
        // For example, spot 1 spans 525 to 929 and spot 2 starts at 915, so cell 1 ends at 914;
        // spot 0 reaches down to 1154 and row 1 starts at 1125, so cell 0 ends at 1124.
        if (other.top() == box.top())
            box.setRight(other.left() - 1);
        else
            box.setBottom(other.top() - 1);
    }
    return box;
}

QChar RadicalChart::traditionalForm(int radical)
{
    // Radical 1 maps to U+2F00 and radical 214 to U+2FD5; anything out of range gives a null
    // QChar.
    return isRadical(radical) ? QChar(char16_t(kKangxiFirst + radical - 1)) : QChar();
}

QChar RadicalChart::simplifiedForm(int radical)
{
    // Radicals missing from the table fall back to the Kangxi form, and an out-of-range number to
    // a null QChar.
    const auto it = std::find_if(kSimplified.begin(), kSimplified.end(),
                                 [radical](const auto& shape) { return shape.first == radical; });
    return it != kSimplified.end() ? QChar(it->second) : traditionalForm(radical);
}

const std::array<std::pair<int, char16_t>, 21>& RadicalChart::simplifiedShapes()
{
    return kSimplified;
}

} // namespace dictionary
