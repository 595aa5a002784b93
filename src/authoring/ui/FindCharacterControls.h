#pragma once

#include "authoring/ui/FindCharacter.h"

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace authoring {

// The controls of FindCharacter, by the names the design gives them; only its own
// source files see them.
struct FindCharacter::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* Label2;
    QPlainTextEdit* TextBox3;
    QLineEdit* TextBox2;
    std::array<QRadioButton*, 2> Option2{};
    QLabel* Image15;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace authoring
