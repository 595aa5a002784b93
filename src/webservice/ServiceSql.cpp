/*
 * Builds statement text from a pattern and its values. build() walks the pattern and replaces each
 * '?' in turn with the next value as quote() writes it. quote() writes a number as decimal digits;
 * text first goes through refused(), which checks every character, and is then written between
 * single quotes with each quote doubled. Any failure returns nothing and, where error is given, a
 * reason.
 */
#include "webservice/ServiceSql.h"

namespace webservice {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Control characters are refused outright: XML cannot carry most of them and
// changes line ends, so the stored value would differ from the typed one.
bool refused(QStringView text, QString* error)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // C0 controls below space, DEL and the C1 range 0x7F to 0x9F are refused, tab and newline
        // included.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
            setError(error, QStringLiteral("the text holds the control character U+%1")
                                .arg(QString::number(u, 16).rightJustified(4, QLatin1Char('0')).toUpper()));
            return true;
        }
        // A high surrogate must be followed by a low one; the pair is one character, so both units
        // are passed over together.
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            setError(error, QStringLiteral("the text holds a broken character"));
            return true;
        }
        // A lone low surrogate, or U+FFFE or U+FFFF, is not a character XML can hold.
        if (c.isLowSurrogate() || u == 0xfffe || u == 0xffff) {
            setError(error, QStringLiteral("the text holds a broken character"));
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<QString> ServiceSql::quote(const Value& value, QString* error)
{
    if (const qint64* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    const QString& text = std::get<QString>(value);
    if (refused(text, error))
        return std::nullopt;
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('\'');
    for (const QChar c : text) {
        quoted += c;
        // Doubling turns O'Neil into 'O''Neil'.
        if (c == QLatin1Char('\''))
            quoted += c;
    }
    quoted += QLatin1Char('\'');
    return quoted;
}

std::optional<QString> ServiceSql::build(QStringView pattern, const QList<Value>& values, QString* error)
{
    QString statement;
    qsizetype next = 0;
    for (const QChar c : pattern) {
        if (c != QLatin1Char('?')) {
            statement += c;
            continue;
        }
        // Too few values fail at the first '?' that lacks one; too many are caught only after the
        // whole walk.
        if (next >= values.size()) {
            setError(error, QStringLiteral("the statement needs more values than were given"));
            return std::nullopt;
        }
        const std::optional<QString> quoted = quote(values[next++], error);
        if (!quoted)
            return std::nullopt;
        statement += *quoted;
    }
    if (next != values.size()) {
        setError(error, QStringLiteral("the statement takes fewer values than were given"));
        return std::nullopt;
    }
    return statement;
}

} // namespace webservice
