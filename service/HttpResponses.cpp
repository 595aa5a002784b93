/*
 * Builds the responses the service queues with libmicrohttpd, and filters what the library logs.
 * Error and busy answers point the library at static text and ask the connection to close. A whole
 * answer gives the library a heap copy that the library's free callback deletes. A streamed answer
 * has no known length, so the library pulls it from an AnswerStream in chunks. A thread-local flag
 * is cleared as each callback begins and set just before a close the service explains, so the
 * library's next log line about that close stays out of the ClosingLog.
 */
#include "HttpResponses.h"

#include "AnswerStream.h"
#include "ClosingLog.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <utility>

namespace service {

namespace {

// The library's word on a close this service asked for, whose reason the
// service logs itself. Set on the library's thread just before such a close.
thread_local bool t_closeExplained = false;

// An answer sent as it is made: the library asks for more whenever the
// client has taken what it had, and its length is known only at the end, so
// it goes in chunks.
struct StreamSource {
    // Shared ownership keeps the stream alive for as long as the library may still call
    // readStream, until the response frees this source.
    std::shared_ptr<AnswerStream> stream;
    MHD_Connection* connection;
};

ssize_t readStream(void* cls, uint64_t, char* buffer, size_t max)
{
    beginCallback();
    auto* source = static_cast<StreamSource*>(cls);
    // The stream is given a way to suspend this very connection; the result is either a byte count
    // or one of the two marks tested below.
    const qint64 n = source->stream->read(buffer, qint64(max), [c = source->connection] { MHD_suspend_connection(c); });
    if (n == AnswerStream::kEnd)
        return MHD_CONTENT_READER_END_OF_STREAM;
    // Ending with an error leaves the client an unfinished chunked body. The flag drops the
    // library's log line about it, since the service logs the cut itself.
    if (n == AnswerStream::kCutShort) {
        t_closeExplained = true;
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    return ssize_t(n);
}

} // namespace

void beginCallback()
{
    t_closeExplained = false;
}

MHD_Result closeExplained()
{
    t_closeExplained = true;
    return MHD_NO;
}

void logLibraryMessage(void* closings, const char* format, va_list arguments)
{
    // Exchanging also clears the flag, so only the one line right after an explained close is
    // dropped and later lines are logged.
    if (std::exchange(t_closeExplained, false))
        return;
    char text[512];
    // Messages longer than 511 characters are cut to fit the buffer.
    std::vsnprintf(text, sizeof text, format, arguments);
    static_cast<ClosingLog*>(closings)->libraryLine(format, QString::fromLocal8Bit(text));
}

MHD_Result queueError(MHD_Connection* connection, unsigned status, const char* text, const char* allow)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (allow)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    // The library keeps its own reference to a queued response, so dropping ours here leaves it to
    // be sent.
    MHD_destroy_response(response);
    return queued;
}

MHD_Result queueBusy(MHD_Connection* connection, std::chrono::seconds retryAfter)
{
    static const char kText[] = "The service is busy; try again later.\n";
    MHD_Response* response =
        MHD_create_response_from_buffer(sizeof kText - 1, const_cast<char*>(kText), MHD_RESPMEM_PERSISTENT);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                            QByteArray::number(qint64(retryAfter.count())).constData());
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_SERVICE_UNAVAILABLE, response);
    MHD_destroy_response(response);
    return queued;
}

// The bytes go to the library as they are and are dropped when it is done
// with them.
MHD_Result queueWhole(MHD_Connection* connection, int status, QByteArray body)
{
    // The bytes live on the heap until the library's free callback runs. If the response is never
    // made, that callback never runs, so they are deleted here.
    auto* held = new QByteArray(std::move(body));
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(held->size()), const_cast<char*>(held->constData()), [](void* h) { delete static_cast<QByteArray*>(h); },
        held);
    if (!response) {
        delete held;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=utf-8");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result queueStream(MHD_Connection* connection, std::shared_ptr<AnswerStream> stream)
{
    auto* source = new StreamSource{std::move(stream), connection};
    MHD_Response* response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kConnectionMemory / 2, &readStream, source,
                                          [](void* s) { delete static_cast<StreamSource*>(s); });
    if (!response) {
        delete source;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/xml; charset=utf-8");
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

bool lengthIsClear(MHD_Connection* connection)
{
    struct Lengths {
        bool seen = false;
        QByteArray first;
        bool clear = true;
    } lengths;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            auto* l = static_cast<Lengths*>(cls);
            // Header names are compared case-insensitively, and values are trimmed so that "10"
            // and " 10" agree. Lengths of 10 and 12 leave `clear` false; one length, or none,
            // leaves it true.
            if (key && value && qstricmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
                const QByteArray v = QByteArray(value).trimmed();
                if (!l->seen)
                    l->first = v;
                else if (v != l->first)
                    l->clear = false;
                l->seen = true;
            }
            return MHD_YES;
        },
        &lengths);
    return lengths.clear;
}

} // namespace service
