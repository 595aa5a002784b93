#pragma once

#include "webservice/XmlGuard.h"

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

// What every reader of XML that comes from outside reads through, at both
// ends of the exchange: a QXmlStreamReader that is handed a text only as far
// as XmlGuard lets it (the characters before a refused one, never one past
// it), and whose own report of a document type or of an entity reference,
// which only a document type can declare, stops the reading too. So no
// entity the sender declares is ever expanded and nothing an entity names (a
// file, an address) is ever read. Each reader also bounds the characters a
// token gives (produced()), not only those it was read from.
namespace webservice {

class GuardedXmlReader {
public:
    enum class Refusal { None, DocumentType, Attributes, LongMarkup };

    // A reader of a whole text, or of pieces whose tokens its caller bounds.
    GuardedXmlReader() = default;
    // A reader of a text that comes in pieces and may be of any length: a
    // run of text longer than `textSlice` characters gets an empty comment
    // put into it now and then, which ends the XML reader's text there (it
    // would otherwise hold a text whole, however long), and markup (a tag, a
    // comment, a CDATA section, an instruction) longer than `maxMarkup`
    // characters is refused where it passes the bound.
    GuardedXmlReader(qsizetype textSlice, qsizetype maxMarkup);

    // Hands the XML reader the next piece of the text, up to the character
    // that is refused; false, from then on, once one was.
    bool add(QStringView text);
    // The XML reader's next token; Invalid, with the reader stopped and
    // refusal() DocumentType, at a document type or an entity reference.
    QXmlStreamReader::TokenType readNext();

    QXmlStreamReader& reader() { return m_reader; }
    const QXmlStreamReader& reader() const { return m_reader; }
    Refusal refusal() const { return m_refusal; }
    // A refusal as the end of a sentence that names the text ("it declares
    // …" / "a tag has …"); empty for none.
    static QString describe(Refusal refusal);
    // The characters handed on since the XML reader last ended a token: what
    // it holds of one it has not finished. Whatever it makes of them, it
    // holds no more.
    qsizetype unfinished() const { return m_handed - m_tokenEnd; }

    // The characters the reader's current token gave: its names, namespace
    // declarations, attribute values, text. Without a document type no token
    // gives more than the characters it was read from.
    static qsizetype produced(const QXmlStreamReader& reader);
    // The same for a start tag whose attributes the caller has taken.
    static qsizetype produced(const QXmlStreamReader& reader, const QXmlStreamAttributes& attributes);

    // The characters every guarded reader of the calling thread has handed
    // to its XML reader so far: what reading a refused text cost, counted
    // without a clock.
    static qint64 handedOnThisThread();

private:
    // Where the XML reader stands, as far as the characters tell: text, or
    // which markup, and how long that markup is so far.
    enum class Markup { Text, Opening, Tag, Comment, CData, Instruction };

    bool slice(QStringView text);
    void follow(char16_t c);
    void hand(QStringView text);

    XmlGuard m_guard;
    QXmlStreamReader m_reader;
    Refusal m_refusal = Refusal::None;
    qsizetype m_handed = 0;
    qsizetype m_tokenEnd = 0;

    qsizetype m_textSlice = 0; // 0: the text is handed on as it stands
    qsizetype m_maxMarkup = 0;
    Markup m_markup = Markup::Text;
    qsizetype m_markupLength = 0;
    char16_t m_last[2] = {0, 0}; // the markup's two characters before, after its opening
    qsizetype m_textRun = 0;     // characters of text since the last markup or comment put in
    bool m_afterCr = false;      // the text's last character was a CR
    int m_reference = 0;         // within "&...;": its characters so far
};

} // namespace webservice
