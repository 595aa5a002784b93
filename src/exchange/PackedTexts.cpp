/*
 * Keeps many texts end to end in one string, with where each ends in `m_ends`: a text starts where
 * the one before it ended, and the first starts at 0. So reading a text takes one slice, and
 * dropping texts at the back takes one cut.
 */
#include "exchange/PackedTexts.h"

namespace exchange {

void PackedTexts::append(QStringView text)
{
    m_units.append(text);
    // Stores the unit count after this text, which is where it ends. For example, appending "ab"
    // and then "c" gives ends 2 and 3, and at(1) then slices 1 unit from 2.
    m_ends.push_back(std::uint32_t(m_units.size()));
}

void PackedTexts::append(const PackedTexts& other)
{
    for (qsizetype i = 0; i < other.size(); ++i)
        append(other.at(i));
}

QStringView PackedTexts::at(qsizetype i) const
{
    // An index out of range gives an empty view, which reads the same as an empty text.
    if (i < 0 || i >= size())
        return {};
    const qsizetype begin = i == 0 ? 0 : qsizetype(m_ends[size_t(i) - 1]);
    return QStringView(m_units).sliced(begin, qsizetype(m_ends[size_t(i)]) - begin);
}

void PackedTexts::clear()
{
    m_units = QString();
    m_ends = {};
}

void PackedTexts::truncate(qsizetype count)
{
    // A negative count, or one at or above the size, keeps every text.
    if (count < 0 || count >= size())
        return;
    // The units are cut where the count-th text ends. For example, with ends 2, 3 and 7,
    // truncate(2) keeps 3 units and two ends.
    m_units.truncate(count == 0 ? 0 : qsizetype(m_ends[size_t(count) - 1]));
    m_ends.resize(size_t(count));
}

void PackedTexts::keepOnly(const std::vector<bool>& keep)
{
    PackedTexts kept;
    for (qsizetype i = 0; i < size(); ++i) {
        // Texts past the end of `keep` are dropped.
        if (size_t(i) < keep.size() && keep[size_t(i)])
            kept.append(at(i));
    }
    // Squeezed so that bytesHeld() counts only what was kept.
    kept.squeeze();
    *this = std::move(kept);
}

qsizetype PackedTexts::bytesHeld() const
{
    // Counts capacity, not size, so room reserved while growing counts too.
    return m_units.capacity() * qsizetype(sizeof(QChar)) + qsizetype(m_ends.capacity()) * kBytesPerText;
}

void PackedTexts::squeeze()
{
    m_units.squeeze();
    m_ends.shrink_to_fit();
}

QStringList PackedTexts::toList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << at(i).toString();
    return out;
}

} // namespace exchange
