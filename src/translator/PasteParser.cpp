#include "translator/PasteParser.h"

#include "dictionary/CharacterCode.h"

#include <QByteArrayView>
#include <array>

namespace translator {

namespace {

enum class EscapeForm { Bare, Trailed };

struct Marker {
    QByteArrayView text;
    EscapeForm form;
};

constexpr std::array<Marker, 3> kMarkers{{
    {"plain\\fs24\\plain\\fs24\\", EscapeForm::Trailed},
    {"\\uc2\\", EscapeForm::Bare},
    {"langfenp1033 {", EscapeForm::Bare},
}};

// Blanks only, as the readers of this text always trimmed them.
QByteArrayView trimBlanks(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == ' ')
        ++from;
    while (to > from && text[to - 1] == ' ')
        --to;
    return text.sliced(from, to - from);
}

// A whole decimal number from -32768 to 65535, an optional minus sign first.
std::optional<int> escapeNumber(QByteArrayView digits)
{
    digits = trimBlanks(digits);
    bool negative = false;
    if (!digits.isEmpty() && digits.front() == '-') {
        negative = true;
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 65536) // past any code unit; stops the sum before it can overflow
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 65535)
        return std::nullopt;
    return value;
}

std::optional<int> characterNumber(QByteArrayView element, EscapeForm form)
{
    if (form == EscapeForm::Bare) {
        if (element.isEmpty() || element.front() != 'u')
            return std::nullopt;
        return escapeNumber(element.sliced(1));
    }
    // Trailed: "u", the number, a blank and "?" or "/"; the first character is not examined.
    if (element.size() < 3 || element[element.size() - 2] != ' ')
        return std::nullopt;
    const char last = element.back();
    if (last != '?' && last != '/')
        return std::nullopt;
    return escapeNumber(element.sliced(1, element.size() - 2));
}

} // namespace

ParsedPage PasteParser::parse(const QByteArray& rtf, int limit)
{
    ParsedPage page;
    // The first place where any marker begins; later markers are plain elements.
    const Marker* first = nullptr;
    qsizetype firstAt = -1;
    for (const Marker& marker : kMarkers) {
        const qsizetype at = rtf.indexOf(marker.text);
        if (at >= 0 && (firstAt < 0 || at < firstAt)) {
            first = &marker;
            firstAt = at;
        }
    }
    if (!first)
        return page;
    const qsizetype start = firstAt + first->text.size();
    const EscapeForm form = first->form;
    page.markerFound = true;

    auto add = [&](PageCharacter c) {
        if (static_cast<int>(page.characters.size()) >= limit) {
            page.truncated = true;
            return false;
        }
        page.characters.push_back(c);
        return true;
    };

    const QByteArrayView text = QByteArrayView(rtf).sliced(start);
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype to = text.indexOf('\\', from);
        if (to < 0)
            to = text.size();
        const QByteArrayView element = text.sliced(from, to - from);
        from = to + 1;

        if (const auto number = characterNumber(element, form)) {
            const char16_t unit = static_cast<char16_t>(*number < 0 ? *number + 65536 : *number);
            if (!add({unit, dictionary::numberOf(unit)}))
                break;
        }
        // Both tests apply to every element: "fs24 a ?" is no escape but a run.
        if (element.startsWith("fs24")) {
            // From the blank that ends the control word on; trailing blanks give nothing.
            QByteArrayView run = element.sliced(4);
            while (!run.isEmpty() && run.back() == ' ')
                run.chop(1);
            bool room = true;
            for (const QChar c : QString::fromUtf8(run))
                if (!(room = add({c.unicode(), std::nullopt})))
                    break;
            if (!room)
                break;
        }
    }
    return page;
}

} // namespace translator
