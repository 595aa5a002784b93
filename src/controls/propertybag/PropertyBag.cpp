/*
 * Keeps a control's properties as an ordered list of key and value pairs, found by a
 * case-insensitive scan. write removes a key whose new value equals the caller's default, so only
 * non-default values remain. save writes each value as escaped text on its own key=value line, and
 * load reverses that, leaving every value a QString. The conversion functions then turn a stored
 * value, typed or text, into a property's type and report type mismatch or overflow through
 * Status.
 */
#include "controls/propertybag/PropertyBag.h"

#include <QFile>
#include <QFont>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <limits>

namespace controls {

namespace {

// Strings and fonts match only a value of the same type, so a stored QString "False" never equals
// a bool false default and stays in the bag; other types use QVariant equality.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::QFont || b.typeId() == QMetaType::QFont) {
        // Two fonts count as equal when every attribute matches, whether or
        // not they are the same object.
        return a.typeId() == b.typeId() && a.value<QFont>() == b.value<QFont>();
    }
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.typeId() == b.typeId() && a.toString() == b.toString();
    return a == b;
}

// Bools become True or False and fonts their QFont::toString description; backslash, newline,
// carriage return and tab are then escaped so a value stays on one line, e.g. a\b becomes a\\b.
QString encodeValue(const QVariant& value)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool: text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
    case QMetaType::QFont: text = value.value<QFont>().toString(); break;
    default: text = value.toString(); break;
    }
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// Reverses encodeValue; a backslash at the end, or before anything but a backslash, n, r or t,
// rejects the whole value, so load fails on that line.
std::optional<QString> decodeValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\': out += u'\\'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Takes bools (true as -1), integer types and numeric text, and gives overflow outside low to
// high. Text is trimmed and read as an integer first, then as a decimal rounded to nearest with
// halves to even: for toInt16, "2.5" gives 2, "-32768.5" passes the bounds and rounds to -32768,
// and "32767.5" overflows.
Result<qint64> toInteger(const QVariant& value, qint64 low, qint64 high)
{
    qint64 number = 0;
    switch (value.typeId()) {
    case QMetaType::Bool: number = value.toBool() ? -1 : 0; break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: number = value.toLongLong(); break;
    case QMetaType::QString: {
        bool ok = false;
        const QString text = value.toString().trimmed();
        number = text.toLongLong(&ok);
        if (!ok) {
            const double d = text.toDouble(&ok);
            if (!ok)
                return Status::failure(ErrorCode::TypeMismatch, QStringLiteral("Type mismatch"));
            if (d < double(low) - 0.5 || d >= double(high) + 0.5)
                return Status::failure(ErrorCode::Overflow, QStringLiteral("Overflow"));
            number = qint64(std::nearbyint(d)); // halves to even, as stored numbers always were
        }
        break;
    }
    default: return Status::failure(ErrorCode::TypeMismatch, QStringLiteral("Type mismatch"));
    }
    if (number < low || number > high)
        return Status::failure(ErrorCode::Overflow, QStringLiteral("Overflow"));
    return number;
}

} // namespace

// The first case-insensitive match wins; -1 means absent.
qsizetype PropertyBag::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PropertyBag::read(const QString& key, const QVariant& defaultValue) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? defaultValue : m_entries[i].second;
}

// An existing key keeps its spelling and position, so writing "resizefont" after "ResizeFont" only
// replaces the value; a value equal to the default removes the key.
void PropertyBag::write(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    const qsizetype i = indexOf(key);
    if (sameValue(value, defaultValue)) {
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    if (i >= 0)
        m_entries[i].second = value;
    else
        m_entries.append({key, value});
}

bool PropertyBag::contains(const QString& key) const
{
    return indexOf(key) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out << entry.first;
    return out;
}

// QSaveFile writes to a temporary file and commit replaces the target, so a failure leaves any
// earlier file as it was. Keys go out unescaped, in insertion order.
Status PropertyBag::save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return Status::failure(ErrorCode::FileAccess, file.errorString());
    QString text;
    for (const auto& [key, value] : m_entries)
        text += key + u'=' + encodeValue(value) + u'\n';
    file.write(text.toUtf8());
    if (!file.commit())
        return Status::failure(ErrorCode::FileAccess, file.errorString());
    return Status::success();
}

// Empty lines are skipped; a line with no '=', or with '=' first (an empty key), fails with its
// 1-based number. The split is at the first '=', so a value may hold '=' but a key cannot. A
// repeated key keeps its first position and its last value.
Result<PropertyBag> PropertyBag::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::failure(ErrorCode::FileNotFound, file.errorString());
    PropertyBag bag;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const auto value = eq > 0 ? decodeValue(line.mid(eq + 1)) : std::nullopt;
        if (!value)
            return Status::failure(ErrorCode::FileAccess,
                                   QStringLiteral("%1: line %2 is not a property").arg(path).arg(n + 1));
        const QString key = line.left(eq);
        const qsizetype i = bag.indexOf(key);
        if (i >= 0)
            bag.m_entries[i].second = *value;
        else
            bag.m_entries.append({key, *value});
    }
    return bag;
}

// Text reads True or False by name in any case; anything else goes through toInteger, nonzero
// meaning true, so "0.4" is false. Every failure, overflow included, is reported as type mismatch.
Result<bool> toBoolean(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto number = toInteger(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    if (!number)
        return Status::failure(ErrorCode::TypeMismatch, QStringLiteral("Type mismatch"));
    return number.value() != 0;
}

Result<int> toInt16(const QVariant& value)
{
    const auto number = toInteger(value, -32768, 32767);
    if (!number)
        return number.status();
    return int(number.value());
}

Result<qint32> toInt32(const QVariant& value)
{
    // Colour numbers such as &H8000000F come back from a file as their
    // unsigned text; they are the same 32 bits.
    if (value.typeId() == QMetaType::UInt)
        return qint32(value.toUInt());
    // The upper half of the unsigned range folds onto negatives through quint32: "4294967295"
    // gives -1.
    auto number = toInteger(value, std::numeric_limits<qint32>::min(), 0xFFFFFFFFLL);
    if (!number)
        return number.status();
    return qint32(quint32(number.value()));
}

// A font is refused even though it converts to text.
Result<QString> toText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QFont || !value.canConvert<QString>())
        return Status::failure(ErrorCode::TypeMismatch, QStringLiteral("Type mismatch"));
    return value.toString();
}

// Anything other than a QFont, or a QString that passes the check below, fails as type mismatch.
Result<QFont> toFont(const QVariant& value)
{
    if (value.typeId() == QMetaType::QFont)
        return value.value<QFont>();
    // A stored font is the whole description a save writes, never a bare
    // family name that any text would pass for.
    QFont font;
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (text.count(u',') >= 8 && font.fromString(text))
        return font;
    return Status::failure(ErrorCode::TypeMismatch, QStringLiteral("Type mismatch"));
}

} // namespace controls
