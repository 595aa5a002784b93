#include "chat/server/UserList.h"

namespace chat::server {

UserList::UserList(const QString& teacherNick)
    : entries_{teacherNick}
    , keys_{NickRules::key(teacherNick)}
    , addresses_{QString()}
{
}

QString UserList::entry(int i) const
{
    return i >= 0 && i < entries_.size() ? entries_[i] : QString();
}

void UserList::setEntry(int i, const QString& name)
{
    if (i < 0)
        return;
    while (entries_.size() <= i) {
        entries_.append(QString());
        keys_.emplace_back();
    }
    entries_[i] = name;
    keys_[std::size_t(i)] = name.isEmpty() ? NickRules::Key{} : NickRules::key(name);
}

QString UserList::address(int i) const
{
    return i >= 0 && i < addresses_.size() ? addresses_[i] : QString();
}

void UserList::setAddress(int i, const QString& address)
{
    if (i < 0)
        return;
    while (addresses_.size() <= i)
        addresses_.append(QString());
    addresses_[i] = address;
}

int UserList::find(const QString& nick, int except) const
{
    const NickRules::Key key = NickRules::key(nick);
    for (int i = 0; i < entries_.size(); ++i)
        if (i != except && !entries_[i].isEmpty() && keys_[std::size_t(i)].clashesWith(key))
            return i;
    return -1;
}

} // namespace chat::server
