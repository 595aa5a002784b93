/*
 * Fills two tree widgets: one lists a store's tables, the other shows the rows of the chosen
 * table. fill keeps the reader it is given, lists the tables and shows the first; a click on a
 * table reads it again through showTable. Each row item shows every value on one line but keeps
 * the value as read in its UserRole data. valuesOf hands that data back for rowClicked and
 * selectedRow.
 */
#include "chat/classroom/ui/TableBrowser.h"

#include "platform/OutsideText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTreeWidget>

namespace chat::classroom {

namespace {

// A row's values as read: what it shows may differ (rowItem).
QStringList valuesOf(const QTreeWidgetItem* item)
{
    QStringList values;
    // No item, as when no row is current, gives an empty list.
    if (!item)
        return values;
    for (int i = 0; i < item->columnCount(); ++i)
        values << item->data(i, Qt::UserRole).toString();
    return values;
}

// A record on one line: a break in a value (a name or a country typed in
// anywhere) shows as its mark.
QTreeWidgetItem* rowItem(const QStringList& values)
{
    auto* item = new QTreeWidgetItem;
    for (int i = 0; i < values.size(); ++i) {
        item->setText(i, platform::onOneLine(values[i]));
        // The stored value, not the shown text, is what valuesOf returns.
        item->setData(i, Qt::UserRole, values[i]);
    }
    return item;
}

} // namespace

QIcon tableNodeIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
}

QIcon tableRowIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

TableBrowser::TableBrowser(QTreeWidget* tables, QTreeWidget* rows, QObject* parent)
    : QObject(parent)
    , m_tables(tables)
    , m_rows(rows)
{
    m_tables->setHeaderHidden(true);
    m_tables->setIndentation(10); // 200 twips
    m_tables->setRootIsDecorated(false);
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setAllColumnsShowFocus(true);
    connect(m_tables, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
    connect(m_rows, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit rowClicked(valuesOf(item)); });
}

void TableBrowser::clear()
{
    m_tables->clear();
    m_rows->clear();
    // Zero columns drops the previous table's header, so an empty browser shows none.
    m_rows->setColumnCount(0);
    m_rows->setHeaderLabels({});
}

void TableBrowser::fill(const QStringList& tables, Reader reader)
{
    m_reader = std::move(reader);
    clear();
    for (int i = 0; i < tables.size(); ++i) {
        auto* node = new QTreeWidgetItem(m_tables, {tables[i]});
        // Each node's data is numbered from 1, so the third table gets "TABLE3".
        node->setData(0, Qt::UserRole, QStringLiteral("TABLE%1").arg(i + 1));
        node->setIcon(0, tableNodeIcon());
    }
    // With no tables there is no first node, and the rows stay cleared.
    if (QTreeWidgetItem* first = m_tables->topLevelItem(0)) {
        m_tables->setCurrentItem(first);
        nodeClicked(first);
    }
}

void TableBrowser::nodeClicked(QTreeWidgetItem* node)
{
    if (node)
        showTable(node->text(0));
}

void TableBrowser::showTable(const QString& table)
{
    m_rows->clear();
    m_rows->setColumnCount(0);
    // Without a reader, every table reads as unreadable.
    const std::optional<TableView> view = m_reader ? m_reader(table) : std::nullopt;
    // A table that cannot be read shows no columns and no rows.
    if (!view)
        return;
    m_rows->setColumnCount(int(view->columns.size()));
    m_rows->setHeaderLabels(view->columns);
    // Each column gets a quarter of the view less one pixel, but at least 40: a 400-pixel view
    // gives 99.
    const int width = std::max(40, m_rows->width() / 4 - 1);
    for (int i = 0; i < view->columns.size(); ++i)
        m_rows->setColumnWidth(i, width);
    // Rows are built in a list and added in one call under a wait cursor, which is restored once
    // they are in.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QTreeWidgetItem*> items;
    items.reserve(int(view->rows.size()));
    for (const QStringList& values : view->rows) {
        QTreeWidgetItem* item = rowItem(values);
        item->setIcon(0, tableRowIcon());
        items << item;
    }
    m_rows->addTopLevelItems(items);
    QGuiApplication::restoreOverrideCursor();
}

QString TableBrowser::selectedTable() const
{
    const QTreeWidgetItem* node = m_tables->currentItem();
    // An empty string means no table is chosen.
    return node ? node->text(0) : QString();
}

QStringList TableBrowser::selectedRow() const
{
    return valuesOf(m_rows->currentItem());
}

} // namespace chat::classroom
