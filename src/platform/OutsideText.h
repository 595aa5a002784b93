#pragma once

#include <QString>

// Text that came from outside the program (an answer, a fault, a host name
// typed into a setting, a copied text) is quoted in messages and titles only
// up to a length a message box can show; the rest is cut and marked with "…".
namespace platform {

inline constexpr qsizetype kShownOutsideChars = 300;

QString shownOutsideText(const QString& text);

} // namespace platform
