#pragma once

#include <QStringView>

namespace platform {

// The decimal number a text starts with, as the design's number reading
// takes it: blanks before it, an optional sign, digits and a fraction. A text
// that starts with no number gives 0.
double leadingNumber(QStringView text);

} // namespace platform
