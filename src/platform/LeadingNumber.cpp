/*
 * Scans blanks, a sign, ASCII digits and a fraction, then converts only the span from the sign on.
 */
#include "platform/LeadingNumber.h"

#include <QString>

namespace platform {

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false;
    // isDigit alone also accepts other scripts' digits; only ASCII ones are taken.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    // A lone sign or point, as in "-.", has no digits and gives 0.
    if (!digits)
        return 0;
    bool ok = false;
    const double value = text.mid(start, i - start).toString().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace platform
