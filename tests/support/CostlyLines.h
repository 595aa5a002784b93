#pragma once

// Lines that Qt would lay out in time growing faster than their length, as
// a hostile writer fills a chat line with them: a start, then one unit over
// and over. The pane tests and bench_chat_pane_lines share them.

#include <QString>

#include <initializer_list>
#include <vector>

namespace testsupport {

// The text of the code points, `times` over.
inline QString codePoints(std::initializer_list<char32_t> codes, int times = 1)
{
    QString unit;
    for (const char32_t c : codes)
        unit += QString::fromUcs4(&c, 1);
    return unit.repeated(times);
}

struct CostlyLine {
    const char* name;
    QString start;
    QString unit;
};

inline const std::vector<CostlyLine>& costlyLines()
{
    static const std::vector<CostlyLine> all{
        {"marks-0301", QStringLiteral("a"), codePoints({0x0301})},
        {"marks-0489", QStringLiteral("a"), codePoints({0x0489})},
        // Marks of eight combining classes in turn: 230, 220, 1, 240, 10, 7,
        // 9, 103.
        {"marks-mixed", QStringLiteral("a"),
         codePoints({0x0301, 0x0316, 0x0334, 0x0345, 0x05B0, 0x093C, 0x094D, 0x0E38})},
        {"marks-spacing", codePoints({0x0915}), codePoints({0x093E})},
        {"long-word", {}, QStringLiteral("abcdefghij")},
        {"hebrew-latin", {}, codePoints({0x05D0, 'a'})},
        {"zwj-emoji", codePoints({0x1F468}), codePoints({0x200D, 0x1F468})},
        {"script-in-words", {}, codePoints({'a', 0x05D0, 'b', 0x05D1, ' '})},
        {"jamo-run", {}, codePoints({0x1100})},
        {"isolates", {}, codePoints({0x2067, 'a'})},
        {"embeddings", {}, codePoints({0x202B, 'a'})},
        {"arabic-word", {}, codePoints({0x0628, 0x064A})},
        {"tabs", {}, QStringLiteral("a\t")},
        {"blanks", QStringLiteral("a"), QStringLiteral(" ")},
    };
    return all;
}

inline const CostlyLine& costlyLine(const char* name)
{
    for (const CostlyLine& line : costlyLines())
        if (qstrcmp(line.name, name) == 0)
            return line;
    return costlyLines().front();
}

} // namespace testsupport
