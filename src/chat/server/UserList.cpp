/*
 * Keeps the user list's names, the clash key of each name and the address table. setEntry grows
 * the names and keys together, so every entry index has a key, and find compares those keys rather
 * than the raw names.
 */
#include "chat/server/UserList.h"

namespace chat::server {

UserList::UserList(const QString& teacherNick)
    : m_entries{teacherNick}
    , m_keys{NickRules::key(teacherNick)}
    , m_addresses{QString()}
{
}

QString UserList::entry(int i) const
{
    // An index out of range reads as an empty name, the same as an emptied entry.
    return i >= 0 && i < m_entries.size() ? m_entries[i] : QString();
}

void UserList::setEntry(int i, const QString& name)
{
    if (i < 0)
        return;
    while (m_entries.size() <= i) {
        m_entries.append(QString());
        m_keys.emplace_back();
    }
    m_entries[i] = name;
    // An emptied entry gets a default key; find never consults it because it skips empty entries
    // first.
    m_keys[std::size_t(i)] = name.isEmpty() ? NickRules::Key{} : NickRules::key(name);
}

QString UserList::address(int i) const
{
    return i >= 0 && i < m_addresses.size() ? m_addresses[i] : QString();
}

void UserList::setAddress(int i, const QString& address)
{
    if (i < 0)
        return;
    // The address table grows on its own, so it can be shorter or longer than the name list.
    while (m_addresses.size() <= i)
        m_addresses.append(QString());
    m_addresses[i] = address;
}

int UserList::find(const QString& nick, int except) const
{
    const NickRules::Key key = NickRules::key(nick);
    for (int i = 0; i < m_entries.size(); ++i)
        if (i != except && !m_entries[i].isEmpty() && m_keys[std::size_t(i)].clashesWith(key))
            return i;
    return -1;
}

} // namespace chat::server
