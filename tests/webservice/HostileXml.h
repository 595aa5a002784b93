#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Document types a hostile peer puts into a request or an answer, each with
// the references that would have a reader expand what it declares, and the
// markup it puts around one so that a guard which must know where that
// markup ends is walked past it. Read as declared, the first would make a
// reader produce 80 million characters from a document of 64 KB, the second
// ten billion, and the fifth and sixth 160 million before the reader even
// reports the document type.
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
        {QStringLiteral("a parameter entity written with double quotes only"),
         open + QStringLiteral(" [<!ENTITY % p \"<!ENTITY e &#34;") + big + QStringLiteral("&#34;>\">")
             + QStringLiteral("%p;").repeated(40000) + QStringLiteral("]>"),
         QStringLiteral("&e;")},
        {QStringLiteral("a document type with no entities"), open + QStringLiteral(">"), QString()},
    };
}

// What stands around a document type: `before` it and `after` it. Some can
// stand only before the root element (an XML declaration, a byte-order
// mark), CDATA only within an element; the rest anywhere. The last rows hold
// the declaration itself within a comment, an instruction or CDATA, where it
// is text to XML but is refused all the same: neither end writes "<!" there.
struct Surrounding {
    enum Where { Anywhere, BeforeTheRoot, WithinAnElement };
    QString name;
    QString before;
    QString after;
    Where where = Anywhere;
};

inline QList<Surrounding> surroundings()
{
    using S = Surrounding;
    return {
        {QStringLiteral("nothing"), QString(), QString()},
        // "<!---><a b='-->" is one comment; a guard that counted the
        // opening's last dash towards its end once read on from "<!--->",
        // took "<a b='" for a tag and the declaration for its quoted value.
        {QStringLiteral("a comment whose opening ends in a dash, holding a tag's opening"),
         QStringLiteral("<!---><a b='-->"), QStringLiteral("<!--'-->")},
        {QStringLiteral("an empty comment"), QStringLiteral("<!---->"), QString()},
        {QStringLiteral("a comment of dashes and blanks"), QStringLiteral("<!-- - -->"), QString()},
        {QStringLiteral("a comment holding a tag's opening"), QStringLiteral("<!-- <a b=\" -->"),
         QStringLiteral("<!-- \" -->")},
        {QStringLiteral("a processing instruction"), QStringLiteral("<?velmora a='?' <b c='?>"),
         QStringLiteral("<?velmora '?>")},
        {QStringLiteral("an XML declaration"), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QString(),
         S::BeforeTheRoot},
        {QStringLiteral("white space"), QStringLiteral(" \r\n\t"), QStringLiteral("\n")},
        {QStringLiteral("a byte-order mark"), QStringLiteral("\uFEFF"), QString(), S::BeforeTheRoot},
        {QStringLiteral("CDATA"), QStringLiteral("<![CDATA[<a b=']]>"), QStringLiteral("<![CDATA[']]>"),
         S::WithinAnElement},
        {QStringLiteral("within a comment"), QStringLiteral("<!-- "), QStringLiteral(" -->")},
        {QStringLiteral("within a processing instruction"), QStringLiteral("<?velmora "), QStringLiteral("?>")},
        {QStringLiteral("within CDATA"), QStringLiteral("<![CDATA["), QStringLiteral("]]>"), S::WithinAnElement},
    };
}

} // namespace hostilexml
