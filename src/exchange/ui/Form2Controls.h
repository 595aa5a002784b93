#pragma once

#include "exchange/ui/Form2.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace exchange {

// The controls of Form2, by the names the design gives them; only its own
// source files see them.
struct Form2::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* KinaLabel;
    QLineEdit* TextBox3; // hidden: one "&H" code group per character of TextBox1
    QLineEdit* TextBox1;
    QLabel* Label3;
    QLineEdit* Txtenter;
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command2;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace exchange
