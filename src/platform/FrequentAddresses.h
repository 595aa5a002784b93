#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The address that caused most of a run of events, kept in a few entries
// however many addresses take part (a space-saving count): each entry holds
// an address and its count; an address not held takes the place of the one
// with the fewest, and inherits that count as its possible error. An address
// that caused more than a kEntries-th of the events is always held, its
// count overstated by at most its error.
namespace platform {

class FrequentAddresses {
public:
    static constexpr int kEntries = 8;

    struct Top {
        QString address;     // empty when nothing was added
        quint64 atLeast = 0; // events it surely caused
        quint64 atMost = 0;  // and at most
    };

    void add(const QString& address);
    Top top() const;
    void clear();

private:
    struct Entry {
        QString address;
        quint64 count = 0;
        quint64 error = 0;
    };

    std::array<Entry, kEntries> m_entries;
    int m_used = 0;
};

} // namespace platform
