/*
 * Reads a GetData answer piece by piece. feed decodes each chunk as UTF-8 and keeps the first
 * bytes for error messages, then passes the text to the guarded XML reader. drain walks the tokens
 * and tracks element depth, so that the first result element's text goes to the callback and the
 * first faultstring is collected. Once an error is set, both feed and finish return false. finish
 * is called after the last feed and succeeds only if the document ended and a result was seen.
 */
#include "webservice/AnswerReader.h"

#include "platform/OutsideText.h"
#include "webservice/ServiceProtocol.h"

namespace webservice {

namespace {

// As much of an answer as a message quotes of it, with room for wide
// characters.
constexpr qsizetype kQuotedBytes = 4 * platform::kShownOutsideChars + 4;
// As much of a fault as is kept.
constexpr qsizetype kFaultChars = 4 * platform::kShownOutsideChars;

// Only XML's four whitespace characters count. An empty text is blank.
bool blank(QStringView text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

} // namespace

AnswerReader::AnswerReader(ResultText result) : m_result(std::move(result)) {}

// Always returns false, so callers can return it directly.
bool AnswerReader::unreadable()
{
    m_error = QStringLiteral("Failed to load the response text: \r\n")
              + platform::shownOutsideText(QString::fromUtf8(m_head));
    return false;
}

bool AnswerReader::refuseDocumentType()
{
    m_error = QStringLiteral("The web service's answer declares a document type, which the program does not read: "
                             "\r\n")
              + platform::shownOutsideText(QString::fromUtf8(m_head));
    return false;
}

bool AnswerReader::feed(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    // The head stops growing at kQuotedBytes: with three bytes of room left, only the first three
    // bytes of the chunk are kept.
    if (m_head.size() < kQuotedBytes)
        m_head += bytes.first(std::min(bytes.size(), kQuotedBytes - m_head.size()));
    const QString text = m_decoder.decode(bytes);
    if (m_decoder.hasError())
        return unreadable();
    // After the document has ended, only whitespace may follow.
    if (m_ended)
        return blank(text) || unreadable();
    if (!m_xml.add(text))
        return m_xml.refusal() == GuardedXmlReader::Refusal::DocumentType ? refuseDocumentType() : unreadable();
    return drain();
}

bool AnswerReader::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (!m_ended)
        return unreadable();
    if (!m_resultSeen) {
        // With no result, a collected fault becomes the reason the request failed.
        m_error = m_fault.isEmpty()
                      ? QStringLiteral("The web service's answer holds no result.")
                      : QStringLiteral("The web service refused the request: ") + platform::shownOutsideText(m_fault);
        return false;
    }
    return true;
}

bool AnswerReader::drain()
{
    QXmlStreamReader& reader = m_xml.reader();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (m_xml.refusal() == GuardedXmlReader::Refusal::DocumentType)
            return refuseDocumentType();
        // This bounds what a token expands to, not only what it was read from.
        if (GuardedXmlReader::produced(reader) > kMaxMarkupChars)
            return unreadable();
        switch (token) {
        case QXmlStreamReader::Invalid:
            // A premature end only means that more bytes are needed.
            if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return unreadable();
            // Whatever the reader makes of what it was handed, it holds no
            // more of one token than the longest markup.
            return m_xml.unfinished() <= kMaxMarkupChars || unreadable();
        case QXmlStreamReader::StartElement:
            if (++m_depth > kMaxDepth)
                return unreadable();
            // The result's depth is recorded only once. While it is nonzero, a nested element of
            // the same name is not taken as a new result.
            if (!m_resultSeen && m_resultDepth == 0 && reader.name() == QLatin1String(protocol::kResult))
                m_resultDepth = m_depth;
            else if (m_fault.isEmpty() && m_faultDepth == 0 && reader.name() == QLatin1String("faultstring"))
                m_faultDepth = m_depth;
            break;
        case QXmlStreamReader::EndElement:
            // Equal depth marks the end of the element that started the capture.
            if (m_depth == m_resultDepth) {
                m_resultDepth = 0;
                m_resultSeen = true;
            }
            if (m_depth == m_faultDepth)
                m_faultDepth = 0;
            --m_depth;
            break;
        case QXmlStreamReader::Characters:
            // The text of the elements within them counts too.
            if (m_resultDepth > 0) {
                QString why;
                if (!m_result(reader.text(), &why)) {
                    m_error = why;
                    return false;
                }
            }
            // The fault is cut to kFaultChars across all its pieces.
            if (m_faultDepth > 0 && m_fault.size() < kFaultChars)
                m_fault += reader.text().left(kFaultChars - m_fault.size());
            break;
        // Returns without reading further tokens. Any later feed only accepts whitespace.
        case QXmlStreamReader::EndDocument: m_ended = true; return true;
        default: break;
        }
    }
    return true;
}

} // namespace webservice
