/*
 * Stores rows sparsely: each addRow appends only a row's non-Null cells to one flat array, ordered
 * by column, and records where the row begins. value then finds a cell by binary search within
 * that row's slice, and a missing cell reads as Null. A running total of the stored values' heap
 * bytes is added to the arrays' reserved room in bytes().
 */
#include "webservice/Recordset.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace webservice {

qint64 Recordset::valueBytes(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return textBytes(*static_cast<const QString*>(value.constData()));
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
        // A byte array counts one byte per unit of capacity plus its terminator, where a text
        // counts two per character; an unallocated one counts nothing.
        return bytes.capacity() == 0 ? 0 : kBlockBytes + qint64(bytes.capacity()) + 1;
    }
    default: return 0;
    }
}

qsizetype Recordset::columnIndex(QStringView name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (QStringView(m_columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Recordset::value(qsizetype row, qsizetype column) const
{
    // An out-of-range row or column reads as Null, including the -1 that columnIndex gives for an
    // unknown name.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    const auto begin = m_cells.begin() + m_rowStarts[size_t(row)];
    const auto end =
        size_t(row) + 1 < m_rowStarts.size() ? m_cells.begin() + m_rowStarts[size_t(row) + 1] : m_cells.end();
    // A row's cells are sorted by column, so binary search works. With row starts {0, 2} and cells
    // (0,a), (3,b), (1,c), row 0 searches the first two: column 3 finds b, while column 1 lands on
    // (3,b) and gives Null.
    const auto found = std::lower_bound(begin, end, column, [](const Cell& c, qsizetype k) { return c.column < k; });
    return found != end && found->column == column ? found->value : QVariant();
}

QVariant Recordset::value(qsizetype row, QStringView name) const
{
    return value(row, columnIndex(name));
}

QString Recordset::text(qsizetype row, qsizetype column) const
{
    const QVariant v = value(row, column);
    switch (v.typeId()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits, so 0.1 gives "0.1" rather than its binary tail, and 1e20 gives
    // "1e+20".
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

QString Recordset::text(qsizetype row, QStringView name) const
{
    return text(row, columnIndex(name));
}

void Recordset::addRow(const QList<QVariant>& row)
{
    m_rowStarts.push_back(qsizetype(m_cells.size()));
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row[i].isValid()) {
            m_cells.push_back({i, row[i]});
            m_valueBytes += valueBytes(row[i]);
        }
    }
}

void Recordset::addRow(std::vector<Cell>& cells)
{
    // A stable sort keeps repeats of a column in the order given, so the check below meets the
    // last one last.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
    m_rowStarts.push_back(qsizetype(m_cells.size()));
    for (Cell& c : cells) {
        // A column given twice keeps its last value.
        if (m_cells.size() > size_t(m_rowStarts.back()) && m_cells.back().column == c.column) {
            m_valueBytes += valueBytes(c.value) - valueBytes(m_cells.back().value);
            m_cells.back().value = std::move(c.value);
        } else if (c.value.isValid()) {
            m_valueBytes += valueBytes(c.value);
            m_cells.push_back(std::move(c));
        }
    }
    cells.clear();
}

void Recordset::squeeze()
{
    m_cells.shrink_to_fit();
    m_rowStarts.shrink_to_fit();
}

} // namespace webservice
