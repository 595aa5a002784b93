#pragma once

#include "chat/classroom/ReportChoice.h"
#include "chat/classroom/ui/TableViewer.h"
#include "windows/StudentRecordsWindow.h"

#include <memory>

namespace chat::classroom {

class StudentStore;
class rptTest;

// The student records viewer (FrmStudents): every table of "students.mdb"
// with its rows, and the results report by test, id, nickname or name. It
// only reads the file, and never makes it.
class FrmStudents : public TableViewer<windows::StudentRecordsWindow> {
    Q_OBJECT
public:
    explicit FrmStudents(platform::AppContext& context);
    ~FrmStudents() override;

    void onLoad() override;
    void ReadTables();
    // Shows the report; a search the store refuses (an id that is no whole
    // number) is told in a message box and shows none.
    void showReport(const ReportChoice& choice);
    void Command6_Click(); // "Report"

    rptTest* report() const { return m_report; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;

    void build();
    void fillLists();
    QString databasePath() const;

    std::unique_ptr<Controls> m_ui;
    std::unique_ptr<StudentStore> m_store;
    rptTest* m_report = nullptr;
};

} // namespace chat::classroom
