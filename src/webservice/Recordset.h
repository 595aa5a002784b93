#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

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

    // One value of a row and the column it belongs to.
    struct Cell {
        qsizetype column = 0;
        QVariant value;
    };

    // A heap block's header (QArrayData) and what the allocator keeps
    // beside it.
    static constexpr qint64 kBlockBytes = 32;
    // What a value of a cell takes in memory besides its Cell: the heap
    // block of a text (its characters and kBlockBytes); nothing for a
    // number, a date or Null, which the QVariant holds in place.
    static qint64 valueBytes(const QVariant& value);
    // The same for a text alone: an empty one takes no block.
    static qint64 textBytes(const QString& text)
    {
        return text.capacity() == 0 ? 0 : kBlockBytes + 2 * (qint64(text.capacity()) + 1);
    }

    const QList<Column>& columns() const { return m_columns; }
    qsizetype columnCount() const { return m_columns.size(); }
    qsizetype rowCount() const { return qsizetype(m_rowStarts.size()); }
    bool isEmpty() const { return m_rowStarts.empty(); }
    // What the rows take in memory, in bytes: the room kept for their cells
    // (each a column number and a QVariant, an empty value's too) and for
    // their row index, and each cell's valueBytes. The columns are not
    // counted.
    qint64 bytes() const
    {
        return qint64(m_cells.capacity() * sizeof(Cell) + m_rowStarts.capacity() * sizeof(qsizetype)) + m_valueBytes;
    }

    // The first column of that name, compared without case; -1 when none.
    qsizetype columnIndex(QStringView name) const;

    QVariant value(qsizetype row, qsizetype column) const;
    QVariant value(qsizetype row, QStringView name) const;

    // A value as text: Null gives "", a date and time "yyyy-mm-dd hh:mm:ss".
    QString text(qsizetype row, qsizetype column) const;
    QString text(qsizetype row, QStringView name) const;

    void addColumn(Column column) { m_columns.append(std::move(column)); }
    // A row given as one value per column, in column order.
    void addRow(const QList<QVariant>& row);
    // A row given as the values it carries, in any column order; the cells
    // are taken and the vector left empty.
    void addRow(std::vector<Cell>& cells);
    // Gives back the room kept for rows still to come.
    void squeeze();

private:
    QList<Column> m_columns;
    // The rows' values one row after another, each row's by column. A row
    // holds only the values it carries, so wide rows that carry little cost
    // little: Null takes no room.
    std::vector<Cell> m_cells;
    std::vector<qsizetype> m_rowStarts; // where each row begins in m_cells
    qint64 m_valueBytes = 0;            // the cells' valueBytes
};

} // namespace webservice
