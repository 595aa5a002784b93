#include "translator/LazyWordIndex.h"

#include "translator/WordIndexFile.h"

namespace translator {

const WordIndex* LazyWordIndex::get()
{
    if (!m_words) {
        if (!m_index)
            m_index.emplace();
        return &*m_index;
    }
    // Taken before the index is read, so a change made meanwhile is seen at
    // the next step.
    const std::optional<platform::Database::ChangeMark> mark = m_words->changeMark();
    const std::optional<platform::Database::ChangeMark> characterMark =
        m_characters ? m_characters->changeMark() : std::nullopt;
    if (!m_index || mark != m_mark || characterMark != m_characterMark) {
        m_mark = mark;
        m_characterMark = characterMark;
        m_index = WordIndexFile::loadOrMake(*m_words, m_characters);
    }
    return &*m_index;
}

} // namespace translator
