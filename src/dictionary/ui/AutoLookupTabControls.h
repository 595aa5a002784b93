#pragma once

// The controls of the "Auto Lookup" tab, for AutoLookupTab's own files only.
#include "dictionary/ui/AutoLookupTab.h"

class QTextEdit;

namespace dictionary {

struct AutoLookupTab::Controls {
    QTextEdit* TxtSoka;
};

} // namespace dictionary
