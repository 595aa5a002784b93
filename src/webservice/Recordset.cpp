#include "webservice/Recordset.h"

#include <QDate>
#include <QDateTime>

namespace webservice {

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
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows[row].value(column);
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
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

QString Recordset::text(qsizetype row, QStringView name) const
{
    return text(row, columnIndex(name));
}

} // namespace webservice
