#include "platform/OutsideText.h"

namespace platform {

QString shownOutsideText(const QString& text)
{
    if (text.size() <= kShownOutsideChars)
        return text;
    qsizetype cut = kShownOutsideChars;
    // Never split a surrogate pair: half a character shows as a box.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace platform
