#include "platform/OutsideText.h"

#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace platform {

QString shownOutsideText(const QString& text)
{
    if (text.size() <= kShownOutsideChars)
        return text;
    qsizetype cut = kShownOutsideChars;
    // Never split a surrogate pair: half a character shows as a box.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString plainTip(const QString& text)
{
    QString shown = shownOutsideText(text);
    // A line break is one, however it was written.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    if (!Qt::mightBeRichText(shown))
        return shown;
    QString escaped = shown.toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    // pre-wrap keeps runs of blanks and still lets a long tip wrap.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + escaped + QStringLiteral("</p>");
}

QString plainTitle(const QString& text)
{
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

namespace {

constexpr QChar kLeftToRightIsolate{u'\u2066'};
constexpr QChar kFirstStrongIsolate{u'\u2068'};
constexpr QChar kPopDirectionalIsolate{u'\u2069'};

// Each break of `text` as kBreakMark, but CR LF, CR and LF as LF when the
// text's own line ends are kept.
QString withBreaksShown(QStringView text, bool keepLineEnds)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isLineBreak(c)) {
            out.append(c);
            continue;
        }
        const bool lineEnd = c == u'\r' || c == u'\n';
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out.append(keepLineEnds && lineEnd ? QChar(u'\n') : kBreakMark);
    }
    return out;
}

bool isDirectionControl(QChar::Direction d)
{
    switch (d) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI: return true;
    default: return false;
    }
}

// Whether the text could be laid out other than in the order written on a
// left-to-right line: a right-to-left letter, an Arabic digit, or a
// direction control. Text without any reads in order as it is.
bool mayTurn(QStringView text)
{
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QChar::Direction d = QChar::direction(c);
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN || isDirectionControl(d))
            return true;
    }
    return false;
}

} // namespace

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
    case u'\uFDD0':
    case u'\uFDD1': return true;
    default: return false;
    }
}

bool drawsNothing(char32_t c)
{
    struct Range {
        char32_t first, last;
    };
    // Each an empty picture: U+FFFC takes no room, U+1D9FF that of a blank.
    static constexpr Range kBlank[] = {{0xFFFC, 0xFFFC}, {0x1D9FF, 0x1D9FF}};
    return std::any_of(std::begin(kBlank), std::end(kBlank),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

QString onOneLine(QStringView text)
{
    return withBreaksShown(text, false);
}

QString withLineEndsOnly(QStringView text)
{
    return withBreaksShown(text, true);
}

QString shownName(QStringView name)
{
    QString shown = onOneLine(name);
    if (!mayTurn(shown))
        return shown;
    shown.removeIf([](QChar c) { return isDirectionControl(c.direction()); });
    return kLeftToRightIsolate + shown + kPopDirectionalIsolate;
}

QString shownSaid(QStringView text)
{
    QString shown = onOneLine(text);
    if (!mayTurn(shown))
        return shown;
    return kFirstStrongIsolate + shown + kPopDirectionalIsolate;
}

} // namespace platform
