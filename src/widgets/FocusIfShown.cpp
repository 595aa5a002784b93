#include "widgets/FocusIfShown.h"

#include <QWidget>

namespace widgets {

bool focusIfShown(QWidget* box)
{
    // isVisible() holds only when the box, every parent (so its tab page)
    // and its window are shown.
    if (!box || !box->isVisible() || !box->isEnabled() || box->window()->isMinimized())
        return false;
    box->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace widgets
