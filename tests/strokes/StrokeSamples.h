#pragma once

#include <QString>

namespace strokestest {

// Two strokes: a radical stroke with a pause after it, then one without.
inline const QString kTwoStrokes = QStringLiteral("#1PR:19,40;170,38;#3PO:95,12;96,230;");

} // namespace strokestest
