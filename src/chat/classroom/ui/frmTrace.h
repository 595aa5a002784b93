#pragma once

#include "chat/classroom/ui/TableViewer.h"
#include "windows/ListViewerWindow.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace chat::classroom {

class ListStore;

// The list viewer (frmTrace): the study and test lists of
// "vivovarivedovi.mdb", where lists are made, removed, trimmed row by row
// and chosen for the tests.
class frmTrace : public TableViewer<windows::ListViewerWindow> {
    Q_OBJECT
public:
    explicit frmTrace(platform::AppContext& context);
    ~frmTrace() override;

    void onLoad() override;
    // Re-reads the lists into the tree and shows the first one.
    void ReadTables();
    QString currentList() const { return m_current; }

    void Command1_Click(); // "Create new List"
    void Command2_Click(); // "Remove selected List"
    void Command3_Click(); // "Use selected List"
    void Command4_Click(); // "Remove selected line"
    void Timer1_Timer();

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLineEdit* Text1;
    QLabel* Label1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QTimer* Timer1;
    // NOLINTEND(readability-identifier-naming)

private:
    void build();
    QString databasePath() const;
    void tell(const QString& text);

    std::unique_ptr<ListStore> m_store;
    QString m_current;
    int m_rereads = 0;
};

} // namespace chat::classroom
