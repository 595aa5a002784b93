#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

// The rows of one service answer, with the columns in the order of the
// statement's select list. A missing value is Null (an invalid QVariant).
namespace webservice {

class Recordset {
public:
    struct Column {
        QString name;      // as the statement names it (may repeat)
        QString attribute; // the attribute that carries it in a row
        QString type;      // the rowset's data type ("int", "string", "dateTime", ...)
    };

    const QList<Column>& columns() const { return m_columns; }
    qsizetype columnCount() const { return m_columns.size(); }
    qsizetype rowCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // The first column of that name, compared without case; -1 when none.
    qsizetype columnIndex(QStringView name) const;

    QVariant value(qsizetype row, qsizetype column) const;
    QVariant value(qsizetype row, QStringView name) const;

    // A value as text: Null gives "", a date and time "yyyy-mm-dd hh:mm:ss".
    QString text(qsizetype row, qsizetype column) const;
    QString text(qsizetype row, QStringView name) const;

    void addColumn(Column column) { m_columns.append(std::move(column)); }
    void addRow(QList<QVariant> row) { m_rows.append(std::move(row)); }

private:
    QList<Column> m_columns;
    QList<QList<QVariant>> m_rows;
};

} // namespace webservice
