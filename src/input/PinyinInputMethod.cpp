/*
 * Turns each change of a pinyin box's text into a look-up, a page turn, a choice or a removal of
 * the typed character. Each key going down becomes a send, a line break, full-width punctuation or
 * Backspace handling, as the PinyinBoxPolicy selects. textChanged and writeBox both lead into
 * change(), which reads the character before the caret, or the last one, and acts on it. writeBox
 * calls change() again only when the text really changes, and Busy at -1 keeps those nested calls
 * from acting while paging or choosing rewrites the box. m_page and m_line carry the last page
 * drawn between keys, and chosen text leaves through Io: choice, compose, or target plus
 * codeBuffer checked by admits.
 */
#include "input/PinyinInputMethod.h"

#include "input/CharacterIndex.h"
#include "input/CodeItems.h"
#include "platform/KeyMap.h"

namespace input {

namespace {

using platform::KeyMap;

// The punctuation that has a full-width form: the ASCII characters from
// "!" to "~" other than letters and digits.
bool hasFullWidthForm(QChar c)
{
    const char16_t u = c.unicode();
    // Letters and digits are excluded here; the caller handles digits on its own.
    return u >= u'!' && u <= u'~' && !c.isLetterOrNumber();
}

QChar fullWidth(QChar c)
{
    // The ASCII range "!" to "~" maps to U+FF01 to U+FF5E, so "!" (U+0021) becomes U+FF01.
    return QChar(char16_t(c.unicode() + 0xFEE0));
}

QString withoutTrailingSpaces(QString text)
{
    // Blanking the last character and then trimming makes the text one shorter; a blank in the
    // middle stays where it is.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

PinyinInputMethod::PinyinInputMethod(PinyinBoxPolicy policy, Io io, CharacterIndex& index)
    : m_policy(policy)
    , m_io(std::move(io))
    , m_index(index)
{
}

void PinyinInputMethod::textChanged(const QString& text, int caret)
{
    m_text = text;
    // A caret outside the text is pulled back to 0 or to the text's length before change() reads
    // the character in front of it.
    m_caret = std::clamp(caret, 0, int(text.size()));
    change();
}

void PinyinInputMethod::writeBox(const QString& text)
{
    // A text box raises its change again only when the text really changes;
    // the caret then stands at the end.
    if (text == m_text)
        return;
    m_text = text;
    m_caret = int(text.size());
    if (m_io.setBox)
        m_io.setBox(text);
    // Runs nested on the new text with the caret at the end, as a text box's change event would.
    change();
}

void PinyinInputMethod::setLine(const QString& text)
{
    m_line = text;
    if (m_io.setLine)
        m_io.setLine(text);
}

void PinyinInputMethod::removeTypedCharacter(qsizetype at)
{
    QString text = m_text;
    text[at] = QLatin1Char(' ');
    writeBox(withoutTrailingSpaces(text));
}

void PinyinInputMethod::change()
{
    // Upper-case letters are lowered through writeBox, so the look-up compares lower-case text.
    writeBox(m_text.toLower());
    // With TypedAt::End the last character counts as typed, wherever the caret stands.
    const int position = m_policy.typedAt == PinyinBoxPolicy::TypedAt::End ? int(m_text.size()) : m_caret;
    if (position == 0)
        return;
    const qsizetype at = position - 1;
    const QChar typed = m_text.at(at);
    // During a rewrite by paging or choosing, the nested change does nothing, so the removed key
    // is not acted on again.
    if (m_page.Busy == -1)
        return;

    static const QString pagingKeys = QStringLiteral(",.<>");
    static const QString lookupKeys = QStringLiteral("abcdefghijklmnopqrstuvwxyz:");
    static const QString choiceKeys = QStringLiteral(" 1234567890");

    // A lone paging key has no letters to page for; it falls through to the last branch and is
    // removed.
    if (pagingKeys.contains(typed) && m_text.size() > 1) {
        m_page.Busy = -1;
        removeTypedCharacter(at);
        page(typed);
        m_page.Busy = 0;
    } else if (lookupKeys.contains(typed) && m_text != QLatin1String(":")) {
        m_page.range = m_index.FindSyllableRange(m_text);
        // With no match, the previous page and line stay shown and the typed letter stays in the
        // box.
        if (m_page.range.FirstIndex == -1)
            return;
        const int first = int(m_page.range.FirstIndex);
        const int last = int(m_page.range.LastIndex);
        m_page.PageFirst = qint16(first);
        // A page holds at most ten rows. A range of 100–130 shows 100–109, and a range of 100–104
        // shows all five rows.
        m_page.PageLast = qint16(last - first >= 10 ? first + 9 : last);
        // The first page gets no "< ", since nothing comes before it.
        setLine(drawPage(m_index, m_page, QStringLiteral("  ")));
    } else if (choiceKeys.contains(typed)) {
        choose(typed, at);
    } else {
        removeTypedCharacter(at);
    }
}

void PinyinInputMethod::page(QChar key)
{
    // Paging needs a page from a look-up that found something.
    if (m_page.range.FirstIndex == -1 || m_line.isEmpty())
        return;
    const int first = int(m_page.range.FirstIndex);
    const int last = int(m_page.range.LastIndex);
    if (key == u',' || key == u'<') {
        // Going back from the first page does nothing.
        if (m_page.PageFirst == first)
            return;
        // Every page before the last one is full, so going back always gives ten rows. From
        // 120–124 this gives 110–119.
        m_page.PageFirst = qint16(m_page.PageFirst - 10);
        m_page.PageLast = qint16(m_page.PageFirst + 9);
    } else {
        // Going forward from the page that ends at the range's last row does nothing.
        if (last - m_page.PageLast <= 0)
            return;
        m_page.PageFirst = qint16(m_page.PageFirst + 10);
        // With a range of 100–124, going forward from 110–119 gives 120–124.
        m_page.PageLast = qint16(last - m_page.PageLast >= 10 ? m_page.PageLast + 10 : last);
    }
    // "< " is shown only when earlier pages exist.
    setLine(drawPage(m_index, m_page, m_page.PageFirst != first ? QStringLiteral("< ") : QStringLiteral("  ")));
}

void PinyinInputMethod::choose(QChar key, qsizetype at)
{
    // A lone digit or blank in the box chooses nothing and only empties the box.
    if (m_text.size() == 1) {
        writeBox(QString());
        return;
    }
    // A blank and "1" both pick the first candidate and "0" picks the tenth; "3" gives offset 2.
    const int offset = key == u' ' ? 0 : (key == u'0' ? 9 : key.digitValue() - 1);
    // Only a candidate shown on the line can be chosen. A look-up that found
    // nothing leaves the last page shown, and its candidates stay choosable.
    const bool shown = !m_line.isEmpty() && offset <= m_page.PageLast - m_page.PageFirst;
    const QString chosen = shown ? m_index.CharTable(m_page.PageFirst + offset) : QString();
    if (chosen.isEmpty()) {
        removeTypedCharacter(at);
        return;
    }
    if (m_io.choice) {
        // On refusal the box and the line are left as they are, typed digit included.
        if (!m_io.choice(m_page.PageFirst + offset))
            return;
        setLine(QString());
        writeBox(QString());
        return;
    }
    // This returns false only when compose or admits refuses.
    if (!appendToTarget(chosen, true)) {
        // Busy keeps the rewrite from looking the letters up again, which
        // would draw the first page over the one the user chose from.
        m_page.Busy = -1;
        removeTypedCharacter(at);
        m_page.Busy = 0;
        return;
    }
    // The line is cleared first; emptying the box then raises a nested change() at position 0,
    // which returns at once.
    setLine(QString());
    writeBox(QString());
}

bool PinyinInputMethod::appendToTarget(const QString& text, bool withCodeItem)
{
    // compose replaces target and codeBuffer entirely; code items are built only when withCodeItem
    // is set.
    if (m_io.compose) {
        QString codes;
        for (QChar c : text)
            codes += withCodeItem ? codeItemOf(c) : QString();
        return m_io.compose(text, codes);
    }
    QString codes;
    if (withCodeItem && m_io.codeBuffer)
        for (QChar c : text)
            codes += codeItemOf(c);
    // admits is asked before anything changes, so a refusal leaves the target and the buffer
    // untouched.
    if (m_io.admits && !m_io.admits((m_io.codeBuffer ? *m_io.codeBuffer : QString()) + codes))
        return false;
    if (m_io.setTarget)
        m_io.setTarget((m_io.target ? m_io.target() : QString()) + text);
    if (m_io.codeBuffer)
        *m_io.codeBuffer += codes;
    return true;
}

void PinyinInputMethod::removeLastComposed()
{
    if (m_io.takeBack) {
        m_io.takeBack();
        return;
    }
    const QString target = m_io.target ? m_io.target() : QString();
    QString* buffer = m_io.codeBuffer;
    // Both empty only at exactly one character under LastItem. LastItemAtMostOne also empties both
    // on an empty target.
    const bool emptiesBoth =
        m_policy.backspace == PinyinBoxPolicy::Backspace::LastItemAtMostOne ? target.size() <= 1 : target.size() == 1;
    if (emptiesBoth) {
        if (m_io.setTarget)
            m_io.setTarget(QString());
        if (buffer)
            buffer->clear();
        return;
    }
    // The target loses a character only after an item has been dropped, so a buffer holding a
    // single item, or no buffer at all, leaves both unchanged.
    if (!buffer || !dropLastCodeItem(*buffer))
        return;
    if (!target.isEmpty() && m_io.setTarget)
        m_io.setTarget(target.left(target.size() - 1));
}

bool PinyinInputMethod::keyDown(int keyCode, int modifiers, const QString& produced)
{
    const bool empty = m_text.isEmpty();

    // Ctrl+Space: the traditional set the first time, then the window goes away.
    if (modifiers == KeyMap::Ctrl && keyCode == KeyMap::Space) {
        // Once traditional is loaded, Ctrl+Space hides the window instead.
        if (m_index.TraditionalLoaded()) {
            if (m_io.hideWindow)
                m_io.hideWindow();
            return false;
        }
        m_index.LoadTraditionalTables();
        if (m_policy.loadsCodeTexts)
            m_index.LoadTraditionalCodeTexts();
        // The box and line are cleared because the shown page's rows referred to the set that was
        // loaded before.
        writeBox(QString());
        setLine(QString());
        return false;
    }
    // These keys are left to the box without any action by the engine.
    if ((modifiers == 0 && keyCode == KeyMap::Space && empty) || (modifiers == 0 && keyCode == KeyMap::Tab)
        || ((keyCode == KeyMap::Left || keyCode == KeyMap::Right) && empty) || keyCode == KeyMap::Up
        || keyCode == KeyMap::Down)
        return false;

    if (keyCode == KeyMap::Enter) {
        using Enter = PinyinBoxPolicy::Enter;
        switch (m_policy.enter) {
        case Enter::NewLine:
            if (empty) {
                // A CR LF pair is appended without a code item.
                appendToTarget(QStringLiteral("\r\n"), false);
                if (m_io.focusBox)
                    m_io.focusBox();
            }
            return false;
        case Enter::SendOnEmpty:
            if (empty && m_io.send)
                m_io.send();
            return false;
        case Enter::SendOnShiftOnEmpty:
            if (empty && modifiers == KeyMap::Shift && m_io.send)
                m_io.send();
            return false;
        case Enter::SendAlways:
            if (m_io.send)
                m_io.send();
            // SendAlways is the only Enter case that uses up the key.
            return true;
        case Enter::Nothing: return false;
        }
    }

    // Full-width digits and punctuation, by the character the key produces:
    // only from the main keyboard's keys, alone or with Shift.
    const bool keypad = keyCode >= KeyMap::Keypad0 && keyCode <= KeyMap::KeypadDivide;
    const bool plainKey = modifiers == 0 || modifiers == KeyMap::Shift;
    // Only on an empty box: with letters typed, a digit chooses a candidate instead.
    if (empty && produced.size() == 1 && !keypad && plainKey) {
        const QChar c = produced.at(0);
        // Shift with a digit key is not a digit here, but the character it produces can still
        // qualify as punctuation.
        const bool digit = c >= u'0' && c <= u'9' && modifiers == 0;
        if (digit || hasFullWidthForm(c)) {
            // The code item goes with it, so what is sent matches what is shown.
            appendToTarget(QString(fullWidth(c)), true);
            writeBox(QString());
            return false;
        }
    }

    if (keyCode == KeyMap::Backspace) {
        using Backspace = PinyinBoxPolicy::Backspace;
        // Under the Target policy the line is cleared on every Backspace, but the target is
        // shortened only when the box is empty.
        if (m_policy.backspace == Backspace::Target) {
            setLine(QString());
            const QString target = m_io.target ? m_io.target() : QString();
            if (empty && !target.isEmpty() && m_io.setTarget)
                m_io.setTarget(target.left(target.size() - 1));
        } else if (m_text.size() == 1) {
            setLine(QString());
        } else if (empty && m_policy.backspace != Backspace::Nothing) {
            removeLastComposed();
        }
    }
    return false;
}

QString PinyinInputMethod::drawPage(const CharacterIndex& index, const CandidatePage& page, const QString& prefix)
{
    QString line = prefix;
    int n = 1;
    for (int i = page.PageFirst; i <= page.PageLast; ++i, ++n) {
        // n % 10 labels the tenth candidate "0", which matches choose() mapping "0" to offset 9.
        line += QString::number(n % 10);
        line += QLatin1Char(' ');
        line += index.CharTable(i);
        line += QLatin1Char(' ');
    }
    // " >" shows while rows after this page remain in the range.
    if (int(page.range.LastIndex) != page.PageLast)
        line += QStringLiteral(" >");
    return line;
}

} // namespace input
