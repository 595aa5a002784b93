/*
 * Turns rowset text into rows through RowsetReader, and rows back into rowset text through
 * RowsetWriter, whose head, each row in order and tail are joined as UTF-8.
 */
#include "webservice/XmlTranslations.h"

#include "webservice/RowsetReader.h"
#include "webservice/RowsetWriter.h"

namespace webservice {

std::optional<Recordset> XML2Vnt(const QString& rowset, QString* error)
{
    RowsetReader reader;
    // Either step failing gives no rows; a failed feed skips finish.
    if (!reader.feed(rowset) || !reader.finish()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    Recordset rows = reader.takeRows();
    rows.squeeze();
    return rows;
}

QString writeRowset(const Recordset& rows)
{
    const RowsetWriter writer(rows.columns(), RowsetWriter::Form::Document);
    QByteArray out = writer.head();
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        writer.row(out, rows, r);
    out += writer.tail();
    return QString::fromUtf8(out);
}

} // namespace webservice
