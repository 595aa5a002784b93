/*
 * The report window's controls, declared apart so only pointers to these widget types are needed.
 */
#pragma once

#include "chat/classroom/ui/rptTest.h"

class QPushButton;
class QScrollArea;

namespace chat::classroom {

class ReportPages;

// The report window's controls.
struct rptTest::Controls {
    QScrollArea* Pages = nullptr;
    ReportPages* PageImages = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPdf = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace chat::classroom
