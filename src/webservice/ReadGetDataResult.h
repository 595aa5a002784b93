#pragma once

#include <QString>
#include <optional>

namespace webservice {

// The text of the first GetDataResult element of a service answer. Nothing
// when the answer is not XML (the reason then begins "Failed to load the
// response text: ", CR LF and the answer) or holds no GetDataResult (a SOAP
// fault's text is given as the reason).
std::optional<QString> ReadGetDataResult(const QString& answer, QString* error = nullptr);

// The faultstring of a SOAP fault answer; empty when the text is no fault.
QString soapFaultText(const QString& answer);

} // namespace webservice
