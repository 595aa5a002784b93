#pragma once

#include <QByteArray>
#include <QString>

// A GetData request as the service reads it: the statement of the last
// GetData part of the envelope, or why the request is refused (a fixed text
// that becomes the client fault).
namespace service {

struct GetDataRequest {
    bool ok = false;
    QString error;
    QString statement;
};

// The envelope is read as UTF-8, as the request says it is, through the
// guarded reader of XML from outside: one that declares a document type is
// refused before anything in it is read on, so what a request makes the
// service hold and do stays within a small multiple of its body. A sender
// that still posts its earlier parts gets only its newest statement run.
GetDataRequest readGetDataRequest(const QByteArray& envelope);

} // namespace service
