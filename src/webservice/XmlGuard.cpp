#include "webservice/XmlGuard.h"

namespace webservice {

namespace {

constexpr char16_t kComment[] = u"<!--";
constexpr char16_t kCData[] = u"<![CDATA[";

} // namespace

bool XmlGuard::scan(QStringView text)
{
    for (const QChar c : text) {
        if (!next(c.unicode()))
            return false;
    }
    return true;
}

bool XmlGuard::refuse(Refusal refusal)
{
    m_refusal = refusal;
    m_opening = -1;
    m_tag = false;
    return false;
}

bool XmlGuard::step(char16_t c)
{
    if (m_refusal != Refusal::None)
        return false;
    // Once "<!" has been read, whatever does not go on as a comment or a
    // CDATA section is refused, a "<" too.
    if (m_opening >= 2)
        return opening(c);
    if (c == u'<') {
        // Every raw "<" ends a tag's shape and opens something new.
        m_tag = false;
        m_opening = 1;
        return true;
    }
    if (m_opening == 1)
        return opening(c);
    // Within a tag's shape: a quote, "=" or ">".
    ++m_tagLength;
    if (m_quote != 0) {
        m_quote = 0; // the fast step took every other character
    } else if (c == u'"' || c == u'\'') {
        m_quote = c;
    } else if (c == u'=') {
        if (++m_attributes > kMaxAttributes)
            return refuse(Refusal::Attributes);
    } else {
        m_tag = false; // ">"
    }
    return true;
}

bool XmlGuard::opening(char16_t c)
{
    if (m_opening == 1) {
        if (c == u'!') {
            m_opening = 2;
            m_expected = nullptr;
            return true;
        }
        m_opening = 0;
        if (c == u'?') {
            m_opened = Opened::Instruction;
            return true;
        }
        // Anything else begins a tag's shape: a start or an end tag, or
        // what the reader refuses at once.
        m_tag = true;
        m_quote = 0;
        m_attributes = 0;
        m_tagLength = 1;
        const bool read = next(c);
        m_opened = Opened::Tag;
        return read;
    }
    if (m_expected == nullptr)
        m_expected = c == u'-' ? kComment : kCData;
    if (c != m_expected[m_opening])
        return refuse(Refusal::DocumentType);
    if (m_expected[++m_opening] == 0) {
        m_opened = m_expected == kComment ? Opened::Comment : Opened::CData;
        m_opening = 0;
    }
    return true;
}

} // namespace webservice
