/*
 * Builds one board part as two item lists, shown and waiting, where each item pairs its displayed
 * text with its code, so display() and code() come from the same items. Typed pinyin goes to the
 * waiting list, and showPinyin moves it into the shown list behind a blank. fits keeps shown plus
 * waiting, with that blank counted, within kMaxCharacters.
 */
#include "chat/common/BoardDraft.h"

#include "chat/protocol/CodeItems.h"

namespace chat::common {

namespace code = protocol::code;

bool BoardDraft::fits(qsizetype more) const
{
    qsizetype waiting = 0;
    for (const Item& i : m_waiting)
        waiting += i.shown.size();
    // The waiting text is shown after a blank.
    if (waiting > 0)
        ++waiting;
    // Example: with 1990 characters shown and three waiting (4 with the blank), the sum is 1994 +
    // more, which fits only while more is at most 6.
    return m_length + waiting + more <= kMaxCharacters;
}

bool BoardDraft::add(const QString& shown, const QString& codeText)
{
    if (shown.isEmpty() || !fits(shown.size()))
        return false;
    m_shown.push_back({shown, codeText});
    m_length += shown.size();
    return true;
}

bool BoardDraft::typePinyin(QChar typed)
{
    // The first waiting character also brings the blank it is shown after.
    if (!fits(m_waiting.empty() ? 2 : 1))
        return false;
    if (const auto mark = code::toneMark(typed)) {
        if (!m_waiting.empty())
            code::makeToneBearer(m_waiting.back().shown, m_waiting.back().code);
        m_waiting.push_back({QString(QChar(*mark)), code::toneItem(typed)});
    } else {
        m_waiting.push_back({QString(typed), code::letterItem(typed)});
    }
    return true;
}

void BoardDraft::showPinyin()
{
    // The blank travels as a letter item, so the post reads as it was shown.
    if (m_waiting.empty()) {
        // With nothing waiting, Enter still adds a lone blank through add, which refuses it when
        // the part is full.
        add(QStringLiteral(" "), code::letterItem(u' '));
        return;
    }
    m_waiting.front().shown.prepend(u' ');
    m_waiting.front().code.prepend(code::letterItem(u' '));
    for (Item& i : m_waiting) {
        m_length += i.shown.size();
        // Waiting items count toward m_length only from here on; until now fits counted them
        // itself.
        m_shown.push_back(std::move(i));
    }
    m_waiting.clear();
}

bool BoardDraft::addWord(const QString& word)
{
    return add(u' ' + word, code::wordItem(word, false));
}

bool BoardDraft::erasePinyin()
{
    if (m_waiting.empty())
        return false;
    m_waiting.pop_back();
    return true;
}

bool BoardDraft::eraseLast()
{
    if (erasePinyin())
        return true;
    if (m_shown.empty())
        return false;
    // A whole item goes at once, so "Re: " or a blank with its English word is removed by one
    // Backspace.
    m_length -= m_shown.back().shown.size();
    m_shown.pop_back();
    return true;
}

void BoardDraft::startReply()
{
    clear();
    add(QStringLiteral("Re: "), code::wordItem(u"Re.", false));
}

void BoardDraft::clear()
{
    m_shown.clear();
    m_waiting.clear();
    m_length = 0;
}

QString BoardDraft::fullText(bool heading)
{
    return QStringLiteral("The %1 is full: it holds at most %2 characters, so nothing more was added.")
        .arg(heading ? QStringLiteral("heading") : QStringLiteral("message"))
        .arg(kMaxCharacters);
}

QString BoardDraft::join(const std::vector<Item>& items, bool codes)
{
    QString out;
    for (const Item& i : items)
        out += codes ? i.code : i.shown;
    return out;
}

QString BoardDraft::display() const
{
    return join(m_shown, false);
}

QString BoardDraft::pinyin() const
{
    return join(m_waiting, false);
}

QString BoardDraft::code() const
{
    return join(m_shown, true) + join(m_waiting, true);
}

} // namespace chat::common
