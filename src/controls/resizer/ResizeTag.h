#pragma once

#include <QString>

// A control takes itself out of the scaling, dimension by dimension, with a
// tag that starts "ZVBRESIZE" (any case) followed by Y or N for Left, Top,
// Width and Height. Any other tag, and an empty one, scales everything.
namespace controls::resizer {

struct ResizeFlags {
    bool top = true;
    bool left = true;
    bool width = true;
    bool height = true;
    friend bool operator==(const ResizeFlags&, const ResizeFlags&) = default;
};

ResizeFlags ParseResizeTag(const QString& tag);

} // namespace controls::resizer
