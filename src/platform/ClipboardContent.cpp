/*
 * Writes plain text in the bare rich text form, one escape per UTF-16 code unit.
 */
#include "platform/ClipboardContent.h"

namespace platform {

QByteArray bareRtfOf(QStringView text)
{
    QByteArray rtf("{\\rtf1\\ansi\\uc2");
    rtf.reserve(rtf.size() + text.size() * 16 + 1);
    for (const QChar c : text) {
        rtf += "\\u";
        // The cast gives the signed value: U+4E2D stays 20013, while U+FFFD (65533) is written as
        // -3.
        rtf += QByteArray::number(static_cast<qint16>(c.unicode()));
        rtf += "\\'3f\\'3f";
    }
    rtf += '}';
    return rtf;
}

} // namespace platform
