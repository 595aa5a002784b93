#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace chat::protocol {

// A CodeString being composed in a window (ChinaInputCode, PinyinChatCode,
// HeadingCode, ...). It keeps its items apart, so Backspace takes off exactly
// the last whole item, whatever kind it is.
class CodeBuffer {
public:
    // A candidate character chosen in an input-method box.
    void appendCharacter(char16_t character);

    // A character typed in a pinyin box. A tone digit 1 to 4 adds its tone
    // item; any other character a letter item. Returns what the box shows
    // for it: the combining tone mark, or the character itself.
    QChar appendPinyinKey(QChar typed);

    // Enter in an English box.
    void appendWord(const QString& word, bool leadingBlank = true);

    void removeLastItem();
    void clear() { m_items.clear(); }

    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype itemCount() const { return m_items.size(); }
    QString text() const { return m_items.join(QString()); }

private:
    QStringList m_items;
};

} // namespace chat::protocol
