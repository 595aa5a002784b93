#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Document types a hostile peer puts into a request or an answer, each with
// the references that would have a reader expand what it declares. Read as
// declared, the first would make a reader produce 80 million characters from
// a document of 64 KB, the second ten billion, and the fifth 160 million
// before the reader even reports the document type.
namespace hostilexml {

struct DocumentType {
    QString name;
    QString declaration; // "<!DOCTYPE root ...>", for a document whose root is `root`
    QString references;  // where the document's text or a value would carry them
};

// `localFile` is a file that external entities name: nothing may read it.
inline QList<DocumentType> documentTypes(const QString& root, const QString& localFile)
{
    const QString big(4000, QLatin1Char('A'));
    QString nested = QStringLiteral("<!ENTITY n0 \"AAAAAAAAAA\">");
    for (int i = 1; i < 10; ++i)
        nested += QStringLiteral("<!ENTITY n%1 \"%2\">").arg(i).arg(QStringLiteral("&n%1;").arg(i - 1).repeated(10));
    const QString file = QUrl::fromLocalFile(localFile).toString();
    const QString open = QStringLiteral("<!DOCTYPE ") + root;
    return {
        {QStringLiteral("an internal entity referred to many times"),
         open + QStringLiteral(" [<!ENTITY e \"") + big + QStringLiteral("\">]>"),
         QStringLiteral("&e;").repeated(20000)},
        {QStringLiteral("entities nested in entities"), open + QStringLiteral(" [") + nested + QStringLiteral("]>"),
         QStringLiteral("&n9;")},
        {QStringLiteral("an external entity naming a local file"),
         open + QStringLiteral(" [<!ENTITY e SYSTEM \"") + file + QStringLiteral("\">]>"), QStringLiteral("&e;")},
        {QStringLiteral("an external document type naming a local file"),
         open + QStringLiteral(" SYSTEM \"") + file + QStringLiteral("\">"), QStringLiteral("&e;")},
        {QStringLiteral("a parameter entity referred to many times"),
         open + QStringLiteral(" [<!ENTITY % p \"<!ENTITY e '") + big + QStringLiteral("'>\">")
             + QStringLiteral("%p;").repeated(40000) + QStringLiteral("]>"),
         QStringLiteral("&e;")},
        {QStringLiteral("a document type with no entities"), open + QStringLiteral(">"), QString()},
    };
}

} // namespace hostilexml
