#pragma once

#include <QString>

#include <vector>

namespace chat::common {

// One part of a board post being written, the heading or the message: the
// text its display box shows and the CodeString that is sent, built item by
// item so that the two always match. What the pinyin box holds waits there,
// already in the code, until Enter shows it in the display box.
class BoardDraft {
public:
    // A compose box holds at most this many characters, the pinyin box's
    // waiting text and its blank counted in.
    static constexpr int kMaxCharacters = 2000;

    // A character chosen in the Chinese box (or a full-width sign) with its
    // code item. False, and nothing added, when the part is full.
    bool add(const QString& shown, const QString& code);
    // A character typed in the pinyin box: a tone digit 1 to 4 gives its
    // mark and tone item, anything else its letter item.
    bool typePinyin(QChar typed);
    // Enter in the pinyin box: a blank and the waiting text join the display.
    // The blank goes with the first waiting item, so one Backspace removes both.
    void showPinyin();
    // Enter in the English box: the word item, shown as a blank and the word.
    bool addWord(const QString& word);
    // Backspace in the pinyin box: its last character and item. False when
    // the pinyin box is empty.
    bool erasePinyin();
    // Backspace in the empty Chinese box: the last item of any kind, whole.
    bool eraseLast();
    // A reply's heading starts with the "Re." word, shown as "Re: ".
    void startReply();
    void clear();

    // What the user is told when a part refuses more: heading or message.
    static QString fullText(bool heading);

    QString display() const;
    QString pinyin() const;
    QString code() const;

private:
    struct Item {
        QString shown;
        QString code;
    };
    bool fits(qsizetype more) const;
    static QString join(const std::vector<Item>& items, bool codes);

    std::vector<Item> m_shown;   // in the display box
    std::vector<Item> m_waiting; // in the pinyin box
    qsizetype m_length = 0;      // characters of m_shown
};

} // namespace chat::common
