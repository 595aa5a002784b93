#pragma once

#include <QString>

// Text that came from outside the program (an answer, a fault, a host name
// typed into a setting) is quoted in messages only up to a length a message
// box can show; the rest is cut and marked with "…".
namespace webservice {

inline constexpr qsizetype kShownOutsideChars = 300;

QString shownOutsideText(const QString& text);

} // namespace webservice
