#include "input/CharacterIndex.h"

#include "input/CodeText.h"
#include "tables/CharacterSetData.h"

namespace input {

void CharacterIndex::LoadSimplifiedTables()
{
    set_ = &tables::simplifiedSet();
}

void CharacterIndex::LoadTraditionalTables()
{
    traditionalLoaded_ = true;
    set_ = &tables::traditionalSet();
}

void CharacterIndex::LoadSimplifiedCodeTexts()
{
    if (!set_)
        LoadSimplifiedTables();
    codeTextsLoaded_ = true;
}

void CharacterIndex::LoadTraditionalCodeTexts()
{
    traditionalLoaded_ = true;
    if (!set_)
        LoadTraditionalTables();
    codeTextsLoaded_ = true;
}

const char* CharacterIndex::syllableAt(int index) const
{
    if (!set_ || index < 1 || index > set_->syllableCount)
        return "";
    return set_->syllables[index - 1].syllable;
}

SyllableRange CharacterIndex::FindSyllableRange(QStringView typed) const
{
    SyllableRange result;
    bool found = false;
    const int upper = syllableTableUpperBound();
    for (int k = 1; k <= upper; ++k) {
        const char* syllable = syllableAt(k);
        // Prefix test: every code unit of the typed text must equal the
        // syllable's character at the same place.
        bool matches = true;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const char c = syllable[i];
            if (c == '\0' || typed[i].unicode() != static_cast<unsigned char>(c)) {
                matches = false;
                break;
            }
        }
        if (matches) {
            const tables::SyllableRecord* record =
                k <= set_->syllableCount ? &set_->syllables[k - 1] : nullptr;
            const float first = record ? static_cast<float>(record->first) : 0.0f;
            const float last = record ? static_cast<float>(record->last) : 0.0f;
            if (!found)
                result.FirstIndex = first;
            result.LastIndex = last;
            found = true;
        } else if (found) {
            return result;
        }
    }
    // The run never ended before the table did: the empty text, or nothing
    // matched at all.
    return SyllableRange{QString(), -1.0f, 0.0f};
}

char16_t CharacterIndex::charCode(int index) const
{
    if (!set_ || index < 0 || index >= set_->rowCount)
        return 0;
    return set_->rows[index];
}

QString CharacterIndex::CharTable(int index) const
{
    const char16_t code = charCode(index);
    return code ? QString(QChar(code)) : QString();
}

int CharacterIndex::charTableUpperBound() const
{
    return set_ ? set_->charUpperBound : -1;
}

QString CharacterIndex::CodeTextTable(int index) const
{
    if (!codeTextsLoaded_)
        return {};
    const char16_t code = charCode(index);
    return code ? codeTextOf(code) : QString();
}

int CharacterIndex::codeTextTableUpperBound() const
{
    return codeTextsLoaded_ ? charTableUpperBound() : -1;
}

SyllableRange CharacterIndex::SyllableTable(int index) const
{
    if (!set_ || index < 1 || index > set_->syllableCount)
        return {};
    const tables::SyllableRecord& record = set_->syllables[index - 1];
    return SyllableRange{QString::fromLatin1(record.syllable), static_cast<float>(record.first),
                         static_cast<float>(record.last)};
}

int CharacterIndex::syllableTableUpperBound() const
{
    return set_ ? set_->syllableUpperBound : -1;
}

CharacterIndex& characterIndex()
{
    static CharacterIndex index;
    return index;
}

} // namespace input
