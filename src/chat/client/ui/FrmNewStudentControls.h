#pragma once

#include "chat/client/ui/FrmNewStudent.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace chat::client {

// The registration window's controls, named as its design names them.
struct FrmNewStudent::Controls {
    QLineEdit* Text5 = nullptr; // "Your ID:"
    QLineEdit* Text1 = nullptr; // name
    QLineEdit* Text2 = nullptr; // nickname
    QLineEdit* Text3 = nullptr; // country
    QLineEdit* Text4 = nullptr; // class
    QPushButton* Command1 = nullptr;
    QLabel* Image15 = nullptr;
};

} // namespace chat::client
