#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The fixed texts of the exchange with the service, shared by the program's
// client and by velmora-service.
namespace webservice::protocol {

inline constexpr char kServiceNamespace[] = "http://tempuri.org/";
inline constexpr char kSoapAction[] = "\"http://tempuri.org/GetData\"";
inline constexpr char kServicePath[] = "/chatt/proceed.asmx";
inline constexpr char kOperation[] = "GetData";
inline constexpr char kParameter[] = "select_sql";
inline constexpr char kResponse[] = "GetDataResponse";
inline constexpr char kResult[] = "GetDataResult";
inline constexpr char kContentType[] = "text/xml;charset=utf-8";
// The fault text of a change that found no row it may change: a character
// someone else reserved or animated first.
inline constexpr char kNoRowChanged[] = "no row changed";

inline constexpr char kSoapNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kXsdNamespace[] = "http://www.w3.org/2001/XMLSchema";

// The rowset's namespaces (the ADO XML persistence format).
inline constexpr char kRowsetSchemaNamespace[] = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr char kRowsetTypeNamespace[] = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr char kRowsetNamespace[] = "urn:schemas-microsoft-com:rowset";
inline constexpr char kRowNamespace[] = "#RowsetSchema";

// Nothing larger is accepted as an answer. The largest answer the program
// asks for is the first download of the stroke animations: at most one row
// per character of the character database (about 28,000), 1.0 to 1.4 KB each
// as the service writes a traced character, so 30 to 40 MB. The cap leaves
// room above that and keeps what a hostile answer can cost within bounds.
inline constexpr qint64 kMaxAnswerBytes = 64LL * 1024 * 1024;

// "http://" + host + the service path. The host text may carry a port
// ("10.0.0.5:8080", "[::1]:8080") but nothing else: a text that would add
// a user, a path, a query or a fragment is refused.
std::optional<QUrl> serviceUrl(const QString& host, QString* error = nullptr);

} // namespace webservice::protocol
