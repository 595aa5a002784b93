#pragma once

#include <QtGlobal>

namespace widgets {

// The speak flags with one bit set when `checked` is not 0 (a greyed box, 2,
// counts as checked), else with it cleared. Every window with a voice
// switches its speak flags with it.
qint32 SetFlagBit(qint32 checked, qint32 flags, qint32 bit);

} // namespace widgets
