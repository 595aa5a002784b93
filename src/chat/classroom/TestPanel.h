#pragma once

#include "chat/protocol/Limits.h"

#include <QString>

#include <array>

namespace chat::classroom {

class TestView;

// One student row of the test panel; row k belongs to socket k.
struct StudentSlot {
    QString name;        // the logged-in student's nickname
    QString id;          // the logged-in student's id
    quint64 join = 0;    // the join it logged in on (Roster::joinOf); 0: nobody logged in
    QString answer;      // the decoded Chinese answer
    bool open = false;   // takes one answer to the open question
    int points = 0;      // right answers
    int pointsWrong = 0; // wrong answers
    bool correctShown = false;
    bool wrongShown = false;
};

// The student rows of the test panel, one per place, shared by the log-in and the test
// engine; every change is reported to the view.
class TestPanel {
public:
    explicit TestPanel(TestView& view) : m_view(view) {}

    static bool isSlot(int k) { return k >= 0 && k < protocol::kPlaces; }
    const StudentSlot& at(int k) const { return m_slots[std::size_t(k)]; }

    // Changes row k (when there is one) and tells the view.
    template <typename F>
    void update(int k, F&& change)
    {
        if (!isSlot(k))
            return;
        change(m_slots[std::size_t(k)]);
        changed(k);
    }

    // The student on socket k left: the row no longer holds a logged-in
    // student and its texts go back to their start.
    void studentLeft(int k);

private:
    void changed(int k);

    TestView& m_view;
    std::array<StudentSlot, protocol::kPlaces> m_slots{};
};

} // namespace chat::classroom
