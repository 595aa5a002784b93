#pragma once

#include "chat/classroom/ui/frmTrace.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace chat::classroom {

// The list viewer's own controls, named as its design names them; the
// frame and the table browser are the viewers' shared ones.
struct frmTrace::Controls {
    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QTimer* Timer1 = nullptr;
};

} // namespace chat::classroom
