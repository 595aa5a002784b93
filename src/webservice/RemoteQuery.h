#pragma once

#include "webservice/Recordset.h"
#include "webservice/SOAPSender.h"
#include "webservice/ServiceStatements.h"

#include <QString>

// One request to the exchange service: a GetData part holding one statement,
// posted to "http://" + host + the service path, and the answer read back as
// rows. Every window that talks to the service goes through here.
namespace webservice {

enum class QueryRead {
    PostOnly, // statements that change data: the post's success is the answer
    Rows,     // read GetDataResult and turn it into rows
};

struct QueryAnswer {
    bool ok = false;
    QString error;           // why it failed; for an unreadable answer it begins "Failed to load the response text: "
    bool answerLost = false; // it failed after the request went out: its statement may have run
    QString answerText;      // the text of GetDataResult (Rows only)
    Recordset rows;          // empty unless ok and Rows
};

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, const ServiceStatement& statement,
                        QueryRead read = QueryRead::Rows);

// The same with the statement built from its shape and values; a refused
// value fails before anything is sent.
QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, Shape shape,
                        const QList<ServiceSql::Value>& values, QueryRead read = QueryRead::Rows);

// The wire step beneath RemoteQuery: posts `text` as it stands. Windows never
// call it, since only a ServiceStatement is known to be quoted.
QueryAnswer postGetData(SOAPSender& sender, const QString& serviceHost, const QString& text, QueryRead read);

} // namespace webservice
