/*
 * Trims a text and adds a full stop unless it is empty or already ends with ".", "!", "?" or "…".
 */
#include "exchange/Sentence.h"

namespace exchange {

QString sentence(const QString& text)
{
    QString out = text.trimmed();
    if (out.isEmpty() || out.endsWith(u'.') || out.endsWith(u'!') || out.endsWith(u'?') || out.endsWith(u'…'))
        return out;
    return out + u'.';
}

} // namespace exchange
