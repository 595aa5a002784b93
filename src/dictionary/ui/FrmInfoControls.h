#pragma once

// The controls of the character card, for FrmInfo's own files only. Its
// caption (lblCaption) and close image (imgClose) are the borderless skin's.
#include "dictionary/ui/FrmInfo.h"

#include <array>
#include <vector>

class QLabel;

namespace dictionary {

struct FrmInfo::Controls {
    QLabel* Label2;
    std::vector<QLabel*> Label1;                              // one per shown character
    std::array<QLabel*, CharacterCard::kLineCount> Label10{}; // captions
    std::array<QLabel*, CharacterCard::kLineCount> LblTxt{};  // values
};

} // namespace dictionary
