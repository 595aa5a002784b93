#pragma once

#include <utility>
#include <vector>

// A cursor over the rows of one look-up, kept between handlers: a search
// leaves it on the row shown so that "Search more" can move on from there.
// Closed until opened; the record count is known once it is open.
namespace dictionary {

template <class Row>
class Cursor {
public:
    void open(std::vector<Row> rows)
    {
        m_rows = std::move(rows);
        m_position = 0;
        m_open = true;
    }
    void close()
    {
        m_rows.clear();
        m_position = 0;
        m_open = false;
    }
    bool isOpen() const { return m_open; }
    bool atEnd() const { return !m_open || m_position >= m_rows.size(); }
    std::size_t recordCount() const { return m_rows.size(); }
    // Moves one row on; false when that passes the last row.
    bool moveNext()
    {
        if (m_open && m_position < m_rows.size())
            ++m_position;
        return !atEnd();
    }
    // Only while !atEnd().
    const Row& current() const { return m_rows[m_position]; }

private:
    std::vector<Row> m_rows;
    std::size_t m_position = 0;
    bool m_open = false;
};

} // namespace dictionary
