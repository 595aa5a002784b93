#pragma once

// Where the characters of a laid-out text are drawn, and whether the parts
// of a text are drawn in the order they were written: every glyph of one
// part before (left of, or on an earlier line than) every glyph of the next.

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

// One character as drawn: its line and the left and right of its glyphs.
struct DrawnCharacter {
    int position = 0;
    int line = 0;
    qreal left = 0;
    qreal right = 0;
};

// The characters [from, to) of `text`, laid out by `layout`, that draw
// something: blanks and invisible format characters (direction marks,
// isolates) draw nothing and are left out. (A text block's layout does not
// hold its text itself.)
inline std::vector<DrawnCharacter> drawnCharacters(const QTextLayout& layout, const QString& text, int from, int to)
{
    std::vector<DrawnCharacter> out;
    for (int i = from; i < to && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c.category() == QChar::Other_Format || c.isLowSurrogate())
            continue;
        const int lineNumber = layout.lineForTextPosition(i).lineNumber();
        const QTextLine line = layout.lineAt(lineNumber);
        const int length = c.isHighSurrogate() ? 2 : 1;
        qreal left = std::numeric_limits<qreal>::max();
        qreal right = std::numeric_limits<qreal>::lowest();
        for (const QGlyphRun& run : line.glyphRuns(i, length)) {
            const QRectF box = run.boundingRect();
            left = std::min(left, box.left());
            right = std::max(right, box.right());
        }
        if (left <= right)
            out.push_back({i, lineNumber, left, right});
    }
    return out;
}

// Whether every character of `first` is drawn before every one of `second`;
// a pixel of overlap is allowed for glyphs that reach into their neighbours.
inline bool drawnBefore(const std::vector<DrawnCharacter>& first, const std::vector<DrawnCharacter>& second)
{
    for (const DrawnCharacter& a : first)
        for (const DrawnCharacter& b : second)
            if (a.line > b.line || (a.line == b.line && a.right > b.left + 1.0))
                return false;
    return true;
}

// Whether the parts of `text` laid out by `layout`, given as [from, to)
// positions in the order written, are drawn in that order; `why` names the
// first pair that is not.
inline bool partsInWrittenOrder(const QTextLayout& layout, const QString& text,
                                const std::vector<std::pair<int, int>>& parts, QString* why = nullptr)
{
    std::vector<std::vector<DrawnCharacter>> drawn;
    for (const auto& [from, to] : parts) {
        drawn.push_back(drawnCharacters(layout, text, from, to));
        if (drawn.back().empty()) {
            if (why)
                *why = QStringLiteral("\"%1\" draws nothing in \"%2\"").arg(text.mid(from, to - from), text);
            return false;
        }
    }
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        if (!drawnBefore(drawn[k], drawn[k + 1])) {
            if (why)
                *why = QStringLiteral("\"%1\" is not drawn before \"%2\" in \"%3\"")
                           .arg(text.mid(parts[k].first, parts[k].second - parts[k].first),
                                text.mid(parts[k + 1].first, parts[k + 1].second - parts[k + 1].first), text);
            return false;
        }
    }
    return true;
}

// A one-line text laid out as a plain label or a tool tip draws it: its
// direction taken from its first strong letter outside isolates, on a line
// as wide as it needs.
inline std::unique_ptr<QTextLayout> laidOutAsALabel(const QString& text, const QFont& font)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

// Whether the words of a text a label shows are drawn left to right in the
// order written (each may read right to left within itself).
inline bool wordsInWrittenOrder(const QString& text, const QFont& font, QString* why = nullptr)
{
    const auto layout = laidOutAsALabel(text, font);
    std::vector<std::pair<int, int>> words;
    int start = -1;
    for (int i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i).isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            words.push_back({start, i});
            start = -1;
        }
    }
    return partsInWrittenOrder(*layout, text, words, why);
}

} // namespace testsupport
