#pragma once

#include "webservice/RowsetReader.h"

#include <QByteArray>
#include <QString>

// The forms of a row that cost a reading most, made from a row of the
// service's own listing as it goes on the wire (the rowset escaped as the
// text of GetDataResult): its longest, and its values empty, which cost their
// entries however short.
namespace testsupport {

enum class RowForm {
    Longest,          // one column's value as long as a row may be: 262,144 characters in all
    PastShown,        // one column's value longer than a window keeps of it (400 characters)
    Empty,            // one column's value empty
    EveryColumnEmpty, // as many columns as a rowset may have, every value empty
};

// The characters of a row as the reader reads it, from its escaped form.
inline qsizetype readLength(const QByteArray& escaped)
{
    QByteArray text = escaped;
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    return QString::fromUtf8(text).size();
}

// Puts `row` (one "&lt;z:row .../&gt;") in `form`, and `head` (the answer up
// to its first row) with it: `column`'s value at its longest, past what is
// shown, or empty, a column of that name added to the schema (as a service
// may send) when the statement has none; or every column a rowset may have,
// empty.
inline void putInForm(QByteArray& head, QByteArray& row, const QByteArray& column, RowForm form)
{
    const auto addColumn = [&head, &row](const QByteArray& name) {
        head.insert(head.indexOf("&lt;s:extends"), "&lt;s:AttributeType name=&quot;" + name + "&quot;/&gt;");
        row.insert(row.size() - 5, " " + name + "=&quot;&quot;");
    };
    if (form == RowForm::EveryColumnEmpty) {
        for (qsizetype c = head.count("&lt;s:AttributeType "); c < webservice::kMaxColumns; ++c)
            addColumn("pad" + QByteArray::number(c));
        return;
    }
    const QByteArray start = " " + column + "=&quot;";
    if (!row.contains(start))
        addColumn(column);
    const qsizetype at = row.indexOf(start) + start.size();
    row.remove(at, row.indexOf("&quot;", at) - at);
    if (form == RowForm::Longest)
        row.insert(at, QByteArray(webservice::RowsetReader::kMaxRowChars - readLength(row), 'x'));
    else if (form == RowForm::PastShown)
        row.insert(at, QByteArray(400, 'x'));
}

} // namespace testsupport
