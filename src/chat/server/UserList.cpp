#include "chat/server/UserList.h"

namespace chat::server {

UserList::UserList(const QString& teacherNick)
    : entries_{teacherNick}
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
    while (entries_.size() <= i)
        entries_.append(QString());
    entries_[i] = name;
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
    for (int i = 0; i < entries_.size(); ++i)
        if (i != except && !entries_[i].isEmpty()
            && entries_[i].compare(nick, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace chat::server
