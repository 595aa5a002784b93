#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// A small XML element tree: what the SOAP client builds its envelope in.
// Serialised the way the desktop XML library of the original platform wrote
// it (double-quoted attributes, empty elements as "<a/>", a namespace
// declared where an element's namespace is not yet in scope).
namespace webservice {

struct XmlAttribute {
    QString qualifiedName;
    QString namespaceUri;
    QString value;
};

struct XmlElement {
    QString qualifiedName;
    QString namespaceUri;
    QList<QPair<QString, QString>> declarations; // prefix ("" = default), URI; written as they stand
    QList<XmlAttribute> attributes;
    QString text; // used when the element has no children
    std::vector<std::unique_ptr<XmlElement>> children;

    XmlElement* append(std::unique_ptr<XmlElement> child);
    QString serialise() const;

    // Parses one document and returns its root element, or nothing; a
    // document that declares a document type is refused unread.
    static std::unique_ptr<XmlElement> parse(const QString& xml, QString* error = nullptr);
};

} // namespace webservice
