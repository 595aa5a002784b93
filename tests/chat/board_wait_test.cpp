// The sign on a student's board tab that her board is on its way: when it
// is up, the time it gives, and that time held against the server's own
// pace of boards beside a board at its bound.
#include "ClassroomTestSupport.h"

#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/client/BoardWait.h"
#include "chat/protocol/Limits.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using chat::client::BoardWait;
using chat::protocol::kBoardBytesPerSecond;

namespace {

constexpr qint64 kSecond = 1000;
const QString kSign = QStringLiteral("Your board is on its way");

// Events on one connection, one letter each: o opened, r a request, R a
// request while part of a board is in, s the subjects came, p the replies,
// e the connection ended.
void play(BoardWait& wait, char event, qint64 bytes = 100)
{
    switch (event) {
    case 'o': wait.opened(); break;
    case 'r': wait.requested(false); break;
    case 'R': wait.requested(true); break;
    case 's': wait.subjectsCame(bytes); break;
    case 'p': wait.repliesCame(bytes); break;
    case 'e': wait.ended(); break;
    }
}

TEST(BoardWait, TheSignIsUpFromARequestUntilTheNextBoardThatAnswersItOrTheConnectionsEnd)
{
    struct Case {
        const char* what;
        const char* events;
        const char* up; // after each event
    };
    const Case cases[] = {
        {"a request and its board", "orsp", "0110"},
        {"three presses, one board", "orrrsp", "011110"},
        {"a board nobody asked for", "osp", "000"},
        {"the connection ends while it waits", "orre", "0110"},
        {"it ends while a board is half in", "orse", "0110"},
        // The server sent the arriving board before it heard the request.
        {"a press between a board's two messages", "orsrpsp", "0111110"},
        {"a press while a board's first message comes", "oRpsp", "01110"},
        {"a press while the board comes, then another", "orsRpsp", "0111110"},
        {"a new connection after a wait", "oreorsp", "0100110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardWait wait([] { return qint64{0}; });
        std::string up;
        for (const char* e = c.events; *e; ++e) {
            play(wait, *e);
            up += wait.isWaiting() ? '1' : '0';
            EXPECT_EQ(wait.text().isEmpty(), !wait.isWaiting());
        }
        EXPECT_EQ(up, c.up);
    }
}

TEST(BoardWait, ATimeComesOnlyFromThisConnectionsBoardsAndGoesWhenItIsPast)
{
    const qint64 k64 = kBoardBytesPerSecond; // one second of the budget
    struct Board {
        qint64 at;
        qint64 bytes;
    };
    struct Case {
        const char* what;
        std::vector<Board> boards; // each received whole at its time
        bool reconnect;            // a new connection after them
        qint64 askedAt;
        const char* sign; // what it says then
    };
    const Case cases[] = {
        {"no board yet: what the server carried over is not seen", {}, false, 0, "."},
        {"a new connection knows nothing of the last one's", {{0, 20 * k64}}, true, 1 * kSecond, "."},
        {"within the interval of a small board", {{0, 1000}}, false, 1 * kSecond, ": sent in at most 3 seconds."},
        {"a small board long ago: it goes at once", {{0, 1000}}, false, 30 * kSecond, "."},
        // Reckoned from empty at the board: 20 s of the budget.
        {"a board of 20 s of the budget", {{0, 20 * k64}}, false, 2 * kSecond, ": sent in at most 19 seconds."},
        // The second was sent, so the budget was not below empty then: the
        // debt counts from it, not from the first one's.
        {"a second board sooner than reckoned",
         {{0, 20 * k64}, {10 * kSecond, 20 * k64}},
         false,
         11 * kSecond,
         ": sent in at most 20 seconds."},
        {"a second board after the budget came back",
         {{0, 20 * k64}, {25 * kSecond, 20 * k64}},
         false,
         26 * kSecond,
         ": sent in at most 15 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 now = 0;
        BoardWait wait([&now] { return now; });
        wait.opened();
        for (const Board& b : c.boards) {
            now = b.at;
            wait.subjectsCame(b.bytes / 2);
            wait.repliesCame(b.bytes - b.bytes / 2);
        }
        if (c.reconnect) {
            wait.ended();
            wait.opened();
        }
        now = c.askedAt;
        wait.requested(false);
        EXPECT_EQ(wait.text(), kSign + c.sign);
        // The time counts down, and past it the sign stays without one.
        if (const auto by = wait.sentBy()) {
            now = *by - 1;
            EXPECT_EQ(wait.text(), kSign + ": sent in at most 1 second.");
            now = *by;
            EXPECT_EQ(wait.text(), kSign + ".");
            now += 60 * kSecond;
            EXPECT_EQ(wait.text(), kSign + ".");
        }
    }
}

// A student's window and the server's board side on one clock: the student
// presses "Refresh Message Board" beside a board past the budget's burst,
// each board reaches her a while after it leaves. Every board the server
// sends leaves by the time the sign gave, and once every request is
// answered the sign is down.
class BoardWaitAgainstTheServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        m_store = chat::classroom::BoardStore::open(m_dir.filePath("MsgBoard.mdb"), &error);
        ASSERT_TRUE(m_store) << error.toStdString();
        classroomtest::fillBoardPastTheBurst(m_dir.filePath("MsgBoard.mdb"));
        m_transport.count = 1;
        m_roster.nicks = {{0, "Ann"}};
        m_service = std::make_unique<chat::classroom::BoardService>(*m_store, m_transport, m_roster);
        m_service->setClock([this] { return m_now; });
        // A held request is looked at again every millisecond, so the
        // server follows the test's clock; a board this large is paced by
        // the budget, not by the interval.
        m_service->setBoardInterval(1);
    }

    // The clock's step: the server's timers run at each, so it may answer
    // up to a step late.
    static constexpr qint64 kStepMs = 250;

    struct Arrival {
        qint64 at;
        qint64 subjects;
        qint64 replies;
    };

    // Runs the server's timers at the clock's time, and hands the student
    // each board that has reached her.
    void step()
    {
        QTest::qWait(1);
        const QByteArray sent = m_transport.take(0);
        for (qsizetype at = sent.indexOf("\x01msgarray1"); at >= 0;) {
            const qsizetype replies = sent.indexOf("\x01msgarray2", at);
            ASSERT_GT(replies, at);
            const qsizetype next = sent.indexOf("\x01msgarray1", replies);
            const qsizetype end = next < 0 ? sent.size() : next;
            if (const auto by = m_wait.sentBy()) {
                EXPECT_LE(m_now, *by) << "a board left past the time the sign gave";
            }
            m_travelling.push_back({m_now + m_delay, replies - at, end - replies});
            ++m_boards;
            at = next;
        }
        while (!m_travelling.empty() && m_travelling.front().at <= m_now) {
            m_wait.subjectsCame(m_travelling.front().subjects);
            m_wait.repliesCame(m_travelling.front().replies);
            m_travelling.pop_front();
        }
    }

    void press()
    {
        m_wait.requested(!m_travelling.empty());
        m_service->fill(0);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<chat::classroom::BoardStore> m_store;
    classroomtest::FakeTransport m_transport;
    classroomtest::FakeRoster m_roster;
    std::unique_ptr<chat::classroom::BoardService> m_service;
    qint64 m_now = 0;
    qint64 m_delay = 0;
    BoardWait m_wait{[this] { return m_now; }};
    std::deque<Arrival> m_travelling;
    int m_boards = 0;
};

TEST_F(BoardWaitAgainstTheServer, EveryBoardLeavesByTheTimeTheSignGaveAndTheSignGoesWithTheLast)
{
    struct Case {
        const char* what;
        qint64 delayMs; // from leaving the server to reaching the student
        qint64 pressMs; // between her presses
        bool inDebt;    // the connection took over a spent board budget
    };
    const Case cases[] = {
        {"a fresh student pressing every 2 s", 0, 2 * kSecond, false},
        {"boards that take 3 s to arrive, pressed every second", 3 * kSecond, 1 * kSecond, false},
        {"a student who reconnected in debt, pressing every 7 s", 500, 7 * kSecond, true},
    };
    quint64 join = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new join on the place, with the board budget it took over.
        m_roster.joins[0] = ++join;
        if (c.inDebt) {
            chat::server::Allowance* spent = m_roster.allowanceOf(0);
            spent->board.boards.add(m_now);
            spent->board.boardBytes.spend(chat::protocol::kBoardBurstBytes + 2 * chat::protocol::kMaxBoardMessageBytes,
                                          m_now);
        }
        m_delay = c.delayMs;
        m_travelling.clear();
        m_boards = 0;
        m_wait.ended();
        m_wait.opened();

        // She joins (which asks) and presses for 75 s; then waits.
        const qint64 start = m_now;
        press();
        for (m_now = start; m_now < start + 75 * kSecond; m_now += kStepMs) {
            if ((m_now - start) % c.pressMs == 0 && m_now > start)
                press();
            step();
        }
        for (const qint64 quiet = m_now + 45 * kSecond; m_now < quiet; m_now += kStepMs)
            step();
        EXPECT_GE(m_boards, 2);
        EXPECT_TRUE(m_travelling.empty());
        EXPECT_FALSE(m_wait.isWaiting()) << m_wait.text().toStdString();
        m_service->forget(0);
    }
}

} // namespace
