#pragma once

#include "chat/server/NickRules.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace chat::server {

// The user list and the address table: entry 0 is the teacher, entry k + 1
// the student on socket k. Entries are never removed, only emptied, so the
// positions of the others never move.
class UserList {
public:
    explicit UserList(const QString& teacherNick = {});

    static int entryOfSocket(int socket) { return socket + 1; }
    static int socketOfEntry(int entry) { return entry - 1; }

    int size() const { return int(m_entries.size()); }
    const QStringList& entries() const { return m_entries; }
    QString entry(int i) const;
    // Stores entry i, filling any gap before it with empty entries.
    void setEntry(int i, const QString& name);

    QString address(int i) const;
    int addressCount() const { return int(m_addresses.size()); }
    void setAddress(int i, const QString& address);

    // The first non-empty entry, other than entry except, that nick could
    // pass for (NickRules); -1 when none.
    int find(const QString& nick, int except = -1) const;

private:
    QStringList m_entries;
    std::vector<NickRules::Key> m_keys; // one per entry
    QStringList m_addresses;
};

} // namespace chat::server
