#pragma once

#include "webservice/Recordset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>
#include <QVariant>

#include <array>

// Writes rows as a rowset text (the ADO XML persistence format), one row at a
// time, as UTF-8: either as a document of its own, or already escaped as the
// text of an enclosing element, as the service's answer carries it inside
// GetDataResult. So the service writes each row straight into its answer as
// it reads it, and no answer is ever held whole, twice over.
namespace webservice {

class RowsetWriter {
public:
    enum class Form {
        Document,    // the rowset text itself
        ElementText, // the rowset text escaped once more, as an element's text
    };

    RowsetWriter(const QList<Recordset::Column>& columns, Form form);

    // Everything before the first row, and everything after the last.
    const QByteArray& head() const { return m_head; }
    const QByteArray& tail() const { return m_tail; }

    void beginRow(QByteArray& out) const { out += m_rowStart; }
    // A value already in its text form (UTF-8); characters XML cannot carry
    // become U+FFFD. Gives the bytes its text took, escaped, never fewer
    // than the characters it takes in the rowset text (readChars): a
    // character the rowset escapes is more bytes as the answer's text, and
    // any other takes at least as many bytes as UTF-16 units.
    qsizetype text(QByteArray& out, qsizetype column, QByteArrayView utf8) const;
    // A value of any type the rows hold; Null writes nothing.
    void value(QByteArray& out, qsizetype column, const QVariant& value) const;
    void endRow(QByteArray& out) const { out += m_rowEnd; }

    // One row of `rows`, whole.
    void row(QByteArray& out, const Recordset& rows, qsizetype row) const;

    // The characters (UTF-16 units) a value takes in a row of the rowset
    // text, each escaped as written here ("&quot;" six, "&amp;" five, "&lt;",
    // "&gt;" and "&#9;" four, "&#10;" and "&#13;" five): what the program's
    // row reader holds a row to (RowsetReader::kMaxRowChars).
    static qsizetype readChars(QStringView value);
    static qsizetype readChars(QByteArrayView utf8);
    // The characters a row takes in the rowset text besides its values,
    // every column there: "<z:row", each column's ' name="' and '"', "/>".
    qsizetype frameChars() const { return m_frameChars; }

private:
    // What each byte of a value becomes, where it is not itself.
    const std::array<QByteArray, 128>* m_valueEscapes;
    QByteArray m_head;
    QByteArray m_tail;
    QByteArray m_rowStart;
    QByteArray m_rowEnd;
    QByteArray m_valueEnd;
    QList<QByteArray> m_valueStarts; // ' name="' of each column
    qsizetype m_frameChars = 0;
};

} // namespace webservice
