#pragma once

#include "input/CandidatePage.h"
#include "input/PinyinBoxPolicy.h"

#include <QString>
#include <functional>

namespace input {

class CharacterIndex;

// The typing behaviour of a pinyin box, with no widget: letters typed into
// the box look up candidate characters, a digit or space chooses one into
// the target, punctuation on an empty box gives full-width punctuation.
//
// The engine keeps the box's text and caret. The widget side tells it about
// each change of the text and each key going down, and shows what the engine
// writes back (box text, candidate line, target). Writing the box raises the
// change handling again, nested, as a text box does; the widget side must
// not report the engine's own writes a second time.
class PinyinInputMethod {
public:
    struct Io {
        std::function<QString()> target;               // the target's text
        std::function<void(const QString&)> setTarget; // replaces it
        std::function<void(const QString&)> setLine;   // the candidate line
        std::function<void(const QString&)> setBox;    // the pinyin box's text
        std::function<void()> send;                    // Enter sends
        std::function<void()> hideWindow;              // Ctrl+Space once traditional is loaded
        std::function<void()> focusBox;                // Enter gives the box the focus back
        QString* codeBuffer = nullptr;                 // where code items go (none: the main editor)
        // When set, a chosen row of the character table goes here in place of
        // the character and its code item, so the window appends what it
        // wants. The box and the candidate line are emptied only when it takes
        // the row (returns true), and stay as they are, typed digit included,
        // when it refuses.
        std::function<bool(int row)> choice;
        // When set, what the box composes goes here in place of target and
        // codeBuffer (the text shown and its code items), and Backspace on an
        // empty box asks takeBack to remove the last addition, so an owner
        // that keeps items whole decides what one Backspace removes. An
        // owner with no room left refuses (returns false): a refused choice
        // leaves the letters and the page of candidates as they were, only
        // the typed digit or blank goes, and the owner tells the user.
        std::function<bool(const QString& shown, const QString& code)> compose;
        std::function<void()> takeBack;
        // When set (with target and codeBuffer), asked before a chosen or
        // full-width character joins the target: false refuses it as a
        // refused compose does, and the owner tells the user. code is the
        // buffer as it would then be.
        std::function<bool(const QString& code)> admits;
    };

    PinyinInputMethod(PinyinBoxPolicy policy, Io io, CharacterIndex& index);

    // The box's text changed by the user's hand; caret is where the text
    // cursor now stands (0 to the text's length).
    void textChanged(const QString& text, int caret);

    // A key went down: virtual-key number, modifier mask, the character the
    // key produces (empty for none). True when the key is used up and must
    // not reach the box.
    bool keyDown(int keyCode, int modifiers, const QString& produced);

    const QString& boxText() const { return m_text; }
    const CandidatePage& page() const { return m_page; }
    const QString& line() const { return m_line; }

    // The candidate line of a page of the character table.
    static QString drawPage(const CharacterIndex& index, const CandidatePage& page, const QString& prefix);

private:
    void change();
    void writeBox(const QString& text);
    void setLine(const QString& text);
    void removeTypedCharacter(qsizetype at);
    void page(QChar key);
    void choose(QChar key, qsizetype at);
    bool appendToTarget(const QString& text, bool withCodeItem);
    void removeLastComposed();

    PinyinBoxPolicy m_policy;
    Io m_io;
    CharacterIndex& m_index;
    CandidatePage m_page;
    QString m_text;
    int m_caret = 0;
    QString m_line;
};

} // namespace input
