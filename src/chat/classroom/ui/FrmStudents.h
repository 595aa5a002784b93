#pragma once

#include "chat/classroom/ReportChoice.h"
#include "chat/classroom/ui/ViewerParts.h"
#include "windows/StudentRecordsWindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace chat::classroom {

class StudentStore;
class TableBrowser;
class rptTest;

// The student records viewer (FrmStudents): every table of "students.mdb"
// with its rows, and the results report by test, id, nickname or name. It
// only reads the file, and never makes it.
class FrmStudents : public windows::StudentRecordsWindow {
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

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Image15;
    QComboBox* Combo1;
    QComboBox* Combo2;
    QComboBox* Combo3;
    QComboBox* Combo4;
    QLineEdit* TxtName;
    QLineEdit* TxtNick;
    QLineEdit* TxtId;
    QLineEdit* TxtTestName;
    QPushButton* Command6;
    QTreeWidget* tvwTables;
    QTreeWidget* lvwFields;
    // NOLINTEND(readability-identifier-naming)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void fillLists();
    QString databasePath() const;

    std::unique_ptr<StudentStore> m_store;
    ViewerControls m_controls;
    TableBrowser* m_browser = nullptr;
    rptTest* m_report = nullptr;
};

} // namespace chat::classroom
