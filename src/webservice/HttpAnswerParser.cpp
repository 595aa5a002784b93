/*
 * Parses an HTTP/1.x answer incrementally. take() drives a step machine through the status line
 * and headers, then through either chunk size, data, end and trailers, or plain data. line()
 * gathers each line, keeping an unfinished one in m_partial across calls and failing it past a
 * bound. When the blank line ends the head, headEnded() picks the framing and decides whether the
 * connection stays usable. Every error goes through fail(), which sets Failed and clears
 * keep-alive, so take() stops at its next loop check.
 */
#include "webservice/HttpAnswerParser.h"

#include <algorithm>

namespace webservice {

namespace {

// A chunk's size in hex digits: past this many it could not be taken anyway.
constexpr qsizetype kMaxSizeDigits = 15;

bool allDigits(QByteArrayView text)
{
    // An empty text is not digits, so an empty Content-Length or status code is refused.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The comma-separated tokens of a header's value, lower-cased.
QList<QByteArray> tokens(const QByteArray& value)
{
    QList<QByteArray> out;
    for (const QByteArray& t : value.split(','))
        out << t.trimmed().toLower();
    return out;
}

} // namespace

qsizetype HttpAnswerParser::take(QByteArrayView data, QByteArray* body)
{
    qsizetype at = 0;
    // The loop stops as soon as the answer is Done or Failed, so the returned offset marks where
    // the answer ended and the caller keeps the rest.
    while (at < data.size() && (m_state == State::Head || m_state == State::Body)) {
        QByteArray text;
        switch (m_step) {
        case Step::StatusLine:
        case Step::Headers:
        case Step::Trailers:
            // The bound is what is left of one 64 KiB allowance that the status line, interim
            // heads and headers share; chunkSize() resets the count so the trailers get their own.
            // A false return means the data ran out mid-line, or the line failed.
            if (!line(data, &at, kMaxHeadBytes - m_headBytes, &text))
                break;
            // Counts two for the line ending that line() stripped, even when it was a bare LF.
            m_headBytes += text.size() + 2;
            if (m_step == Step::StatusLine)
                statusLine(text);
            else if (m_step == Step::Headers)
                headerLine(text);
            else if (text.isEmpty())
                m_state = State::Done; // trailers are read, and dropped
            break;
        case Step::ChunkSize:
            if (line(data, &at, kMaxChunkLineBytes, &text))
                chunkSize(text);
            break;
        case Step::ChunkEnd:
            // A bound of 2 admits only "\r\n" or "\n", so any byte of data past the chunk's size
            // fails. A lone "\r" that arrives without its "\n" waits in m_partial, and the step
            // stays until the line completes.
            if (line(data, &at, 2, &text) && !text.isEmpty())
                fail(QStringLiteral("a chunk of the answer does not end where its size says"));
            else if (m_partial.isEmpty())
                m_step = Step::ChunkSize;
            break;
        case Step::ChunkData:
        case Step::Data: {
            // Answers read to the close take everything; otherwise no more than what is left. For
            // example, with m_left at 10 and 25 bytes offered, 10 are taken and 15 remain for the
            // chunk's end.
            const qsizetype n = m_framing == Framing::ToClose ? data.size() - at
                                                              : qsizetype(std::min<qint64>(m_left, data.size() - at));
            body->append(data.sliced(at, n));
            at += n;
            m_bodyBytes += n;
            if (m_framing == Framing::ToClose) {
                // With no announced length, the limit is checked against the running total after
                // each append.
                if (m_bodyBytes > m_maxBody)
                    refuseAsTooLarge();
                break;
            }
            m_left -= n;
            if (m_left == 0 && m_step == Step::ChunkData)
                m_step = Step::ChunkEnd;
            else if (m_left == 0)
                m_state = State::Done;
            break;
        }
        }
    }
    return at;
}

void HttpAnswerParser::closed()
{
    // Only an answer framed by the close ends with it; one still in its head, or short of its
    // length or last chunk, fails.
    if (m_state == State::Body && m_framing == Framing::ToClose)
        m_state = State::Done;
    else if (m_state == State::Head || m_state == State::Body)
        fail(QStringLiteral("Connection closed"));
}

QByteArray HttpAnswerParser::header(QByteArrayView name) const
{
    // The first match wins, compared case-insensitively; later duplicates are not seen.
    for (const auto& [key, value] : m_headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpAnswerParser::line(QByteArrayView data, qsizetype* at, qsizetype bound, QByteArray* whole)
{
    const qsizetype end = data.indexOf('\n', *at);
    // Covers the bytes through the newline, or all that remain when none came yet; the bound
    // counts what was kept from earlier calls as well.
    const qsizetype taken = (end < 0 ? data.size() : end + 1) - *at;
    if (m_partial.size() + taken > bound) {
        if (m_step == Step::ChunkSize)
            fail(QStringLiteral("a chunk-size line of the answer is longer than %1 bytes").arg(kMaxChunkLineBytes));
        else if (m_step == Step::ChunkEnd)
            fail(QStringLiteral("a chunk of the answer does not end where its size says"));
        else
            fail(QStringLiteral("the answer's %1 are longer than %2 KiB")
                     .arg(m_step == Step::Trailers ? QStringLiteral("trailers") : QStringLiteral("headers"))
                     .arg(kMaxHeadBytes / 1024));
        return false;
    }
    m_partial.append(data.sliced(*at, taken));
    *at += taken;
    if (end < 0)
        return false;
    // Drops the "\n" and then an optional "\r", so both CRLF and a bare LF end a line.
    m_partial.chop(1);
    if (m_partial.endsWith('\r'))
        m_partial.chop(1);
    *whole = std::exchange(m_partial, {});
    return true;
}

bool HttpAnswerParser::statusLine(const QByteArray& text)
{
    // Empty lines before a status line are passed over, within the head's bound.
    if (text.isEmpty())
        return true;
    // In "HTTP/1.1 200 OK", bytes 0 to 7 are the version, byte 8 a space, bytes 9 to 11 the code,
    // and byte 12 a space or the end.
    const QByteArrayView code = text.size() >= 12 ? QByteArrayView(text).sliced(9, 3) : QByteArrayView();
    if (!text.startsWith("HTTP/1.") || text.size() < 12 || text[8] != ' ' || !allDigits(code)
        || (text.size() > 12 && text[12] != ' '))
        return fail(QStringLiteral("the answer is no HTTP/1.1 answer"));
    // A minor version of '0' marks HTTP/1.0; any other digit is read as 1.1.
    m_http10 = text[7] == '0';
    m_pendingStatus = code.toInt();
    // Codes 100 to 199 other than 101 are interim answers and are read through.
    if (m_pendingStatus == 101 || m_pendingStatus < 100)
        return fail(QStringLiteral("the answer has status %1, which no request here asks for").arg(m_pendingStatus));
    // Headers of an earlier interim answer are dropped here.
    m_headers.clear();
    m_step = Step::Headers;
    return true;
}

bool HttpAnswerParser::headerLine(const QByteArray& text)
{
    if (text.isEmpty())
        return headEnded();
    const qsizetype colon = text.indexOf(':');
    const QByteArray name = text.left(colon);
    if (colon <= 0 || name.contains(' ') || name.contains('\t'))
        return fail(QStringLiteral("a header line of the answer is malformed"));
    m_headers.append({name, text.mid(colon + 1).trimmed()});
    return true;
}

bool HttpAnswerParser::headEnded()
{
    // An interim answer ("100 Continue") is followed by the real one.
    if (m_pendingStatus < 200) {
        m_step = Step::StatusLine;
        return true;
    }
    bool keepAlive = false;
    bool hasLength = false;
    bool hasCoding = false;
    QByteArray length;
    QList<QByteArray> codings;
    for (const auto& [key, value] : m_headers) {
        if (key.compare("Connection", Qt::CaseInsensitive) == 0) {
            const QList<QByteArray> said = tokens(value);
            // Any "close" token clears reuse; "keep-alive" matters only for HTTP/1.0.
            m_keep = m_keep && !said.contains("close");
            keepAlive = keepAlive || said.contains("keep-alive");
        } else if (key.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            hasCoding = true;
            codings << tokens(value);
        } else if (key.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Repeated lengths must match byte for byte. Eighteen digits stay below the qint64
            // limit, so toLongLong() cannot overflow.
            if ((hasLength && value != length) || !allDigits(value) || value.size() > 18)
                return fail(QStringLiteral("the answer's length is no number"));
            hasLength = true;
            length = value;
        }
    }
    m_status = m_pendingStatus;
    m_state = State::Body;
    if (m_http10 && !keepAlive)
        m_keep = false;
    if (m_status == 204 || m_status == 304) {
        m_state = State::Done;
        return true;
    }
    if (hasCoding) {
        // Only a chunked body ends before the connection does; one with a
        // length as well may be read otherwise by something in between.
        m_framing = !codings.isEmpty() && codings.last() == "chunked" ? Framing::Chunked : Framing::ToClose;
        m_keep = m_keep && m_framing == Framing::Chunked && !hasLength;
        m_step = m_framing == Framing::Chunked ? Step::ChunkSize : Step::Data;
        return true;
    }
    if (hasLength) {
        m_framing = Framing::Length;
        m_left = length.toLongLong();
        m_step = Step::Data;
        if (m_left > m_maxBody)
            return refuseAsTooLarge();
        if (m_left == 0)
            m_state = State::Done;
        return true;
    }
    // With neither a length nor a coding, the body runs to the close, which also ends the
    // connection.
    m_framing = Framing::ToClose;
    m_keep = false;
    m_step = Step::Data;
    return true;
}

bool HttpAnswerParser::chunkSize(const QByteArray& text)
{
    // Extensions after ";" say nothing this client uses.
    const qsizetype semicolon = text.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? text : text.left(semicolon)).trimmed();
    bool ok = false;
    // Fifteen hex digits fit below 2^60; a longer text leaves ok false. For example, "1a;name=v"
    // gives 26.
    const qint64 size = digits.size() <= kMaxSizeDigits ? digits.toLongLong(&ok, 16) : 0;
    // A sign is refused even when toLongLong() would accept it.
    if (!ok || size < 0 || digits.startsWith('+') || digits.startsWith('-'))
        return fail(QStringLiteral("a chunk's size in the answer is no number"));
    if (size == 0) {
        m_step = Step::Trailers;
        m_headBytes = 0;
        return true;
    }
    // Written as a subtraction so the sum cannot overflow. With a limit of 100 and 60 bytes read,
    // a chunk of 50 is refused.
    if (size > m_maxBody - m_bodyBytes)
        return refuseAsTooLarge();
    m_left = size;
    m_step = Step::ChunkData;
    return true;
}

bool HttpAnswerParser::fail(const QString& why)
{
    // Returns false so callers can end with `return fail(...)`.
    m_state = State::Failed;
    m_keep = false;
    m_error = why;
    return false;
}

bool HttpAnswerParser::refuseAsTooLarge()
{
    m_tooLarge = true;
    return fail(QStringLiteral("the answer is too large"));
}

} // namespace webservice
