#pragma once

#include "chat/classroom/TableBrowse.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace chat::classroom {

// The table browser the list viewer and the records viewer share: the tree
// of tables (tvwTables) and the rows of the chosen one (lvwFields).
class TableBrowser : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::optional<TableView>(const QString& table)>;

    TableBrowser(QTreeWidget* tables, QTreeWidget* rows, QObject* parent = nullptr);

    // Lists the tables and shows the first one's rows; no tables, no rows.
    void fill(const QStringList& tables, Reader reader);
    // The rows of one table: a column per field, a line per row, each
    // value on one line (a break in it shown as platform::kBreakMark).
    void showTable(const QString& table);
    void clear();

    QString selectedTable() const;
    // The values of the chosen row as read; empty when none is chosen.
    QStringList selectedRow() const;

signals:
    // A row was clicked: its values as read, not as shown.
    void rowClicked(const QStringList& values);

private:
    void nodeClicked(QTreeWidgetItem* node);

    QTreeWidget* m_tables;
    QTreeWidget* m_rows;
    Reader m_reader;
};

// The picture of a table node ("car") and of a row ("sine").
QIcon tableNodeIcon();
QIcon tableRowIcon();

} // namespace chat::classroom
