#pragma once

#include <QByteArray>

#include <microhttpd.h>

#include <chrono>
#include <cstdarg>
#include <memory>

// The answers the service queues with libmicrohttpd, and the library's own
// log. Called on the library's thread only.
namespace service {

class AnswerStream;

// The library's memory for one connection; a request's header must fit in
// about half of it, so headers up to some 16 KiB are read and larger ones get
// 431. An answer passes through the rest on its way out, a chunk of at most
// half of it at a time.
inline constexpr size_t kConnectionMemory = size_t{32} * 1024;

// Each callback of the library begins with this, so that a close explained
// by an earlier one is not taken for the library's.
void beginCallback();
// Closes the connection, whose reason the service logs itself: the library's
// own word would call a client that hung up an internal error.
MHD_Result closeExplained();
// The library's own log, counted by the ClosingLog `closings`.
void logLibraryMessage(void* closings, const char* format, va_list arguments);

// An HTTP error: a short text, and the connection closed after it.
MHD_Result queueError(MHD_Connection* connection, unsigned status, const char* text, const char* allow = nullptr);
// Over a limit: the client is told when to come back, and the connection
// closed after it.
MHD_Result queueBusy(MHD_Connection* connection, std::chrono::seconds retryAfter);
// A whole answer, with its length.
MHD_Result queueWhole(MHD_Connection* connection, int status, QByteArray body);
// An answer sent as it is made, in chunks, as the client takes it.
MHD_Result queueStream(MHD_Connection* connection, std::shared_ptr<AnswerStream> stream);
// A length given twice must say the same both times, or the request's end
// is unclear.
bool lengthIsClear(MHD_Connection* connection);

} // namespace service
