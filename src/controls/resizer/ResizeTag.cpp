#include "controls/resizer/ResizeTag.h"

namespace controls::resizer {

ResizeFlags ParseResizeTag(const QString& tag)
{
    ResizeFlags flags;
    if (tag.isEmpty() || tag.left(9).toUpper() != QStringLiteral("ZVBRESIZE"))
        return flags;
    // The flag letters count only as an upper-case Y.
    auto flag = [&](qsizetype at) { return tag.size() > at && tag[at] == u'Y'; };
    flags.left = flag(9);
    flags.top = flag(10);
    flags.width = flag(11);
    flags.height = flag(12);
    return flags;
}

} // namespace controls::resizer
