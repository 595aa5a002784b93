// A request as velmora-service reads it, and the same text as the program's
// XmlElement::parse reads XML it is given. Whatever a client sends, the
// service refuses it with one of its fixed reasons or takes a statement no
// longer than the request; the two readers refuse a document type alike,
// wherever it stands; and a request that was read holds none that Qt's own
// reader would meet. What the suite's run allows each input (FuzzTarget.h)
// is far less than a document type's expansion takes: a guard walked past
// shows as a time-out or an out-of-memory report.
#include "FuzzTarget.h"
#include "QtMeetsDocumentType.h"

#include "GetDataRequest.h"
#include "webservice/XmlElement.h"

#include <QStringDecoder>

VELMORA_FUZZ_DEFAULT_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const service::GetDataRequest request = service::readGetDataRequest(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (request.ok) {
        fuzz::check(request.error.isEmpty(), "a request was read with a reason to refuse it");
        fuzz::check(request.statement.size() <= text.size(), "a statement is longer than its request");
        fuzz::check(!fuzz::qtMeetsDocumentType(text), "a request with a document type was read");
    } else {
        fuzz::check(request.error.startsWith(QLatin1String("The request")),
                    "a request was refused without one of the service's reasons");
    }
    if (utf8.hasError())
        return 0;
    QString error;
    const bool parsed = webservice::XmlElement::parse(text, &error) != nullptr;
    fuzz::check(parsed || !error.isEmpty(), "XmlElement::parse refused a text without a reason");
    const bool serviceRefusedOne =
        request.error == QLatin1String("The request declares a document type, which this service does not read.");
    const bool parseRefusedOne = error == QLatin1String("the text declares a document type, which is not read");
    fuzz::check(serviceRefusedOne == parseRefusedOne, "the service and XmlElement::parse differ on a document type");
    return 0;
}
