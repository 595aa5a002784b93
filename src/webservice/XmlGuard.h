#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

// What every reader of XML that comes from outside holds to, at both ends of
// the exchange: a document type is refused before anything in it is expanded
// or looked up, so no entity the sender declares is ever expanded and nothing
// an entity names (a file, an address) is ever read. Each reader also bounds
// the characters a token gives, not only those it was read from.
//
// QXmlStreamReader reports a document type as one token once it has read all
// of it, and it expands the parameter entities of the internal subset on the
// way: 184 KB of document type held 490 MB for 16 s before the reader said a
// word. So its characters are scanned ahead of the reader, by XML's own rules
// for where markup begins and ends (tags and their quoted values, comments,
// CDATA sections, processing instructions), and a declaration is refused
// where it opens; the text "<!DOCTYPE" within a comment, a CDATA section or a
// value, or escaped as "&lt;!DOCTYPE", is no declaration and reads as before.
// The reader's own report of a document type, or of an entity reference, is
// refused as well.
//
// A tag's attributes are counted too: the reader compares each with all
// before it, so 23,000 attributes in one tag of 240 KB took 0.74 s.
namespace webservice {

class XmlGuard {
public:
    enum class Markup { None, Opening, Tag, Comment, CData, Instruction };
    enum class Refusal { None, DocumentType, Attributes };

    // The most attributes (namespace declarations included) one tag may
    // have: a row of the widest rowset read has 255.
    static constexpr int kMaxAttributes = 512;

    // Reads the next character (a UTF-16 unit) ahead of the XML reader; false,
    // from then on, once it opens a declaration ("<!" that begins neither a
    // comment nor a CDATA section, which outside a document type only a
    // document type can be), or a tag has too many attributes.
    bool next(char16_t c)
    {
        // Text outside markup and the plain characters of a tag, most of
        // what is read, take this step alone.
        if (m_refusal == Refusal::None) {
            if (m_markup == Markup::None && c != u'<')
                return true;
            if (m_markup == Markup::Tag
                && (m_quote != 0 ? c != m_quote : c != u'"' && c != u'\'' && c != u'=' && c != u'>')) {
                ++m_markupLength;
                return true;
            }
        }
        return step(c);
    }
    bool scan(QStringView text);

    Refusal refusal() const { return m_refusal; }
    // A refusal as the end of a sentence that names the text ("it declares
    // …" / "a tag has …"); empty for none.
    static QString describe(Refusal refusal);
    Markup markup() const { return m_markup; }
    // Characters read since the current markup's "<"; 0 outside markup.
    qsizetype markupLength() const { return m_markupLength; }

    // Whether a token may be read on: neither a document type nor an entity
    // reference, which only a document type can declare.
    static bool allowed(QXmlStreamReader::TokenType token)
    {
        return token != QXmlStreamReader::DTD && token != QXmlStreamReader::EntityReference;
    }
    // The characters the reader's current token gave: its names, namespace
    // declarations, attribute values, text. Without a document type no token
    // gives more than the characters it was read from.
    static qsizetype produced(const QXmlStreamReader& reader);
    // The same for a start tag whose attributes the caller has taken.
    static qsizetype produced(const QXmlStreamReader& reader, const QXmlStreamAttributes& attributes);

private:
    bool step(char16_t c);
    // The next character of a tag, in or out of a quoted value: whether it
    // ends the tag.
    bool tagEnds(char16_t c);

    Markup m_markup = Markup::None;
    QByteArray m_opening; // the characters after "<", until the markup's kind is known
    qsizetype m_markupLength = 0;
    char16_t m_quote = 0;        // the quote a tag's value is in
    char16_t m_last[2] = {0, 0}; // the two characters before, to find a markup's end
    int m_attributes = 0;        // in the current tag: its "=" outside quoted values
    Refusal m_refusal = Refusal::None;
};

} // namespace webservice
