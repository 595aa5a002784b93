/*
 * Switches the program between compiled-in character sets by pointing m_set at one of them, and
 * answers every look-up through that pointer. Before any load, look-ups give empty strings, 0 or
 * -1. The loaders only set the pointer and two flags. Code texts are computed from the loaded rows
 * rather than stored, so they always follow whichever set the pointer names. FindSyllableRange
 * walks the 1-based syllable records to turn typed letters into a run of 0-based character rows.
 */
#include "input/CharacterIndex.h"

#include "input/CodeText.h"
#include "tables/CharacterSetData.h"

namespace input {

void CharacterIndex::LoadSimplifiedTables()
{
    // Only the pointer changes and m_codeTextsLoaded keeps its value, so code texts that were
    // already enabled now follow the simplified rows.
    m_set = &tables::simplifiedSet();
}

void CharacterIndex::LoadTraditionalTables()
{
    m_traditionalLoaded = true;
    m_set = &tables::traditionalSet();
}

void CharacterIndex::LoadSimplifiedCodeTexts()
{
    // A set that is already loaded stays, so the code texts follow that set.
    if (!m_set)
        LoadSimplifiedTables();
    m_codeTextsLoaded = true;
}

void CharacterIndex::loadWithCodeTexts(bool traditional)
{
    // Tables are loaded before code texts, so the code-text loader finds m_set already chosen and
    // never falls back to its own default set.
    if (traditional) {
        LoadTraditionalTables();
        LoadTraditionalCodeTexts();
    } else {
        LoadSimplifiedTables();
        LoadSimplifiedCodeTexts();
    }
}

void CharacterIndex::LoadTraditionalCodeTexts()
{
    m_traditionalLoaded = true;
    // As in the simplified loader, an already loaded set is kept, even though TraditionalLoaded
    // has been set above.
    if (!m_set)
        LoadTraditionalTables();
    m_codeTextsLoaded = true;
}

const char* CharacterIndex::syllableAt(int index) const
{
    // Syllable records are 1-based. Index 0 and the spare records up to syllableUpperBound read as
    // "", which fails the prefix test for any non-empty text.
    if (!m_set || index < 1 || index > m_set->syllableCount)
        return "";
    return m_set->syllables[index - 1].syllable;
}

SyllableRange CharacterIndex::FindSyllableRange(QStringView typed) const
{
    SyllableRange result;
    bool found = false;
    const int upper = syllableTableUpperBound();
    // Before a load, upper is -1, so the loop never runs and the no-match result is returned.
    for (int k = 1; k <= upper; ++k) {
        const char* syllable = syllableAt(k);
        // Prefix test: every code unit of the typed text must equal the
        // syllable's character at the same place.
        bool matches = true;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const char c = syllable[i];
            // A '\0' before the end of the typed text means the syllable is shorter than the text.
            // The cast compares the byte as 0 to 255 against the code unit.
            if (c == '\0' || typed[i].unicode() != static_cast<unsigned char>(c)) {
                matches = false;
                break;
            }
        }
        if (matches) {
            // record is null only for spare records, and those match only the empty text.
            const tables::SyllableRecord* record = k <= m_set->syllableCount ? &m_set->syllables[k - 1] : nullptr;
            const float first = record ? static_cast<float>(record->first) : 0.0f;
            const float last = record ? static_cast<float>(record->last) : 0.0f;
            // FirstIndex comes from the first matching record and LastIndex from the last one. For
            // example, matching records with rows 10–19 and 20–25 give 10 and 25.
            if (!found)
                result.FirstIndex = first;
            result.LastIndex = last;
            found = true;
        } else if (found) {
            // The records are in code-unit order, so all syllables with this prefix sit together;
            // the first miss after a match ends the run.
            return result;
        }
    }
    // The run never ended before the table did: the empty text, or nothing
    // matched at all.
    return SyllableRange{QString(), -1.0f, 0.0f};
}

char16_t CharacterIndex::charCode(int index) const
{
    // Character rows are 0-based, unlike the syllable records.
    if (!m_set || index < 0 || index >= m_set->rowCount)
        return 0;
    return m_set->rows[index];
}

QString CharacterIndex::CharTable(int index) const
{
    const char16_t code = charCode(index);
    // A code of 0 marks an unused row, and it becomes the empty string.
    return code ? QString(QChar(code)) : QString();
}

int CharacterIndex::charTableUpperBound() const
{
    return m_set ? m_set->charUpperBound : -1;
}

QString CharacterIndex::CodeTextTable(int index) const
{
    if (!m_codeTextsLoaded)
        return {};
    const char16_t code = charCode(index);
    // Because the text is computed from the row's character each time, it always matches CharTable
    // at the same index.
    return code ? codeTextOf(code) : QString();
}

int CharacterIndex::codeTextTableUpperBound() const
{
    return m_codeTextsLoaded ? charTableUpperBound() : -1;
}

SyllableRange CharacterIndex::SyllableTable(int index) const
{
    if (!m_set || index < 1 || index > m_set->syllableCount)
        return {};
    const tables::SyllableRecord& record = m_set->syllables[index - 1];
    return SyllableRange{QString::fromLatin1(record.syllable), static_cast<float>(record.first),
                         static_cast<float>(record.last)};
}

int CharacterIndex::syllableTableUpperBound() const
{
    return m_set ? m_set->syllableUpperBound : -1;
}

CharacterIndex& characterIndex()
{
    // A function-local static, built on the first call and shared by every caller after that.
    static CharacterIndex index;
    return index;
}

} // namespace input
