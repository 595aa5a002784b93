/*
 * Reads a rowset document that arrives as text in pieces: a schema naming the row columns and
 * their types, then a data section whose row elements carry their values as attributes. feed adds
 * the text to a GuardedXmlReader, and drain walks its tokens, passing each start tag to
 * startElement. startElement collects the schema's columns, fixes the column order when the data
 * begins, and turns each row's attributes into cells of m_rows. Reading pauses whenever the
 * current piece is full, so the caller can take it with takeRows; finish then checks that the
 * document ended and had both sections. Each failure keeps its first reason, and bounds on row
 * length, nesting and column count fail the reading.
 */
#include "webservice/RowsetReader.h"

#include "platform/OutsideText.h"
#include "webservice/ServiceProtocol.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace webservice {

namespace {

using namespace protocol;

QString rowTooLong()
{
    return QStringLiteral("a row is longer than %1 characters").arg(RowsetReader::kMaxRowChars);
}

bool isInteger(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("int"), QStringLiteral("i1"),  QStringLiteral("i2"),
                                     QStringLiteral("i4"),  QStringLiteral("i8"),  QStringLiteral("ui1"),
                                     QStringLiteral("ui2"), QStringLiteral("ui4"), QStringLiteral("ui8")};
    return types.contains(type);
}

bool isDateTime(const QString& type)
{
    return type == QLatin1String("dateTime") || type == QLatin1String("dateTime.tz");
}

bool isReal(const QString& type)
{
    return type == QLatin1String("number") || type == QLatin1String("float") || type == QLatin1String("r4")
           || type == QLatin1String("r8") || type.startsWith(QLatin1String("fixed."));
}

// A date and time as the plain date and time its text states, never through
// this machine's zone rules, where 02:30 on the night the clocks go forward
// is no time at all and the hour they go back is there twice: an offset the
// text carries is kept, and a time without one is taken as UTC, which has
// neither, so it keeps its wall-clock text whatever the zones of either end.
std::optional<QDateTime> plainDateTime(QStringView text)
{
    constexpr qsizetype kTimeStarts = 11; // after "yyyy-mm-ddT"
    // Searching from the time part skips the date's own hyphens, so only a zone offset's sign or a
    // trailing Z marks the text as zoned.
    const bool zoned =
        text.endsWith(u'Z') || text.indexOf(u'+', kTimeStarts) >= 0 || text.indexOf(u'-', kTimeStarts) >= 0;
    const QString s = zoned ? text.toString() : text.toString() + QLatin1Char('Z');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
}

std::optional<QVariant> convert(QStringView text, const QString& type)
{
    bool ok = false;
    if (isInteger(type)) {
        if (type == QLatin1String("ui8")) {
            // ui8 is read unsigned, so values above the largest signed 64-bit number still
            // convert.
            const qulonglong n = text.toULongLong(&ok);
            return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
        }
        const qlonglong n = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    if (isReal(type)) {
        const double d = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    if (type == QLatin1String("boolean")) {
        // Only 1, 0, and true or false in any case are read; any other text fails the conversion.
        if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    }
    if (isDateTime(type)) {
        const std::optional<QDateTime> dt = plainDateTime(text);
        return dt ? std::optional<QVariant>(QVariant(*dt)) : std::nullopt;
    }
    if (type == QLatin1String("date")) {
        // Only the first ten characters, the date, are read, so a time after it is ignored.
        const QDate d = QDate::fromString(text.left(10).toString(), Qt::ISODate);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    return QVariant(text.toString());
}

QString typeAttribute(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.namespaceUri() == QLatin1String(kRowsetTypeNamespace) && a.name() == QLatin1String("type"))
            return a.value().toString();
    }
    return QString();
}

const QXmlStreamAttribute* rowsetAttribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    // The pointer points into `attributes`, so it is valid only while that collection lives.
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.namespaceUri() == QLatin1String(kRowsetNamespace) && a.name() == name)
            return &a;
    }
    return nullptr;
}

} // namespace

RowsetReader::RowsetReader() = default;

bool RowsetReader::fail(const QString& reason)
{
    // Only the first reason is kept, so later failures caused by it do not hide it; returning
    // false lets callers write return fail(...).
    if (m_error.isEmpty())
        m_error = QStringLiteral("An error occurred in XML2Vnt: \r\n") + platform::shownOutsideText(reason);
    return false;
}

Recordset RowsetReader::takeRows()
{
    // The rows are taken and replaced by an empty set with the same columns, so the indexes in
    // m_byAttribute stay valid for the rows still to come.
    Recordset piece = std::exchange(m_rows, Recordset());
    for (const Recordset::Column& c : piece.columns())
        m_rows.addColumn(c);
    return piece;
}

bool RowsetReader::feed(QStringView text)
{
    if (!m_error.isEmpty())
        return false;
    if (text.isEmpty())
        return true;
    if (m_ended) {
        // After the rowset only blanks may follow.
        return text.trimmed().isEmpty() || fail(QStringLiteral("Extra content at end of document."));
    }
    // Remembers whether any non-blank text came, so finish can tell an empty answer from a cut
    // one.
    m_sawText = m_sawText || !text.trimmed().isEmpty();
    // The rows before a refused markup are read, so that a caller keeps them.
    const bool whole = m_xml.add(text);
    // drain runs even when add refused part of the text, so the rows before the refusal are read
    // first and the refusal is reported after them.
    const bool read = drain();
    if (read && !whole)
        return fail(GuardedXmlReader::describe(m_xml.refusal()));
    return read;
}

bool RowsetReader::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (!m_sawText)
        return fail(QStringLiteral("it is empty"));
    if (!m_ended)
        return fail(m_xml.reader().errorString().isEmpty() ? QStringLiteral("Premature end of document.")
                                                           : m_xml.reader().errorString());
    if (!m_sawSchema || !m_sawData)
        return fail(m_sawSchema ? QStringLiteral("it has no data section") : QStringLiteral("it has no schema"));
    return true;
}

bool RowsetReader::drain()
{
    QXmlStreamReader& reader = m_xml.reader();
    while (!reader.atEnd()) {
        // A full piece pauses the reading with success; the caller hands the piece on before
        // reading goes on.
        if (pieceFull())
            return true;
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        // A start tag's share is counted where its attributes are read.
        if (token != QXmlStreamReader::StartElement && GuardedXmlReader::produced(reader) > kMaxRowChars)
            return fail(rowTooLong());
        if (token == QXmlStreamReader::EndDocument) {
            m_ended = true;
            return true;
        }
        if (token == QXmlStreamReader::EndElement) {
            --m_depth;
            if (reader.namespaceUri() == QLatin1String(kRowsetSchemaNamespace)) {
                if (reader.name() == QLatin1String("ElementType"))
                    m_inRowType = false;
                else if (reader.name() == QLatin1String("AttributeType"))
                    m_currentColumn.reset();
            }
        } else if (token == QXmlStreamReader::StartElement) {
            if (++m_depth > kMaxDepth)
                return fail(QStringLiteral("its elements nest more than %1 deep").arg(kMaxDepth));
            if (!startElement())
                return false;
        }
    }
    if (m_xml.refusal() == GuardedXmlReader::Refusal::DocumentType)
        return fail(GuardedXmlReader::describe(m_xml.refusal()));
    // A premature end only means the rest of the text has not come yet; any other error fails the
    // reading.
    if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return fail(reader.errorString());
    // Text held while waiting for more must also stay within the row bound, so one endless tag
    // fails before it is complete.
    if (m_xml.unfinished() > kMaxRowChars)
        return fail(rowTooLong());
    return true;
}

bool RowsetReader::startElement()
{
    const QXmlStreamReader& reader = m_xml.reader();
    const QStringView ns = reader.namespaceUri();
    const QStringView name = reader.name();
    const QXmlStreamAttributes attributes = reader.attributes();
    if (GuardedXmlReader::produced(reader, attributes) > kMaxRowChars)
        return fail(rowTooLong());
    if (ns == QLatin1String(kRowsetSchemaNamespace)) {
        if (name == QLatin1String("ElementType")) {
            m_inRowType = attributes.value(QLatin1String("name")) == QLatin1String("row");
            m_sawSchema = m_sawSchema || m_inRowType;
        } else if (name == QLatin1String("AttributeType") && m_inRowType) {
            // No column may be added once the data has begun, since the rows already read use the
            // fixed order.
            if (m_columnsFixed)
                return fail(QStringLiteral("its schema follows its rows"));
            SchemaColumn c;
            c.column.attribute = attributes.value(QLatin1String("name")).toString();
            if (c.column.attribute.isEmpty())
                return fail(QStringLiteral("a column has no name"));
            if (qsizetype(m_schema.size()) >= kMaxColumns)
                return fail(QStringLiteral("it has more than %1 columns").arg(kMaxColumns));
            if (m_byAttribute.contains(c.column.attribute))
                return fail(QStringLiteral("two columns share the attribute %1").arg(c.column.attribute));
            // -1 only marks the attribute as taken, for the duplicate check. fixColumns sets the
            // real index before any row is read, and no column can be added after that, so a row
            // never meets -1.
            m_byAttribute.insert(c.column.attribute, -1);
            const QXmlStreamAttribute* realName = rowsetAttribute(attributes, QLatin1String("name"));
            c.column.name = realName ? realName->value().toString() : c.column.attribute;
            const QXmlStreamAttribute* number = rowsetAttribute(attributes, QLatin1String("number"));
            c.number = number ? number->value().toInt() : 0;
            c.column.type = typeAttribute(attributes);
            m_schema.push_back(std::move(c));
            m_currentColumn = qsizetype(m_schema.size()) - 1;
        } else if (name == QLatin1String("datatype") && m_currentColumn) {
            const QString type = typeAttribute(attributes);
            if (!type.isEmpty())
                m_schema[size_t(*m_currentColumn)].column.type = type;
        }
        return true;
    }
    if (ns == QLatin1String(kRowsetNamespace) && name == QLatin1String("data")) {
        if (!m_sawSchema)
            return fail(QStringLiteral("it has no schema"));
        m_sawData = true;
        fixColumns();
        return true;
    }
    if (ns == QLatin1String(kRowNamespace) && name == QLatin1String("row") && m_sawData) {
        for (const QXmlStreamAttribute& a : attributes) {
            // Attributes in a namespace, and names the schema does not list, are passed over, so
            // an absent column stays Null.
            if (!a.namespaceUri().isEmpty())
                continue;
            const auto it = m_byAttribute.constFind(a.name().toString());
            if (it == m_byAttribute.constEnd())
                continue;
            const Recordset::Column& column = m_rows.columns()[*it];
            std::optional<QVariant> v = convert(a.value(), column.type);
            // With unreadableDatesAsNull, an unreadable date and time is left out of the row and
            // reads as Null; any other unreadable value fails.
            if (!v && m_unreadableDatesAsNull && isDateTime(column.type))
                continue;
            if (!v)
                return fail(QStringLiteral("the value \"%1\" of column %2 is not of type %3")
                                .arg(a.value().toString(), column.name, column.type));
            m_cells.push_back({*it, std::move(*v)});
        }
        // addRow sorts the cells by column and empties m_cells, so the same buffer serves the next
        // row.
        m_rows.addRow(m_cells);
        ++m_rowsRead;
    }
    return true;
}

void RowsetReader::fixColumns()
{
    if (m_columnsFixed)
        return;
    m_columnsFixed = true;
    // The number order replaces the schema order only when every column has a positive number.
    // Numbers 2, 1, 3 give the order 1, 2, 3, but if one column has none, the document's order is
    // kept.
    const bool numbered =
        std::all_of(m_schema.begin(), m_schema.end(), [](const SchemaColumn& c) { return c.number > 0; });
    if (numbered) {
        std::stable_sort(m_schema.begin(), m_schema.end(),
                         [](const SchemaColumn& a, const SchemaColumn& b) { return a.number < b.number; });
    }
    for (const SchemaColumn& c : m_schema) {
        m_byAttribute.insert(c.column.attribute, m_rows.columnCount());
        m_rows.addColumn(c.column);
    }
}

} // namespace webservice
