#pragma once

#include "chat/classroom/ui/TableViewer.h"
#include "windows/ListViewerWindow.h"

#include <memory>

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

private:
    struct Controls;

    void build();
    QString databasePath() const;
    void tell(const QString& text);

    std::unique_ptr<Controls> m_ui;
    std::unique_ptr<ListStore> m_store;
    QString m_current;
    int m_rereads = 0;
};

} // namespace chat::classroom
