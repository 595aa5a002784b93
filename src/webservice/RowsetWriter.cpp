#include "webservice/RowsetWriter.h"

#include "webservice/ServiceProtocol.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace webservice {

namespace {

using namespace protocol;

// What each ASCII byte becomes, where it is not itself.
using Escapes = std::array<QByteArray, 128>;

void escape(QByteArray& out, QByteArrayView bytes, const Escapes& escapes)
{
    qsizetype run = 0; // start of the bytes not yet copied
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        if (b >= escapes.size() || escapes[b].isEmpty())
            continue;
        out.append(bytes.data() + run, i - run);
        out.append(escapes[b]);
        run = i + 1;
    }
    out.append(bytes.data() + run, bytes.size() - run);
}

// An element's text: the markup characters.
Escapes textEscapes()
{
    Escapes e{};
    e['&'] = "&amp;";
    e['<'] = "&lt;";
    e['>'] = "&gt;";
    e['"'] = "&quot;";
    return e;
}

// An attribute's value: the markup characters, and the blanks an attribute
// would otherwise fold into spaces.
Escapes attributeEscapes()
{
    Escapes e = textEscapes();
    e['\t'] = "&#9;";
    e['\n'] = "&#10;";
    e['\r'] = "&#13;";
    return e;
}

const Escapes kText = textEscapes();
const Escapes kAttribute = attributeEscapes();

// Markup written as an element's text: its own markup characters escaped.
QByteArray asText(QByteArrayView markup)
{
    QByteArray out;
    escape(out, markup, kText);
    return out;
}

// An attribute's value, once more escaped as an element's text.
Escapes attributeInTextEscapes()
{
    Escapes e{};
    for (size_t b = 0; b < e.size(); ++b)
        e[b] = asText(kAttribute[b]);
    return e;
}

const Escapes kAttributeInText = attributeInTextEscapes();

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

// What a byte of a value asks of the writer: nothing (it is copied as it
// is), its escape, or a look at the value's characters first (a byte of a
// character past ASCII, or a control character XML cannot carry). One look
// in a table a byte: a stroke page is some 1.3 KB of them, and a download
// writes every one.
enum class Need : unsigned char { Copy, Escape, Look };
using Needs = std::array<Need, 256>;

Needs plainAsciiNeeds()
{
    Needs needs{};
    for (std::size_t b = 0; b < needs.size(); ++b) {
        const bool control = b < 0x20 && b != '\t' && b != '\n' && b != '\r';
        needs[b] = b >= 0x80 || control ? Need::Look : !kAttribute[b].isEmpty() ? Need::Escape : Need::Copy;
    }
    return needs;
}

const Needs kNeeds = plainAsciiNeeds();

// Escapes a value that is plain ASCII without control characters, in one
// pass; false, with `out` as it was, at the first byte that is not, whose
// value needs a look at its characters first.
bool escapePlainAscii(QByteArray& out, QByteArrayView bytes, const Escapes& escapes)
{
    const qsizetype start = out.size();
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype run = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const Need need = kNeeds[data[i]];
        if (need == Need::Copy)
            continue;
        if (need == Need::Look) {
            out.truncate(start);
            return false;
        }
        out.append(bytes.data() + run, i - run);
        out.append(escapes[data[i]]);
        run = i + 1;
    }
    out.append(bytes.data() + run, bytes.size() - run);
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
    const auto inForm = [form](QByteArrayView markup) {
        return form == Form::Document ? markup.toByteArray() : asText(markup);
    };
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
        m_valueStarts.append(inForm(' ' + name.toUtf8() + "=\""));
        m_frameChars += name.size() + 4; // ' name="' and '"'
    }
    head += "<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema><rs:data>";
    m_head = inForm(head);
    m_tail = inForm("</rs:data></xml>");
    m_rowStart = inForm("<z:row");
    m_rowEnd = inForm("/>");
    m_valueEnd = inForm("\"");
    m_frameChars += 8; // "<z:row" and "/>"
}

qsizetype RowsetWriter::text(QByteArray& out, qsizetype column, QByteArrayView utf8) const
{
    out += m_valueStarts[column];
    const qsizetype from = out.size();
    if (!escapePlainAscii(out, utf8, *m_valueEscapes))
        escape(out, xmlSafe(QString::fromUtf8(utf8)).toUtf8(), *m_valueEscapes);
    const qsizetype written = out.size() - from;
    out += m_valueEnd;
    return written;
}

void RowsetWriter::value(QByteArray& out, qsizetype column, const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return;
    text(out, column, valueText(value).toUtf8());
}

qsizetype RowsetWriter::readChars(QByteArrayView utf8)
{
    // Plain ASCII, as stroke pages are, without making a text of it.
    qsizetype chars = utf8.size();
    for (const char c : utf8) {
        const auto b = uchar(c);
        if (b >= 0x80)
            return readChars(xmlSafe(QString::fromUtf8(utf8)));
        if (kNeeds[b] == Need::Escape)
            chars += kAttribute[b].size() - 1;
    }
    return chars;
}

qsizetype RowsetWriter::readChars(QStringView value)
{
    // A character XML cannot carry becomes U+FFFD, one unit as well.
    qsizetype chars = value.size();
    for (const QChar c : value) {
        if (c.unicode() < kAttribute.size())
            chars += std::max<qsizetype>(kAttribute[c.unicode()].size() - 1, 0);
    }
    return chars;
}

void RowsetWriter::row(QByteArray& out, const Recordset& rows, qsizetype row) const
{
    beginRow(out);
    for (qsizetype c = 0; c < rows.columnCount() && c < m_valueStarts.size(); ++c)
        value(out, c, rows.value(row, c));
    endRow(out);
}

} // namespace webservice
