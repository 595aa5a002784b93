#include "webservice/AnswerReader.h"

#include "platform/OutsideText.h"
#include "webservice/ServiceProtocol.h"

namespace webservice {

namespace {

// A run of text longer than this gets an empty comment put into it.
constexpr qsizetype kTextSlice = qsizetype{16} * 1024;
// As much of an answer as a message quotes of it, with room for wide
// characters.
constexpr qsizetype kQuotedBytes = 4 * platform::kShownOutsideChars + 4;
// As much of a fault as is kept.
constexpr qsizetype kFaultChars = 4 * platform::kShownOutsideChars;

bool isReferenceChar(char16_t c)
{
    return c >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#'
           || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

bool blank(QStringView text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

} // namespace

AnswerReader::AnswerReader(ResultText result) : m_result(std::move(result)) {}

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
    if (m_head.size() < kQuotedBytes)
        m_head += bytes.first(std::min(bytes.size(), kQuotedBytes - m_head.size()));
    const QString text = m_decoder.decode(bytes);
    if (m_decoder.hasError())
        return unreadable();
    if (m_ended)
        return blank(text) || unreadable();
    QString out;
    if (!scan(text, out))
        return m_guard.refusal() == XmlGuard::Refusal::DocumentType ? refuseDocumentType() : unreadable();
    m_reader.addData(out);
    return drain();
}

bool AnswerReader::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (!m_ended)
        return unreadable();
    if (!m_resultSeen) {
        m_error = m_fault.isEmpty()
                      ? QStringLiteral("The web service's answer holds no result.")
                      : QStringLiteral("The web service refused the request: ") + platform::shownOutsideText(m_fault);
        return false;
    }
    return true;
}

bool AnswerReader::scan(QStringView text, QString& out)
{
    out.reserve(text.size() + 16);
    qsizetype copied = 0; // text[0, copied) is in `out`
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (m_guard.markup() == XmlGuard::Markup::None && c != u'<') {
            if (m_inReference) {
                m_inReference = c != u';' && isReferenceChar(c);
            } else if (c == u'&') {
                m_inReference = true;
            } else if (m_textRun >= kTextSlice && c != u'\n' && !QChar::isLowSurrogate(c)) {
                // Between two whole characters, outside any reference, and
                // not between CR and LF, which would read as two line ends.
                out.append(text.sliced(copied, i - copied));
                out.append(QLatin1String("<!---->"));
                copied = i;
                m_textRun = 0;
            }
            ++m_textRun;
            continue;
        }
        if (!m_guard.next(c) || m_guard.markupLength() > kMaxMarkupChars)
            return false;
        m_inReference = false;
        m_textRun = 0;
    }
    out.append(text.sliced(copied));
    return true;
}

bool AnswerReader::drain()
{
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (!XmlGuard::allowed(token))
            return refuseDocumentType();
        if (XmlGuard::produced(m_reader) > kMaxMarkupChars)
            return unreadable();
        switch (token) {
        case QXmlStreamReader::Invalid:
            if (m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                return unreadable();
            return true;
        case QXmlStreamReader::StartElement:
            if (++m_depth > kMaxDepth)
                return unreadable();
            if (!m_resultSeen && m_resultDepth == 0 && m_reader.name() == QLatin1String(protocol::kResult))
                m_resultDepth = m_depth;
            else if (m_fault.isEmpty() && m_faultDepth == 0 && m_reader.name() == QLatin1String("faultstring"))
                m_faultDepth = m_depth;
            break;
        case QXmlStreamReader::EndElement:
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
                if (!m_result(m_reader.text(), &why)) {
                    m_error = why;
                    return false;
                }
            }
            if (m_faultDepth > 0 && m_fault.size() < kFaultChars)
                m_fault += m_reader.text().left(kFaultChars - m_fault.size());
            break;
        case QXmlStreamReader::EndDocument: m_ended = true; return true;
        default: break;
        }
    }
    return true;
}

} // namespace webservice
