#pragma once

#include "chat/classroom/ui/rptTest.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace chat::classroom {

// The report window's controls.
struct rptTest::Controls {
    QScrollArea* Pages = nullptr;
    QLabel* PageImages = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace chat::classroom
