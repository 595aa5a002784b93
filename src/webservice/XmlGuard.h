#pragma once

#include <QStringView>
#include <QtGlobal>

// The characters of XML from outside, checked before the XML reader has them.
//
// QXmlStreamReader reports a document type as one token once it has read all
// of it, and it expands the parameter entities of the internal subset on the
// way: 184 KB of document type held 490 MB for 16 s before the reader said a
// word. So no document type may reach it, and the check must not hang on
// knowing where some other markup ends: a scanner that thinks a comment has
// ended where the reader does not can be walked past. The rule here needs no
// such knowledge. In XML a raw "<" stands nowhere in text or in a value, so
// "<!" is the start of a comment ("<!--"), a CDATA section ("<![CDATA[") or a
// declaration, or it stands inside a comment, an instruction or a CDATA
// section, which neither end of the exchange ever writes around "<!". So
// every "<!" that goes on otherwise is refused, wherever it stands, at its
// third character: the reader is handed nothing past the "<!".
//
// A tag's attributes are counted the same way: the reader compares each with
// all before it, so 23,000 attributes in one tag of 240 KB took 0.74 s. Every
// raw "<" that opens neither a declaration nor an instruction begins a tag's
// shape, which ends at its ">" outside a quoted value, or at the next raw "<".
// A real tag lies whole between its "<" and the next raw "<" (the reader
// refuses "<" in a name or a value), so its shape is the tag itself and its
// "=" outside quoted values are at least its attributes; a shape that begins
// inside a comment or a CDATA section can only count too many, which refuses.
// The shape's length, from its "<", bounds what the reader holds of a tag.
namespace webservice {

class XmlGuard {
public:
    enum class Refusal { None, DocumentType, Attributes };
    // What the characters after a "<" opened, told at the character that
    // makes it plain.
    enum class Opened { Nothing, Tag, Comment, CData, Instruction };

    // The most attributes (namespace declarations included) one tag may
    // have: a row of the widest rowset read has 255.
    static constexpr int kMaxAttributes = 512;

    // Reads the next character (a UTF-16 unit) ahead of the XML reader; false,
    // from then on, once "<!" goes on as neither a comment nor a CDATA
    // section, or a tag's shape has too many attributes.
    bool next(char16_t c)
    {
        m_opened = Opened::Nothing;
        // Text, the inside of other markup and the plain characters of a tag,
        // most of what is read, take this step alone.
        if (m_opening == 0) {
            if (!m_tag) {
                if (c != u'<')
                    return true;
            } else if (c != u'<' && (m_quote != 0 ? c != m_quote : c != u'"' && c != u'\'' && c != u'=' && c != u'>')) {
                ++m_tagLength;
                return true;
            }
        }
        return step(c);
    }
    bool scan(QStringView text);

    Refusal refusal() const { return m_refusal; }
    // What the character last read opened.
    Opened opened() const { return m_opened; }
    // Whether a tag's shape goes on after the character last read, and its
    // characters from its "<".
    bool inTag() const { return m_tag; }
    qsizetype tagLength() const { return m_tagLength; }

private:
    bool step(char16_t c);
    bool opening(char16_t c);
    bool refuse(Refusal refusal);

    // After a "<": 1 while the next character is awaited, then the
    // characters of "<!--" or "<![CDATA[" matched so far; 0 otherwise, and
    // -1 once refused.
    int m_opening = 0;
    const char16_t* m_expected = nullptr; // "<!--" or "<![CDATA[", once "<!" has a third character
    bool m_tag = false;
    char16_t m_quote = 0; // the quote a tag's value is in
    int m_attributes = 0; // in the current tag's shape: its "=" outside quoted values
    qsizetype m_tagLength = 0;
    Opened m_opened = Opened::Nothing;
    Refusal m_refusal = Refusal::None;
};

} // namespace webservice
