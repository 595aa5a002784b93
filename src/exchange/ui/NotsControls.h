#pragma once

#include "exchange/ui/Nots.h"

class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;

namespace exchange {

// The controls of Nots, by the names the design gives them; only its own
// source files see them.
struct Nots::Controls {
    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QGroupBox* Frame1;
    QListWidget* List1;
    QLabel* Label1;
    QPushButton* Command3;
    QLabel* Label2;
    QPushButton* Command1;
    QGroupBox* Frame4;
    QListView* list2; // over the window's WordListModel
    QLabel* Label4;
    QPushButton* Command2;
    QLabel* Label3;
    QPushButton* Command4;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace exchange
