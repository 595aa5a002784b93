/*
 * Reads a radical's own row through radicalCharacter and turns it into the character to speak or
 * the four Info labels. A missing database or row leaves everything empty except the number label.
 */
#include "dictionary/RadicalInfo.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/SearchDisplay.h"

namespace dictionary {

QString RadicalInfo::spokenCharacter(int radical, const platform::Database* characters)
{
    if (!characters)
        return {};
    const auto row = CharacterDatabase(*characters).radicalCharacter(radical);
    if (!row)
        return {};
    // A trimmed simplified form wins; without one, the character is taken from the row's number.
    const QString simplified = row->forenklaform.trimmed();
    if (!simplified.isEmpty())
        return characterOfCode(simplified);
    const auto unit = unitOfNumber(row->nummer);
    return unit ? QString(QChar(*unit)) : QString();
}

RadicalInfo::Labels RadicalInfo::labels(int radical, const platform::Database* characters)
{
    Labels shown;
    shown[Number] = QString::number(radical);
    if (!characters)
        return shown;
    const CharacterDatabase database(*characters);
    const auto row = database.radicalCharacter(radical);
    if (!row)
        return shown;
    if (row->summa)
        shown[Strokes] = QString::number(*row->summa);
    // value(0) leaves the label empty when the character has no stored meaning or reading.
    shown[Meaning] = database.readings(row->chineseId, Reading::Meaning).value(0);
    shown[Pinyin] = database.readings(row->chineseId, Reading::Pinyin).value(0);
    return shown;
}

} // namespace dictionary
