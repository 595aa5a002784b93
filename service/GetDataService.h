#pragma once

#include "StatementRunner.h"

#include <QByteArray>
#include <QString>

// The service's one operation: a SOAP 1.1 GetData request in, the rowset of
// its statement (or a SOAP fault) out.
namespace service {

struct SoapAnswer {
    int status = 200; // 500 with a fault
    QByteArray body;
};

class GetDataService {
public:
    explicit GetDataService(const platform::Database& database);

    // `soapAction` is the request's SOAPAction header (empty when absent).
    SoapAnswer handle(const QByteArray& envelope, const QByteArray& soapAction) const;

    static SoapAnswer fault(const QString& code, const QString& text);

private:
    StatementRunner m_runner;
};

} // namespace service
