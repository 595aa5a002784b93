#pragma once

#include "chat/classroom/TestReport.h"

#include <QWidget>

#include <memory>

namespace platform {
class Dialogs;
}

namespace chat::classroom {

// The results report window: the report's pages one under the other, and
// "Print" and "Save as PDF", both through the program's dialogs.
class rptTest : public QWidget {
    Q_OBJECT
public:
    rptTest(platform::Dialogs* dialogs, QWidget* parent = nullptr);
    ~rptTest() override;

    void showReport(TestReport report);
    const TestReport* report() const { return m_report.get(); }

    void Print_Click();
    void SavePdf_Click();

private:
    struct Controls;

    void tell(const QString& text);

    std::unique_ptr<Controls> m_ui;
    platform::Dialogs* m_dialogs;
    std::unique_ptr<TestReport> m_report;
};

} // namespace chat::classroom
