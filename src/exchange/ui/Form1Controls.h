#pragma once

#include "exchange/ui/Form1.h"

class QLineEdit;
class QPushButton;

namespace strokes {
class StrokePlayer;
}

namespace exchange {

// The controls of Form1, by the names the design gives them; only its own
// source files see them.
struct Form1::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QPushButton* Command1;
    QPushButton* Command2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* TextBox1;
    QLineEdit* Text3;
    QPushButton* Command3;
    QLineEdit* Text4;
    QPushButton* Command5;
    QPushButton* Command6;
    QLineEdit* Text5;
    QPushButton* Command7;
    QLineEdit* Text6;
    QPushButton* Command9;
    QPushButton* Command8;
    QPushButton* Command4;
    strokes::StrokePlayer* Browser; // the preview, in place of the page browser
    // NOLINTEND(readability-identifier-naming)
};

} // namespace exchange
