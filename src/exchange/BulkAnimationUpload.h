#pragma once

#include <QDate>
#include <QString>

namespace webservice {
class SOAPSender;
}

// "Update" of the bulk upload window: one page of the collection stored on
// the service as the animation of the chosen character. A table cell's end
// becomes a blank first, and only a page that then reads as a stroke page is
// sent.
namespace exchange {

struct BulkPageSent {
    bool ok = false;
    QString error;
};

class BulkAnimationUpload {
public:
    // The page as it is sent: every "</td>" replaced by one blank.
    static QString pageToSend(const QString& page);

    static BulkPageSent send(webservice::SOAPSender& sender, const QString& serviceHost, const QString& page,
                             qint64 nummer, const QDate& today);
};

} // namespace exchange
