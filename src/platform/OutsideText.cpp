#include "platform/OutsideText.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <iterator>
#include <vector>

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

namespace {

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

// Where the line offers a break, as Qt's layout finds them.
std::vector<bool> breakChances(QStringView text)
{
    std::vector<bool> at(std::size_t(text.size()) + 1, false);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text.data(), text.size());
    for (qsizetype i = lines.toNextBoundary(); i >= 0; i = lines.toNextBoundary())
        at[std::size_t(i)] = true;
    return at;
}

// Adds one character as the pane lays it out: its first kShownMarks marks,
// and a break chance after every kShownClusterChars code points besides.
void appendCluster(QString& out, QStringView cluster)
{
    int marks = 0;
    int sinceChance = 0;
    bool cut = false;
    for (qsizetype i = 0; i < cluster.size();) {
        const bool pair = cluster[i].isHighSurrogate() && i + 1 < cluster.size() && cluster[i + 1].isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(cluster[i], cluster[i + 1]) : cluster[i].unicode();
        if (i > 0 && isMark(c) && ++marks > kShownMarks) {
            cut = true;
        } else {
            if (i > 0 && sinceChance == kShownClusterChars) {
                out.append(kBreakChance);
                sinceChance = 0;
            }
            out.append(cluster.mid(i, n));
            ++sinceChance;
        }
        i += n;
    }
    if (cut)
        out.append(kMarksCut);
}

} // namespace

QString boundedForLayout(QStringView text)
{
    const std::vector<bool> chances = breakChances(text);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // Calls `each` with every character's start and end, and how many
    // characters before it stand since the last break chance.
    const auto walk = [&](auto each) {
        characters.toStart();
        qsizetype from = 0;
        int unbroken = 0;
        for (qsizetype to = characters.toNextBoundary(); to >= 0; to = characters.toNextBoundary()) {
            unbroken = chances[std::size_t(from)] ? 0 : unbroken;
            if (!each(from, to, unbroken))
                return;
            // Blanks are not counted: a line of them costs a pane little
            // (bench_chat_pane_lines), and a chance among them would move
            // where a line padded with them wraps.
            if (text[from] != u' ')
                unbroken = unbroken == kUnbrokenChars ? 1 : unbroken + 1;
            from = to;
        }
    };
    // Most lines need nothing: no character that long, no stretch unbroken.
    bool needed = false;
    walk([&](qsizetype from, qsizetype to, int unbroken) {
        needed = to - from > std::min(kShownMarks, kShownClusterChars) || unbroken == kUnbrokenChars;
        return !needed;
    });
    if (!needed)
        return text.toString();
    QString out;
    out.reserve(text.size() + text.size() / kUnbrokenChars + 1);
    walk([&](qsizetype from, qsizetype to, int unbroken) {
        if (unbroken == kUnbrokenChars)
            out.append(kBreakChance);
        appendCluster(out, text.mid(from, to - from));
        return true;
    });
    return out;
}

} // namespace platform
