/*
 * Builds the result area for the three single-character searches. The two radical searches share
 * radicalList, which clears the boxes, returns early on empty text or a missing database, runs one
 * look-up, and then writes one line per row through list and readingsLine. The stroke-count search
 * reads the number the text starts with, writes at most kStrokeLineLimit lines, and says when more
 * rows were found. Every listed line makes its own reading look-ups, one or two per character.
 */
#include "dictionary/CharacterSearch.h"

#include "platform/LeadingNumber.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DictionaryFiles.h"

#include <cmath>

namespace dictionary {

namespace {

// The result area as the radical searches leave it before they list.
SearchDisplay cleared()
{
    SearchDisplay shown;
    shown.result = QString();
    shown.line = QString();
    shown.translations = QString();
    shown.tonePinyin = QString();
    shown.hidePicture = true;
    return shown;
}

QString characterOfNumber(qint64 number)
{
    // Gives an empty string when unitOfNumber yields no code unit, so that line starts with its
    // readings alone.
    const auto unit = unitOfNumber(number);
    return unit ? QString(QChar(*unit)) : QString();
}

// One line of the "Rad/strokes" and "Radical" lists after its character:
// the first pinyin reading and every meaning.
QString readingsLine(const CharacterDatabase& characters, qint64 chineseId)
{
    QString line;
    const QStringList pinyin = characters.readings(chineseId, Reading::Pinyin);
    // Only the first pinyin reading is shown, and without one the separators are left out too; for
    // example, readings "yi1" and "yi2" and meaning "one" give " ,yi1 ,one, " and a line break.
    if (!pinyin.isEmpty())
        line += QStringLiteral(" ,") + pinyin.front() + QStringLiteral(" ,");
    for (const QString& meaning : characters.readings(chineseId, Reading::Meaning))
        line += meaning + QStringLiteral(", ");
    return line + QStringLiteral("\r\n");
}

template <class Rows, class Glyph>
void list(SearchDisplay& shown, const Rows& rows, const CharacterDatabase& characters, Glyph glyph)
{
    QString text;
    for (const auto& row : rows)
        text += glyph(row) + readingsLine(characters, row.chineseId);
    shown.result = text;
    // The count is of rows, including any whose glyph came out empty.
    shown.line = countLine(int(rows.size()));
    shown.showListFromTop = true;
}

} // namespace

namespace {

// The two radical lists: a look-up in the character database, then one line
// per character with its readings.
template <class LookUp, class Glyph>
SearchDisplay radicalList(const QString& typed, const platform::Database* database, LookUp lookUp, Glyph glyph)
{
    // Starting from cleared() means an empty text still empties the boxes and hides the picture.
    SearchDisplay shown = cleared();
    if (typed.isEmpty())
        return shown;
    if (!database) {
        shown.line = unavailableMessage(characterDatabaseFile());
        return shown;
    }
    const CharacterDatabase characters(*database);
    QString error;
    const std::vector<CharacterRow> rows = lookUp(characters, &error);
    // On a failed look-up the message replaces the count line and the result stays empty.
    if (!error.isEmpty()) {
        shown.line = failedSearchMessage(error);
        return shown;
    }
    list(shown, rows, characters, glyph);
    return shown;
}

} // namespace

SearchDisplay CharacterSearch::byRadicalStrokes(const QString& typed, const platform::Database* database)
{
    return radicalList(
        typed, database,
        [&typed](const CharacterDatabase& characters, QString* error) {
            // Only this search trims the text; byRadical passes it as typed, and its glyph comes
            // from the row's number rather than its code.
            return characters.byRadicalStrokes(typed.trimmed(), error);
        },
        [](const CharacterRow& row) { return characterOfCode(row.teckenkod); });
}

SearchDisplay CharacterSearch::byRadical(const QString& typed, const platform::Database* database)
{
    return radicalList(
        typed, database,
        [&typed](const CharacterDatabase& characters, QString* error) { return characters.byRadical(typed, error); },
        [](const CharacterRow& row) { return characterOfNumber(row.nummer); });
}

SearchDisplay CharacterSearch::byStrokeCount(const QString& typed, const platform::Database* database)
{
    // Unlike the radical searches, an empty text returns a default display and leaves every box
    // untouched.
    SearchDisplay shown;
    if (typed.isEmpty())
        return shown;
    // Only the result box is emptied; the other boxes keep their text.
    shown.result = QString();
    shown.hidePicture = true;
    if (!database) {
        shown.line = unavailableMessage(characterDatabaseFile());
        return shown;
    }
    const CharacterDatabase characters(*database);
    const double number = platform::leadingNumber(typed);
    // rows stays empty for a fraction, NaN, infinity or a magnitude of 1e15 or more, which keeps
    // the qint64 conversion in range; for example, 12.5 finds nothing.
    std::vector<StrokeCountRow> rows;
    QString error;
    // Stroke counts are whole numbers; a fraction finds nothing.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        rows = characters.byStrokeCount(qint64(number), &error);
    if (!error.isEmpty()) {
        shown.line = failedSearchMessage(error);
        return shown;
    }
    QString text;
    int lines = 0;
    // A first row without a code lists nothing at all, and the count line then reports zero.
    if (!rows.empty() && !rows.front().teckenkod.isEmpty()) {
        for (const StrokeCountRow& row : rows) {
            // Rows past the limit are not listed but still count in the total below.
            if (lines == kStrokeLineLimit)
                break;
            // A row without a code still adds its meanings and its line break.
            if (!row.teckenkod.isEmpty())
                text += characterOfCode(row.teckenkod) + QStringLiteral(" ,") + row.pinyin + QStringLiteral(" ,");
            // Every line ends, also one whose meanings are empty.
            for (const QString& meaning : characters.readings(row.chineseId, Reading::Meaning))
                if (!meaning.isEmpty())
                    text += meaning + QStringLiteral(" ,");
            text += QStringLiteral("\r\n");
            ++lines;
        }
    }
    shown.result = text;
    // For example, 60 rows give 49 lines and "Found: 60 entries; only the first 49 are listed.",
    // while 30 rows give countLine(30).
    const int total = lines == 0 ? 0 : int(rows.size());
    if (total > lines)
        shown.line = QStringLiteral("Found: %1 entries; only the first %2 are listed.").arg(total).arg(lines);
    else
        shown.line = countLine(lines);
    shown.showListFromTop = true;
    return shown;
}

} // namespace dictionary
