#pragma once

#include "chat/classroom/ui/FrmStudents.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace chat::classroom {

// The records viewer's own controls, named as its design names them; the
// frame and the table browser are the viewers' shared ones.
struct FrmStudents::Controls {
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QComboBox* Combo4 = nullptr;
    QLineEdit* TxtName = nullptr;
    QLineEdit* TxtNick = nullptr;
    QLineEdit* TxtId = nullptr;
    QLineEdit* TxtTestName = nullptr;
    QPushButton* Command6 = nullptr;
};

} // namespace chat::classroom
