#include "webservice/GuardedXmlReader.h"

namespace webservice {

namespace {

thread_local qint64 t_handed = 0;

// What ends a run of text for the XML reader and is no part of the document.
constexpr QStringView kSlice = u"<!---->";

// Past this many characters "&..." is no reference the reader knows (the
// longest it reads is a character reference such as "&#x10FFFF;", and
// without a document type no entity but XML's five is known), so long text
// is sliced within it.
constexpr int kLongestReference = 64;

bool isReferenceChar(char16_t c)
{
    return c >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#'
           || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

GuardedXmlReader::Refusal refusalOf(const XmlGuard& guard)
{
    return guard.refusal() == XmlGuard::Refusal::Attributes ? GuardedXmlReader::Refusal::Attributes
                                                            : GuardedXmlReader::Refusal::DocumentType;
}

} // namespace

GuardedXmlReader::GuardedXmlReader(qsizetype textSlice, qsizetype maxMarkup)
    : m_textSlice(textSlice)
    , m_maxMarkup(maxMarkup)
{
}

QString GuardedXmlReader::describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::DocumentType: return QStringLiteral("it declares a document type, which is not read");
    case Refusal::Attributes: return QStringLiteral("a tag has more than %1 attributes").arg(XmlGuard::kMaxAttributes);
    case Refusal::LongMarkup: return QStringLiteral("a tag, comment or section is too long to be read");
    case Refusal::None: break;
    }
    return {};
}

qint64 GuardedXmlReader::handedOnThisThread()
{
    return t_handed;
}

void GuardedXmlReader::hand(QStringView text)
{
    if (text.isEmpty())
        return;
    // As a QString, so that the reader keeps to UTF-16 whatever encoding
    // the text's declaration names.
    m_reader.addData(text.toString());
    m_handed += text.size();
    t_handed += text.size();
}

bool GuardedXmlReader::add(QStringView text)
{
    if (m_refusal != Refusal::None)
        return false;
    if (m_textSlice > 0)
        return slice(text);
    qsizetype scanned = 0;
    while (scanned < text.size() && m_guard.next(text[scanned].unicode()))
        ++scanned;
    hand(text.first(scanned));
    if (scanned < text.size())
        m_refusal = refusalOf(m_guard);
    return m_refusal == Refusal::None;
}

bool GuardedXmlReader::slice(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype copied = 0; // text[0, copied) is in `out`
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (m_markup == Markup::Text && c != u'<') {
            if (m_reference > 0) {
                m_reference = c != u';' && isReferenceChar(c) && m_reference < kLongestReference ? m_reference + 1 : 0;
            } else if (c == u'&') {
                m_reference = 1;
            } else if (m_textRun >= m_textSlice && !(c == u'\n' && m_afterCr) && !QChar::isLowSurrogate(c)) {
                // Between two whole characters, outside any reference, and
                // not between CR and LF, which would read as two line ends.
                out.append(text.sliced(copied, i - copied));
                out.append(kSlice);
                m_guard.scan(kSlice);
                copied = i;
                m_textRun = 0;
            }
            ++m_textRun;
            m_afterCr = c == u'\r';
        } else {
            m_reference = 0;
            m_textRun = 0;
            m_afterCr = false;
        }
        if (!m_guard.next(c)) {
            m_refusal = refusalOf(m_guard);
            break;
        }
        if (m_markup != Markup::Text || c == u'<') {
            follow(c);
            if (m_markupLength > m_maxMarkup) {
                m_refusal = Refusal::LongMarkup;
                break;
            }
        }
    }
    out.append(text.sliced(copied, i - copied));
    hand(out);
    return m_refusal == Refusal::None;
}

// Where comments, CDATA sections and instructions end is followed only to
// put comments into long text and to bound markup; the guard's refusals do
// not rest on it. It ends each as XML does, at the first "-->", "]]>" or
// "?>" after the opening, and a tag where the guard's shape of it ends. The
// XML reader can stand elsewhere only past a fault it stops at: "--" within
// a comment, an instruction with no name, "<" in a tag, "?>" quoted in the
// XML declaration (none of its values may hold one, and the "<" of the
// comment put into the text after it stops the reader within the slice).
// Whatever it makes of what it is handed, AnswerReader refuses once it holds
// more than the longest markup of a token, and each token's size is bounded
// by what it gives (produced()).
void GuardedXmlReader::follow(char16_t c)
{
    // The characters of a markup's opening never count towards its end:
    // "<!--->" is no whole comment, nor "<?>" an instruction.
    auto enter = [this](Markup markup) {
        m_markup = markup;
        m_last[0] = m_last[1] = 0;
    };
    bool ends = false;
    switch (m_markup) {
    case Markup::Text:
        m_markup = Markup::Opening;
        m_markupLength = 1;
        return;
    case Markup::Opening:
        ++m_markupLength;
        if (c == u'<') {
            m_markupLength = 1;
            return;
        }
        switch (m_guard.opened()) {
        case XmlGuard::Opened::Nothing: return;
        case XmlGuard::Opened::Tag: m_markup = Markup::Tag; return;
        case XmlGuard::Opened::Comment: enter(Markup::Comment); return;
        case XmlGuard::Opened::CData: enter(Markup::CData); return;
        case XmlGuard::Opened::Instruction: enter(Markup::Instruction); return;
        }
        return;
    case Markup::Tag:
        // A tag is the guard's shape of it.
        if (m_guard.inTag()) {
            m_markupLength = m_guard.tagLength();
            return;
        }
        ends = true;
        break;
    case Markup::Comment: ends = c == u'>' && m_last[0] == u'-' && m_last[1] == u'-'; break;
    case Markup::CData: ends = c == u'>' && m_last[0] == u']' && m_last[1] == u']'; break;
    case Markup::Instruction: ends = c == u'>' && m_last[1] == u'?'; break;
    }
    ++m_markupLength;
    m_last[0] = m_last[1];
    m_last[1] = c;
    if (ends) {
        m_markup = Markup::Text;
        m_markupLength = 0;
        // A "<" that ends a tag's shape opens the next markup.
        if (c == u'<')
            follow(c);
    }
}

QXmlStreamReader::TokenType GuardedXmlReader::readNext()
{
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
        m_refusal = Refusal::DocumentType;
        m_reader.raiseError(describe(Refusal::DocumentType));
        return QXmlStreamReader::Invalid;
    }
    if (token != QXmlStreamReader::Invalid)
        m_tokenEnd = m_reader.characterOffset();
    return token;
}

qsizetype GuardedXmlReader::produced(const QXmlStreamReader& reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement: return produced(reader, reader.attributes());
    case QXmlStreamReader::EndElement: return reader.qualifiedName().size();
    case QXmlStreamReader::ProcessingInstruction:
        return reader.processingInstructionTarget().size() + reader.processingInstructionData().size();
    case QXmlStreamReader::Characters:
    case QXmlStreamReader::Comment:
    case QXmlStreamReader::DTD:
    case QXmlStreamReader::EntityReference: return reader.text().size();
    default: return 0;
    }
}

qsizetype GuardedXmlReader::produced(const QXmlStreamReader& reader, const QXmlStreamAttributes& attributes)
{
    qsizetype n = reader.qualifiedName().size();
    for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
        n += d.prefix().size() + d.namespaceUri().size();
    for (const QXmlStreamAttribute& a : attributes)
        n += a.qualifiedName().size() + a.value().size();
    return n;
}

} // namespace webservice
