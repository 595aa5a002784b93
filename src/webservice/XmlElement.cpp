/*
 * Writes an XmlElement tree as XML text and reads XML text back into one. serialise() walks the
 * tree with write(), passing down the prefix bindings in force and declaring a namespace only
 * where it is not already bound. parse() feeds the text to a GuardedXmlReader and builds an
 * element at each start tag. A stack of open elements makes each new element a child of the
 * innermost open one.
 */
#include "webservice/XmlElement.h"

#include "webservice/GuardedXmlReader.h"

namespace webservice {

namespace {

using Scope = QList<QPair<QString, QString>>;

QString prefixOf(const QString& qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qualifiedName.left(colon);
}

// Searches the newest binding first, so an inner declaration hides an outer one for the same
// prefix; an unbound prefix matches only when both prefix and URI are empty.
bool inScope(const Scope& scope, const QString& prefix, const QString& uri)
{
    for (qsizetype i = scope.size() - 1; i >= 0; --i) {
        if (scope[i].first == prefix)
            return scope[i].second == uri;
    }
    return prefix.isEmpty() && uri.isEmpty();
}

QString escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // Double quotes are escaped only in attribute values, which are always written inside
        // double quotes; text keeps them as they are.
        case '"':
            if (attribute) {
                out += QLatin1String("&quot;");
                break;
            }
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

// scope is taken by value, so declarations made for this element reach its children but never its
// siblings.
void write(const XmlElement& e, Scope scope, QString& out)
{
    out += QLatin1Char('<') + e.qualifiedName;
    auto declare = [&](const QString& prefix, const QString& uri) {
        out +=
            prefix.isEmpty() ? QStringLiteral(" xmlns=\"") : QStringLiteral(" xmlns:") + prefix + QStringLiteral("=\"");
        out += escape(uri, true) + QLatin1Char('"');
        scope.append({prefix, uri});
    };
    for (const auto& [prefix, uri] : e.declarations)
        declare(prefix, uri);
    const QString prefix = prefixOf(e.qualifiedName);
    // A child with the same prefix and namespace as its parent writes no new xmlns.
    if (!inScope(scope, prefix, e.namespaceUri))
        declare(prefix, e.namespaceUri);
    for (const XmlAttribute& a : e.attributes) {
        const QString attributePrefix = prefixOf(a.qualifiedName);
        // An unprefixed attribute is in no namespace, so only a prefixed one with a URI may need a
        // declaration.
        if (!a.namespaceUri.isEmpty() && !attributePrefix.isEmpty() && !inScope(scope, attributePrefix, a.namespaceUri))
            declare(attributePrefix, a.namespaceUri);
        out += QLatin1Char(' ') + a.qualifiedName + QStringLiteral("=\"") + escape(a.value, true) + QLatin1Char('"');
    }
    if (e.children.empty() && e.text.isEmpty()) {
        out += QStringLiteral("/>");
        return;
    }
    out += QLatin1Char('>');
    if (e.children.empty())
        out += escape(e.text, false);
    for (const auto& child : e.children)
        write(*child, scope, out);
    out += QStringLiteral("</") + e.qualifiedName + QLatin1Char('>');
}

} // namespace

XmlElement* XmlElement::append(std::unique_ptr<XmlElement> child)
{
    // Clearing the text keeps an element either a leaf with text or a parent of elements, which is
    // what write() relies on.
    text.clear();
    children.push_back(std::move(child));
    return children.back().get();
}

QString XmlElement::serialise() const
{
    QString out;
    write(*this, {}, out);
    return out;
}

std::unique_ptr<XmlElement> XmlElement::parse(const QString& xml, QString* error)
{
    const QString documentType = QStringLiteral("the text declares a document type, which is not read");
    GuardedXmlReader guarded;
    // The whole text is checked before reading; a refused document type gets the same wording as
    // one met while reading.
    if (!guarded.add(xml)) {
        if (error)
            *error = guarded.refusal() == GuardedXmlReader::Refusal::DocumentType
                         ? documentType
                         : GuardedXmlReader::describe(guarded.refusal());
        return nullptr;
    }
    QXmlStreamReader& reader = guarded.reader();
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    while (!reader.atEnd()) {
        guarded.readNext();
        if (guarded.refusal() != GuardedXmlReader::Refusal::None) {
            if (error)
                *error = documentType;
            return nullptr;
        }
        if (reader.isStartElement()) {
            auto element = std::make_unique<XmlElement>();
            element->qualifiedName = reader.qualifiedName().toString();
            element->namespaceUri = reader.namespaceUri().toString();
            for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
                element->declarations.append({d.prefix().toString(), d.namespaceUri().toString()});
            for (const QXmlStreamAttribute& a : reader.attributes())
                element->attributes.append(
                    {a.qualifiedName().toString(), a.namespaceUri().toString(), a.value().toString()});
            XmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->append(std::move(element));
            open.push_back(raw);
        } else if (reader.isEndElement()) {
            open.pop_back();
        } else if (reader.isCharacters() && !open.empty() && open.back()->children.empty()) {
            // Character data is kept only while the element has no children; text before a first
            // child is later cleared by append(), and text after one is skipped.
            open.back()->text += reader.text();
        }
    }
    // A reader error, or a text with no element, returns nothing, and any elements built so far
    // are freed along with root.
    if (reader.hasError() || !root) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("no element");
        return nullptr;
    }
    return root;
}

} // namespace webservice
