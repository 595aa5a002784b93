/*
 * Parses and writes stroke lists. parse() caps the text's length and hands it to a Reader that
 * walks the characters once with a single position, filling strokes header by header and point by
 * point; the first malformed character stops it and leaves a message naming the stroke and the
 * 1-based character. text() writes the same grammar back, and the reader's refusal of leading
 * zeros and "-0" is what lets parse() then text() return identical characters.
 */
#include "strokes/StrokeData.h"

namespace strokes {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Names a character for error messages: control characters and DEL as a code point, so a tab shows
// as U+0009, and anything else in quotes.
QString shown(QChar c)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return QStringLiteral("U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("\"%1\"").arg(c);
}

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    // Each loop pass reads one stroke: a header, then points until the next "#" or the end. A
    // stroke with no points is accepted, so "#1PR:#3NO:" gives two strokes, and an empty text
    // gives an empty list.
    std::optional<StrokeData> read(QString* error)
    {
        std::vector<Stroke> strokes;
        while (m_pos < m_text.size()) {
            Stroke stroke;
            if (!readHeader(stroke.header, int(strokes.size()) + 1))
                return fail(error);
            while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('#')) {
                QPoint point;
                if (!readPoint(point, int(strokes.size()) + 1))
                    return fail(error);
                stroke.points.push_back(point);
            }
            strokes.push_back(std::move(stroke));
        }
        return StrokeData(std::move(strokes));
    }

private:
    std::optional<StrokeData> fail(QString* error)
    {
        if (error)
            *error = m_error;
        return std::nullopt;
    }

    // Records the message with the current position plus one, so errors count characters from 1;
    // callers move m_pos back first when the fault should point at a token's start.
    bool problem(int stroke, const QString& what)
    {
        m_error = QStringLiteral("Stroke %1, at character %2: %3").arg(stroke).arg(m_pos + 1).arg(what);
        return false;
    }

    bool expect(QChar wanted, int stroke, const QString& where)
    {
        if (m_pos >= m_text.size())
            return problem(stroke, QStringLiteral("the text ends where %1 should follow %2")
                                       .arg(QStringLiteral("\"%1\"").arg(wanted), where));
        if (m_text[m_pos] != wanted)
            return problem(stroke, QStringLiteral("%1 should follow %2, not %3")
                                       .arg(QStringLiteral("\"%1\"").arg(wanted), where, shown(m_text[m_pos])));
        ++m_pos;
        return true;
    }

    // Called only with m_pos inside the text, which read()'s loop guarantees; each later character
    // is checked against the end before it is looked at.
    bool readHeader(StrokeHeader& header, int stroke)
    {
        if (m_text[m_pos] != QLatin1Char('#'))
            return problem(stroke, QStringLiteral("a stroke must start with \"#\", not %1").arg(shown(m_text[m_pos])));
        ++m_pos;
        if (m_pos >= m_text.size())
            return problem(stroke, QStringLiteral("the text ends inside the stroke's header"));
        if (!isDigit(m_text[m_pos]))
            return problem(stroke, QStringLiteral("the direction must be one digit, not %1").arg(shown(m_text[m_pos])));
        header.direction = char(m_text[m_pos++].unicode());
        if (m_pos >= m_text.size())
            return problem(stroke, QStringLiteral("the text ends inside the stroke's header"));
        if (m_text[m_pos] != QLatin1Char(kPauseFlow) && m_text[m_pos] != QLatin1Char(kCombinedFlow))
            return problem(stroke, QStringLiteral("the flow must be \"P\" or \"N\", not %1").arg(shown(m_text[m_pos])));
        header.flow = char(m_text[m_pos++].unicode());
        if (m_pos >= m_text.size())
            return problem(stroke, QStringLiteral("the text ends inside the stroke's header"));
        if (m_text[m_pos] != QLatin1Char(kRadicalPart) && m_text[m_pos] != QLatin1Char(kNonRadicalPart))
            return problem(stroke, QStringLiteral("the part must be \"R\" or \"O\", not %1").arg(shown(m_text[m_pos])));
        header.part = char(m_text[m_pos++].unicode());
        return expect(QLatin1Char(':'), stroke, QStringLiteral("the stroke's header"));
    }

    // Accepts an optional minus and one to kMaxDigits digits. The digit cap keeps toInt() within
    // int range, since six digits reach at most 999999. For "-12," value becomes -12 and m_pos
    // stops at the comma.
    bool readNumber(int& value, int stroke, const QString& name)
    {
        const qsizetype start = m_pos;
        bool negative = false;
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('-')) {
            negative = true;
            ++m_pos;
        }
        const qsizetype digitsStart = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
            ++m_pos;
        const qsizetype digits = m_pos - digitsStart;
        if (digits == 0) {
            m_pos = digitsStart;
            if (m_pos >= m_text.size())
                return problem(stroke, QStringLiteral("the text ends where the point's %1 should be").arg(name));
            return problem(
                stroke,
                QStringLiteral("the point's %1 must be a whole number, not %2").arg(name, shown(m_text[m_pos])));
        }
        if (digits > StrokeData::kMaxDigits) {
            m_pos = start;
            return problem(
                stroke, QStringLiteral("the point's %1 has more than %2 digits").arg(name).arg(StrokeData::kMaxDigits));
        }
        // Leading zeros and "-0" are refused because text() would write them differently, breaking
        // the round trip; "0" alone passes.
        if (digits > 1 && m_text[digitsStart] == QLatin1Char('0')) {
            m_pos = start;
            return problem(stroke, QStringLiteral("the point's %1 has a leading zero").arg(name));
        }
        value = m_text.mid(digitsStart, digits).toInt();
        if (negative && value == 0) {
            m_pos = start;
            return problem(stroke, QStringLiteral("the point's %1 is \"-0\"").arg(name));
        }
        if (negative)
            value = -value;
        return true;
    }

    // Reads "x,y;" in order; the first failing step leaves its message and the point untouched.
    bool readPoint(QPoint& point, int stroke)
    {
        int x = 0;
        int y = 0;
        if (!readNumber(x, stroke, QStringLiteral("x"))
            || !expect(QLatin1Char(','), stroke, QStringLiteral("the point's x"))
            || !readNumber(y, stroke, QStringLiteral("y"))
            || !expect(QLatin1Char(';'), stroke, QStringLiteral("the point's y")))
            return false;
        point = QPoint(x, y);
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

QString StrokeHeader::text() const
{
    QString header(QLatin1Char('#'));
    header += QLatin1Char(direction);
    header += QLatin1Char(flow);
    header += QLatin1Char(part);
    header += QLatin1Char(':');
    return header;
}

std::optional<StrokeData> StrokeData::parse(QStringView text, QString* error)
{
    // The length is checked on the raw text before any reading, so an oversized input is refused
    // without being walked.
    if (text.size() > kMaxTextLength) {
        if (error)
            *error = QStringLiteral("The stroke data is longer than %1 characters.").arg(kMaxTextLength);
        return std::nullopt;
    }
    return Reader(text).read(error);
}

// QString::number writes the shortest decimal form, which is the only form the reader accepts.
QString StrokeData::text() const
{
    QString out;
    for (const Stroke& stroke : m_strokes) {
        out += stroke.header.text();
        for (const QPoint& p : stroke.points) {
            out += QString::number(p.x());
            out += QLatin1Char(',');
            out += QString::number(p.y());
            out += QLatin1Char(';');
        }
    }
    return out;
}

} // namespace strokes
