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

bool isReferenceByte(char b)
{
    const auto u = uchar(b);
    return u >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '#'
           || b == '_' || b == '-' || b == '.' || b == ':';
}

bool blank(QByteArrayView bytes)
{
    for (const char b : bytes)
        if (b != ' ' && b != '\t' && b != '\r' && b != '\n')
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

bool AnswerReader::feed(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    if (m_head.size() < kQuotedBytes)
        m_head += bytes.first(std::min(bytes.size(), kQuotedBytes - m_head.size()));
    if (m_ended)
        return blank(bytes) || unreadable();
    QByteArray out;
    if (!scan(bytes, out))
        return unreadable();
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

bool AnswerReader::scan(QByteArrayView bytes, QByteArray& out)
{
    out.reserve(bytes.size() + 16);
    qsizetype copied = 0; // bytes[0, copied) are in `out`
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (m_markup == Markup::None) {
            if (b == '<') {
                m_markup = Markup::Opening;
                m_opening.clear();
                m_markupBytes = 1;
                m_inReference = false;
                m_textRun = 0;
                continue;
            }
            if (m_inReference) {
                m_inReference = b != ';' && isReferenceByte(b);
            } else if (b == '&') {
                m_inReference = true;
            } else if (m_textRun >= kTextSlice && uchar(b) < 0x80 && b != '\n') {
                // Between two whole characters, outside any reference, and
                // not between CR and LF, which would read as two line ends.
                out.append(bytes.data() + copied, i - copied);
                out.append("<!---->");
                copied = i;
                m_textRun = 0;
            }
            ++m_textRun;
            continue;
        }
        if (++m_markupBytes > kMaxMarkupBytes)
            return false;
        bool ends = false;
        switch (m_markup) {
        case Markup::Opening: {
            m_opening += b;
            static const QByteArray comment("!--");
            static const QByteArray cdata("![CDATA[");
            if (m_opening == comment) {
                m_markup = Markup::Comment;
            } else if (m_opening == cdata) {
                m_markup = Markup::CData;
            } else if (m_opening == "?") {
                m_markup = Markup::Instruction;
            } else if (!comment.startsWith(m_opening) && !cdata.startsWith(m_opening)) {
                // An element's tag, or a declaration: both end at a ">"
                // outside quotes.
                m_markup = Markup::Tag;
                m_quote = 0;
                for (const char c : std::as_const(m_opening))
                    ends = tagEnds(c);
            }
            m_last[0] = m_last[1] = 0;
            break;
        }
        case Markup::Tag: ends = tagEnds(b); break;
        case Markup::Comment: ends = b == '>' && m_last[0] == '-' && m_last[1] == '-'; break;
        case Markup::CData: ends = b == '>' && m_last[0] == ']' && m_last[1] == ']'; break;
        case Markup::Instruction: ends = b == '>' && m_last[1] == '?'; break;
        case Markup::None: break;
        }
        m_last[0] = m_last[1];
        m_last[1] = b;
        if (ends)
            m_markup = Markup::None;
    }
    out.append(bytes.data() + copied, bytes.size() - copied);
    return true;
}

bool AnswerReader::tagEnds(char b)
{
    if (m_quote != 0) {
        if (b == m_quote)
            m_quote = 0;
        return false;
    }
    if (b == '"' || b == '\'')
        m_quote = b;
    return b == '>';
}

bool AnswerReader::drain()
{
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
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
