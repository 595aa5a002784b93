#include "webservice/XmlGuard.h"

namespace webservice {

QString XmlGuard::describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::DocumentType: return QStringLiteral("it declares a document type, which is not read");
    case Refusal::Attributes: return QStringLiteral("a tag has more than %1 attributes").arg(kMaxAttributes);
    case Refusal::None: break;
    }
    return {};
}

namespace {

const QByteArray kComment("!--");
const QByteArray kCData("![CDATA[");

} // namespace

bool XmlGuard::scan(QStringView text)
{
    for (const QChar c : text) {
        if (!next(c.unicode()))
            return false;
    }
    return true;
}

bool XmlGuard::step(char16_t c)
{
    if (m_refusal != Refusal::None)
        return false;
    if (m_markup == Markup::None) {
        if (c == u'<') {
            m_markup = Markup::Opening;
            m_opening.clear();
            m_markupLength = 1;
        }
        return true;
    }
    ++m_markupLength;
    bool ends = false;
    switch (m_markup) {
    case Markup::Opening:
        // What follows "<" names the kind: "?" an instruction, "!--" a
        // comment, "![CDATA[" a CDATA section, any other "!" a declaration,
        // anything else an element's tag.
        m_opening += c < 0x80 ? char(c) : '\x80';
        if (m_opening == kComment) {
            m_markup = Markup::Comment;
        } else if (m_opening == kCData) {
            m_markup = Markup::CData;
        } else if (m_opening == "?") {
            m_markup = Markup::Instruction;
        } else if (m_opening.startsWith('!')) {
            if (!kComment.startsWith(m_opening) && !kCData.startsWith(m_opening)) {
                m_refusal = Refusal::DocumentType;
                return false;
            }
        } else {
            m_markup = Markup::Tag;
            m_quote = 0;
            m_attributes = 0;
            ends = tagEnds(c);
        }
        m_last[0] = m_last[1] = 0;
        break;
    case Markup::Tag:
        ends = tagEnds(c);
        if (m_attributes > kMaxAttributes) {
            m_refusal = Refusal::Attributes;
            return false;
        }
        break;
    case Markup::Comment: ends = c == u'>' && m_last[0] == u'-' && m_last[1] == u'-'; break;
    case Markup::CData: ends = c == u'>' && m_last[0] == u']' && m_last[1] == u']'; break;
    case Markup::Instruction: ends = c == u'>' && m_last[1] == u'?'; break;
    case Markup::None: break;
    }
    m_last[0] = m_last[1];
    m_last[1] = c;
    if (ends) {
        m_markup = Markup::None;
        m_markupLength = 0;
    }
    return true;
}

bool XmlGuard::tagEnds(char16_t c)
{
    if (m_quote != 0) {
        if (c == m_quote)
            m_quote = 0;
        return false;
    }
    if (c == u'"' || c == u'\'')
        m_quote = c;
    else if (c == u'=')
        ++m_attributes;
    return c == u'>';
}

qsizetype XmlGuard::produced(const QXmlStreamReader& reader)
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

qsizetype XmlGuard::produced(const QXmlStreamReader& reader, const QXmlStreamAttributes& attributes)
{
    qsizetype n = reader.qualifiedName().size();
    for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
        n += d.prefix().size() + d.namespaceUri().size();
    for (const QXmlStreamAttribute& a : attributes)
        n += a.qualifiedName().size() + a.value().size();
    return n;
}

} // namespace webservice
