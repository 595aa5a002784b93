#pragma once

#include "StatementRunner.h"

#include <QByteArray>
#include <QString>

// The service's one operation: a SOAP 1.1 GetData request in, the rowset of
// its statement (or a SOAP fault) out. It may answer on many threads at once.
namespace service {

struct SoapAnswer {
    int status = 200; // 500 with a fault
    QByteArray body;
};

class GetDataService {
public:
    // An answer larger than this is a fault. It holds some two thousand
    // stroke pages, and bounds what one request makes the service hold.
    static constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;

    // Each calling thread runs statements on a connection of its own, opened
    // from the path of `database`.
    explicit GetDataService(const platform::Database& database, qint64 maxAnswerBytes = kMaxAnswerBytes);

    // `soapAction` is the request's SOAPAction header (empty when absent).
    SoapAnswer handle(const QByteArray& envelope, const QByteArray& soapAction) const;

    static SoapAnswer fault(const QString& code, const QString& text);

private:
    SoapAnswer tooLarge() const;

    StatementRunner m_runner;
    qint64 m_maxAnswerBytes;
};

} // namespace service
