#include "webservice/RowsetWriter.h"

#include "webservice/ServiceProtocol.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

namespace webservice {

namespace {

using namespace protocol;

using Escapes = std::array<QByteArrayView, 128>;

// A value inside an attribute: the markup characters, and the blanks an
// attribute would otherwise fold into spaces.
Escapes attributeEscapes()
{
    Escapes e{};
    e['&'] = "&amp;";
    e['<'] = "&lt;";
    e['>'] = "&gt;";
    e['"'] = "&quot;";
    e['\t'] = "&#9;";
    e['\n'] = "&#10;";
    e['\r'] = "&#13;";
    return e;
}

// The same value once more escaped as an element's text.
Escapes attributeInTextEscapes()
{
    Escapes e{};
    e['&'] = "&amp;amp;";
    e['<'] = "&amp;lt;";
    e['>'] = "&amp;gt;";
    e['"'] = "&amp;quot;";
    e['\t'] = "&amp;#9;";
    e['\n'] = "&amp;#10;";
    e['\r'] = "&amp;#13;";
    return e;
}

const Escapes kAttribute = attributeEscapes();
const Escapes kAttributeInText = attributeInTextEscapes();

void escape(QByteArray& out, QByteArrayView bytes, const Escapes& escapes)
{
    qsizetype run = 0; // start of the bytes not yet copied
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        if (b >= escapes.size() || escapes[b].isNull())
            continue;
        out.append(bytes.data() + run, i - run);
        out.append(escapes[b]);
        run = i + 1;
    }
    out.append(bytes.data() + run, bytes.size() - run);
}

// Markup written as an element's text: its own markup characters escaped.
QByteArray asText(const QByteArray& markup)
{
    Escapes e{};
    e['&'] = "&amp;";
    e['<'] = "&lt;";
    e['>'] = "&gt;";
    e['"'] = "&quot;";
    QByteArray out;
    escape(out, markup, e);
    return out;
}

bool isXmlName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool ok = c.isLetter() || c == QLatin1Char('_')
                        || (i > 0 && (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')));
        if (!ok)
            return false;
    }
    return true;
}

// XML cannot carry every character a database may hold.
QString xmlSafe(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        const bool control = u < 0x20 && u != 0x09 && u != 0x0a && u != 0x0d;
        bool broken = u == 0xfffe || u == 0xffff;
        if (out[i].isHighSurrogate()) {
            if (i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            broken = true;
        } else if (out[i].isLowSurrogate()) {
            broken = true;
        }
        if (control || broken)
            out[i] = QChar(0xfffd);
    }
    return out;
}

// Plain ASCII without control characters needs no look at its characters.
bool plainAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto b = uchar(c);
        if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r'))
            return false;
    }
    return true;
}

QString valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")
                                                 : QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    }
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    default: return v.toString();
    }
}

// An attribute of the schema, written whole: ` name="value"`.
void attribute(QByteArray& out, const char* name, const QString& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    escape(out, xmlSafe(value).toUtf8(), kAttribute);
    out += '"';
}

} // namespace

RowsetWriter::RowsetWriter(const QList<Recordset::Column>& columns, Form form)
    : m_valueEscapes(form == Form::Document ? &kAttribute : &kAttributeInText)
{
    QByteArray head = QByteArray("<xml xmlns:s=\"") + kRowsetSchemaNamespace + "\" xmlns:dt=\"" + kRowsetTypeNamespace
                      + "\" xmlns:rs=\"" + kRowsetNamespace + "\" xmlns:z=\"" + kRowNamespace
                      + "\"><s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">";
    QSet<QString> used;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Recordset::Column& c = columns[i];
        QString name = c.name;
        // A stand-in name may itself be a column's name: take the next free one.
        for (qsizetype k = i; !isXmlName(name) || used.contains(name.toLower()); ++k)
            name = QStringLiteral("c%1").arg(k);
        used.insert(name.toLower());
        head += "<s:AttributeType";
        attribute(head, "name", name);
        if (name != c.name)
            attribute(head, "rs:name", c.name);
        head += " rs:number=\"" + QByteArray::number(i + 1) + "\" rs:nullable=\"true\"><s:datatype";
        attribute(head, "dt:type", c.type.isEmpty() ? QStringLiteral("string") : c.type);
        head += "/></s:AttributeType>";
        const QByteArray start = ' ' + name.toUtf8() + "=\"";
        m_valueStarts.append(form == Form::Document ? start : asText(start));
    }
    head += "<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema><rs:data>";
    const QByteArray tail = "</rs:data></xml>";
    m_head = form == Form::Document ? head : asText(head);
    m_tail = form == Form::Document ? tail : asText(tail);
    m_rowStart = form == Form::Document ? QByteArray("<z:row") : asText("<z:row");
    m_rowEnd = form == Form::Document ? QByteArray("/>") : asText("/>");
    m_valueEnd = form == Form::Document ? QByteArray("\"") : asText("\"");
}

void RowsetWriter::text(QByteArray& out, qsizetype column, QByteArrayView utf8) const
{
    out += m_valueStarts[column];
    if (plainAscii(utf8))
        escape(out, utf8, *m_valueEscapes);
    else
        escape(out, xmlSafe(QString::fromUtf8(utf8)).toUtf8(), *m_valueEscapes);
    out += m_valueEnd;
}

void RowsetWriter::value(QByteArray& out, qsizetype column, const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return;
    text(out, column, valueText(value).toUtf8());
}

void RowsetWriter::row(QByteArray& out, const Recordset& rows, qsizetype row) const
{
    beginRow(out);
    for (qsizetype c = 0; c < rows.columnCount() && c < m_valueStarts.size(); ++c)
        value(out, c, rows.value(row, c));
    endRow(out);
}

} // namespace webservice
