#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

// Reads an HTTP/1.1 answer as its bytes arrive, any number at a time, with
// every part bounded: its head, each chunk-size line, the trailers, and the
// body the answer may announce. Anything past a bound, or that is no HTTP,
// fails it with a reason; it never waits for more than a bound's worth.
namespace webservice {

class HttpAnswerParser {
public:
    // The status line and headers together; the trailers alike.
    static constexpr qsizetype kMaxHeadBytes = qsizetype{64} * 1024;
    // A chunk-size line, its extensions included.
    static constexpr qsizetype kMaxChunkLineBytes = qsizetype{4} * 1024;

    enum class State { Head, Body, Done, Failed };

    // `maxBody`: the most body bytes taken; an answer that announces more,
    // by its length or a chunk's, is too large.
    explicit HttpAnswerParser(qint64 maxBody) : m_maxBody(maxBody) {}

    // Takes `data`, appending what it holds of the body to `body`. Returns
    // how much it took: less than all of it only once the answer is done
    // (what follows is no part of it) or failed.
    qsizetype take(QByteArrayView data, QByteArray* body);
    // The connection closed: an answer read to its close is done by it,
    // any other not yet done fails.
    void closed();

    State state() const { return m_state; }
    bool headRead() const { return m_status != 0; }
    // 0 until the status line and headers came.
    int status() const { return m_status; }
    // The first value of a header, or empty.
    QByteArray header(QByteArrayView name) const;
    // Whether the connection may carry another request after this answer.
    bool keepsConnection() const { return m_keep; }
    bool tooLarge() const { return m_tooLarge; }
    QString error() const { return m_error; }

private:
    enum class Framing { None, Length, Chunked, ToClose };
    enum class Step { StatusLine, Headers, ChunkSize, ChunkData, ChunkEnd, Trailers, Data };

    // A whole line from `data` once it came, or false with what there was
    // kept; past `bound` the answer fails.
    bool line(QByteArrayView data, qsizetype* at, qsizetype bound, QByteArray* whole);
    bool statusLine(const QByteArray& text);
    bool headerLine(const QByteArray& text);
    bool headEnded();
    bool chunkSize(const QByteArray& text);
    bool fail(const QString& why);
    bool refuseAsTooLarge();

    const qint64 m_maxBody;
    State m_state = State::Head;
    Step m_step = Step::StatusLine;
    Framing m_framing = Framing::None;
    QByteArray m_partial; // of a line not yet ended
    qsizetype m_headBytes = 0;
    int m_status = 0;
    int m_pendingStatus = 0;
    bool m_http10 = false;
    bool m_keep = true;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_left = 0; // of the body, or of this chunk
    qint64 m_bodyBytes = 0;
    bool m_tooLarge = false;
    QString m_error;
};

} // namespace webservice
