#pragma once

#include "input/SyllableRange.h"

#include <QtGlobal>

namespace input {

// The state of one pinyin box: the range of its last look-up and the page of
// candidates shown. Busy is -1 only while the box rewrites itself to page.
struct CandidatePage {
    SyllableRange range;
    qint16 PageFirst = 0;
    qint16 PageLast = 0;
    qint16 Busy = 0;
};

} // namespace input
