#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// Many short texts kept one after another in one string, with where each
// ends: a text costs 4 bytes and 2 bytes a UTF-16 unit (at most twice that
// while the two grow), where a QString of its own costs some 50 bytes
// besides its units. So a list of every new word on the service, or of every
// contributor, costs little more than its characters.
namespace exchange {

class PackedTexts {
public:
    // Bytes a text costs besides its units.
    static constexpr qsizetype kBytesPerText = qsizetype(sizeof(std::uint32_t));

    void append(QStringView text);
    // Every text of `other`, after these.
    void append(const PackedTexts& other);
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QStringView at(qsizetype i) const;
    void clear();
    // Keeps the first `count` texts (all when there are no more).
    void truncate(qsizetype count);
    // Keeps the texts whose `keep` is true, in their order.
    void keepOnly(const std::vector<bool>& keep);
    // The bytes held, room for more included.
    qsizetype bytesHeld() const;
    void squeeze();
    QStringList toList() const;

private:
    QString m_units;
    std::vector<std::uint32_t> m_ends;
};

} // namespace exchange
