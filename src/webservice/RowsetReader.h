#pragma once

#include "webservice/GuardedXmlReader.h"
#include "webservice/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// A rowset text (the ADO XML persistence format: a schema of AttributeType
// columns, then z:row elements) read as it arrives: each piece of text read
// as far as it goes, its rows gathered until the caller takes them. So an
// answer of any length is read in the memory of its longest row.
namespace webservice {

// The most columns a rowset may have. The widest answer the program asks for
// has 15; this leaves room for any table the service may grow, while a schema
// of thousands of columns is refused before a row is read.
inline constexpr qsizetype kMaxColumns = 255;

class RowsetReader {
public:
    // The longest stretch of rowset text without a row's end (or the
    // schema's) that is read, and the most characters the XML reader may
    // give for one row (its names and values): four times the largest
    // stroke page the service takes (64 KiB of stroke data), which is the
    // widest row the program asks for. Past it the text is refused, so that
    // one endless row cannot take the memory an answer read in pieces
    // otherwise never needs.
    static constexpr qsizetype kMaxRowChars = qsizetype{256} * 1024;
    // The most bytes one row read takes in a Recordset (Recordset::bytes):
    // its row index, a cell for each column, each a text of its own, and
    // its characters, some 530 KiB.
    static constexpr qint64 kMaxRowBytes =
        qint64(sizeof(qsizetype)) + kMaxColumns * (qint64(sizeof(Recordset::Cell)) + Recordset::kBlockBytes + 2)
        + 2 * qint64(kMaxRowChars);
    // The deepest nesting of elements read: a rowset is five levels deep,
    // and each open element is held until it ends.
    static constexpr int kMaxDepth = 16;

    RowsetReader();

    // Reading stops once this many rows wait to be taken (0: never), or once
    // the rows waiting take this many bytes (Recordset::bytes; 0: never),
    // whichever comes first, and goes on with readMore() once they are
    // taken. So a piece holds at most its bytes and one row more.
    void setPieceRows(qsizetype rows) { m_pieceRows = rows; }
    qsizetype pieceRows() const { return m_pieceRows; }
    void setPieceBytes(qint64 bytes) { m_pieceBytes = bytes; }
    qint64 pieceBytes() const { return m_pieceBytes; }
    // The rows waiting fill a piece.
    bool pieceFull() const
    {
        return (m_pieceRows > 0 && m_rows.rowCount() >= m_pieceRows)
               || (m_pieceBytes > 0 && !m_rows.isEmpty() && m_rows.bytes() >= m_pieceBytes);
    }

    // A date and time that cannot be read is read as Null (a row without
    // it), where the reading can do without it; else it fails the reading.
    void setUnreadableDatesAsNull(bool asNull) { m_unreadableDatesAsNull = asNull; }

    // Reads the next piece of the text; false, with error(), once it is no
    // rowset, or declares a document type.
    bool feed(QStringView text);
    // Reads on in what was fed, after a stop for a full piece.
    bool readMore() { return m_error.isEmpty() && drain(); }
    // The text has ended: false unless it was a whole rowset.
    bool finish();

    // Known once the schema has been read.
    bool hasColumns() const { return m_columnsFixed; }
    // The rows read and not yet taken, with the columns.
    const Recordset& rows() const { return m_rows; }
    // Hands them on; the columns stay for the rows to come.
    Recordset takeRows();
    qint64 rowsRead() const { return m_rowsRead; }
    // Begins "An error occurred in XML2Vnt: ", CR LF and the reason.
    QString error() const { return m_error; }

private:
    struct SchemaColumn {
        Recordset::Column column;
        int number = 0;
    };

    bool fail(const QString& reason);
    // Reads the tokens the text holds so far; false on a fault.
    bool drain();
    bool startElement();
    void fixColumns();

    GuardedXmlReader m_xml;
    QString m_error;
    std::vector<SchemaColumn> m_schema;
    QHash<QString, qsizetype> m_byAttribute;
    std::vector<Recordset::Cell> m_cells; // the row being read
    Recordset m_rows;
    qint64 m_rowsRead = 0;
    qsizetype m_pieceRows = 0;
    qint64 m_pieceBytes = 0;
    bool m_unreadableDatesAsNull = false;
    int m_depth = 0;
    bool m_sawText = false; // something besides blanks
    bool m_sawSchema = false;
    bool m_sawData = false;
    bool m_columnsFixed = false;
    bool m_inRowType = false;
    std::optional<qsizetype> m_currentColumn;
    bool m_ended = false;
};

} // namespace webservice
