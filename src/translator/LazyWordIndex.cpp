#include "translator/LazyWordIndex.h"

namespace translator {

const WordIndex* LazyWordIndex::get()
{
    if (!m_index)
        m_index = m_words ? WordIndex::build(*m_words, m_characters) : WordIndex();
    return &*m_index;
}

} // namespace translator
