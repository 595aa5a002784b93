#include "webservice/XmlTranslations.h"

#include "platform/OutsideText.h"
#include "webservice/RowsetWriter.h"
#include "webservice/ServiceProtocol.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace webservice {

namespace {

using namespace protocol;

struct SchemaColumn {
    Recordset::Column column;
    int number = 0;
    int order = 0;
};

bool isInteger(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("int"), QStringLiteral("i1"),  QStringLiteral("i2"),
                                     QStringLiteral("i4"),  QStringLiteral("i8"),  QStringLiteral("ui1"),
                                     QStringLiteral("ui2"), QStringLiteral("ui4"), QStringLiteral("ui8")};
    return types.contains(type);
}

bool isReal(const QString& type)
{
    return type == QLatin1String("number") || type == QLatin1String("float") || type == QLatin1String("r4")
           || type == QLatin1String("r8") || type.startsWith(QLatin1String("fixed."));
}

std::optional<QVariant> convert(const QString& text, const QString& type)
{
    bool ok = false;
    if (isInteger(type)) {
        if (type == QLatin1String("ui8")) {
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
        if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    }
    if (type == QLatin1String("dateTime") || type == QLatin1String("dateTime.tz")) {
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        return dt.isValid() ? std::optional<QVariant>(QVariant(dt)) : std::nullopt;
    }
    if (type == QLatin1String("date")) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    return QVariant(text);
}

QString typeAttribute(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.namespaceUri() == QLatin1String(kRowsetTypeNamespace) && a.name() == QLatin1String("type"))
            return a.value().toString();
    }
    return QString();
}

QString rowsetAttribute(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.namespaceUri() == QLatin1String(kRowsetNamespace) && a.name() == name)
            return a.value().toString();
    }
    return QString();
}

} // namespace

std::optional<Recordset> XML2Vnt(const QString& rowset, QString* error)
{
    auto fail = [error](const QString& text) -> std::optional<Recordset> {
        if (error)
            *error = QStringLiteral("An error occurred in XML2Vnt: \r\n") + platform::shownOutsideText(text);
        return std::nullopt;
    };
    if (rowset.trimmed().isEmpty())
        return fail(QStringLiteral("it is empty"));

    QXmlStreamReader reader(rowset);
    QList<SchemaColumn> schema;
    QHash<QString, qsizetype> byAttribute;
    QSet<QString> attributeNames;
    std::vector<Recordset::Cell> cells; // the row being read
    Recordset result;
    bool sawSchema = false;
    bool sawData = false;
    bool columnsFixed = false;
    bool inRowType = false;
    SchemaColumn* currentColumn = nullptr;

    auto fixColumns = [&]() {
        if (columnsFixed)
            return;
        columnsFixed = true;
        const bool numbered =
            std::all_of(schema.begin(), schema.end(), [](const SchemaColumn& c) { return c.number > 0; });
        if (numbered) {
            std::stable_sort(schema.begin(), schema.end(),
                             [](const SchemaColumn& a, const SchemaColumn& b) { return a.number < b.number; });
        }
        for (const SchemaColumn& c : schema) {
            byAttribute.insert(c.column.attribute, result.columnCount());
            result.addColumn(c.column);
        }
    };

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            if (reader.namespaceUri() == QLatin1String(kRowsetSchemaNamespace)) {
                if (reader.name() == QLatin1String("ElementType"))
                    inRowType = false;
                else if (reader.name() == QLatin1String("AttributeType"))
                    currentColumn = nullptr;
            }
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QStringView ns = reader.namespaceUri();
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (ns == QLatin1String(kRowsetSchemaNamespace)) {
            if (name == QLatin1String("ElementType")) {
                inRowType = attributes.value(QLatin1String("name")) == QLatin1String("row");
                sawSchema = sawSchema || inRowType;
            } else if (name == QLatin1String("AttributeType") && inRowType) {
                if (columnsFixed)
                    return fail(QStringLiteral("its schema follows its rows"));
                SchemaColumn c;
                c.column.attribute = attributes.value(QLatin1String("name")).toString();
                if (c.column.attribute.isEmpty())
                    return fail(QStringLiteral("a column has no name"));
                if (schema.size() >= kMaxColumns)
                    return fail(QStringLiteral("it has more than %1 columns").arg(kMaxColumns));
                if (attributeNames.contains(c.column.attribute))
                    return fail(QStringLiteral("two columns share the attribute %1").arg(c.column.attribute));
                attributeNames.insert(c.column.attribute);
                const QString realName = rowsetAttribute(attributes, QLatin1String("name"));
                bool hasRealName = false;
                for (const QXmlStreamAttribute& a : attributes)
                    hasRealName =
                        hasRealName
                        || (a.namespaceUri() == QLatin1String(kRowsetNamespace) && a.name() == QLatin1String("name"));
                c.column.name = hasRealName ? realName : c.column.attribute;
                c.number = rowsetAttribute(attributes, QLatin1String("number")).toInt();
                c.column.type = typeAttribute(attributes);
                c.order = int(schema.size());
                schema.append(c);
                currentColumn = &schema.last();
            } else if (name == QLatin1String("datatype") && currentColumn) {
                const QString type = typeAttribute(attributes);
                if (!type.isEmpty())
                    currentColumn->column.type = type;
            }
        } else if (ns == QLatin1String(kRowsetNamespace) && name == QLatin1String("data")) {
            if (!sawSchema)
                return fail(QStringLiteral("it has no schema"));
            sawData = true;
            fixColumns();
        } else if (ns == QLatin1String(kRowNamespace) && name == QLatin1String("row") && sawData) {
            for (const QXmlStreamAttribute& a : attributes) {
                if (!a.namespaceUri().isEmpty())
                    continue;
                const auto it = byAttribute.constFind(a.name().toString());
                if (it == byAttribute.constEnd())
                    continue;
                const Recordset::Column& column = result.columns()[*it];
                std::optional<QVariant> v = convert(a.value().toString(), column.type);
                if (!v)
                    return fail(QStringLiteral("the value \"%1\" of column %2 is not of type %3")
                                    .arg(a.value().toString(), column.name, column.type));
                cells.push_back({*it, std::move(*v)});
            }
            result.addRow(cells);
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (!sawSchema || !sawData)
        return fail(sawSchema ? QStringLiteral("it has no data section") : QStringLiteral("it has no schema"));
    result.squeeze();
    return result;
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
