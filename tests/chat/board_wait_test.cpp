// The sign on a student's board tab that her board is on its way: when it
// is up, the time it gives, and that time held against the server's own
// pace of boards beside a board at its bound, over links that carry the
// boards slower than they leave.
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
const QString kLeavesIn = QStringLiteral(": leaves in at most ");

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
        qint64 at; // its first bytes came
        qint64 bytes;
        qint64 whole = 0; // after its first bytes
    };
    struct Case {
        const char* what;
        std::vector<Board> boards;
        bool reconnect; // a new connection after them
        qint64 askedAt;
        QString sign; // what it says then
    };
    const Case cases[] = {
        {"no board yet: what the server carried over is not seen", {}, false, 0, "."},
        {"a new connection knows nothing of the last one's", {{0, 20 * k64}}, true, 1 * kSecond, "."},
        {"within the interval of a small board", {{0, 1000}}, false, 1 * kSecond, kLeavesIn + "3 seconds."},
        {"a small board long ago: it goes at once", {{0, 1000}}, false, 30 * kSecond, "."},
        // Reckoned from empty at the board: 20 s of the budget.
        {"a board of 20 s of the budget", {{0, 20 * k64}}, false, 2 * kSecond, kLeavesIn + "19 seconds."},
        // The second was sent, so the budget was not below empty then: the
        // debt counts from it, not from the first one's.
        {"a second board sooner than reckoned",
         {{0, 20 * k64}, {10 * kSecond, 20 * k64}},
         false,
         11 * kSecond,
         kLeavesIn + "20 seconds."},
        {"a second board after the budget came back",
         {{0, 20 * k64}, {25 * kSecond, 20 * k64}},
         false,
         26 * kSecond,
         kLeavesIn + "15 seconds."},
        // It left by its first bytes: the second it took to come whole is
        // the link's, not a debt of the server's.
        {"a board that came whole a second after its first bytes",
         {{0, 20 * k64, kSecond}},
         false,
         2 * kSecond,
         kLeavesIn + "19 seconds."},
        // The link is slower than a time of the server's can speak for.
        {"a board that took longer than a second", {{0, 20 * k64, 1001}}, false, 2 * kSecond, "."},
        {"a fast board after a slow one",
         {{0, 20 * k64, 8 * kSecond}, {9 * kSecond, 1000}},
         false,
         10 * kSecond,
         kLeavesIn + "3 seconds."},
        {"a slow board after a fast one", {{0, 20 * k64}, {25 * kSecond, 1000, 4 * kSecond}}, false, 30 * kSecond, "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 now = 0;
        BoardWait wait([&now] { return now; });
        wait.opened();
        for (const Board& b : c.boards) {
            now = b.at;
            wait.boardBegan();
            wait.subjectsCame(b.bytes / 2);
            now += b.whole;
            wait.repliesCame(b.bytes - b.bytes / 2);
        }
        if (c.reconnect) {
            wait.ended();
            wait.opened();
        }
        now = c.askedAt;
        wait.requested(false);
        EXPECT_EQ(wait.text().toStdString(), (kSign + c.sign).toStdString());
        // The time counts down, and past it the sign stays without one.
        if (const auto by = wait.sentBy()) {
            now = *by - 1;
            EXPECT_EQ(wait.text().toStdString(), (kSign + kLeavesIn + "1 second.").toStdString());
            now = *by;
            EXPECT_EQ(wait.text().toStdString(), (kSign + ".").toStdString());
            now += 60 * kSecond;
            EXPECT_EQ(wait.text().toStdString(), (kSign + ".").toStdString());
        }
    }
}

// A board the sign said would go at once, or by its time, that then took
// more than a second to come whole tells of a slow link too.
TEST(BoardWait, ABoardLaterThanTheSignSaidTellsOfASlowLink)
{
    const qint64 k64 = kBoardBytesPerSecond;
    struct Case {
        const char* what;
        qint64 askedAt; // after a first board of 20 s of the budget at 0
        qint64 beganAt; // the awaited board's first bytes
        qint64 wholeAt;
        bool slow;
    };
    const Case cases[] = {
        {"at once, and in within a second", 60 * kSecond, 60 * kSecond + 500, 61 * kSecond, false},
        {"at once, first bytes late", 60 * kSecond, 62 * kSecond, 62 * kSecond, true},
        {"its time, then in at once", 2 * kSecond, 20 * kSecond, 20 * kSecond + 200, false},
        {"first bytes past its time", 2 * kSecond, 23 * kSecond, 23 * kSecond, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 now = 0;
        BoardWait wait([&now] { return now; });
        wait.opened();
        wait.subjectsCame(10 * k64);
        wait.repliesCame(10 * k64);
        now = c.askedAt;
        wait.requested(false);
        now = c.beganAt;
        wait.boardBegan();
        wait.subjectsCame(500);
        now = c.wholeAt;
        wait.repliesCame(500);
        EXPECT_EQ(wait.isLinkSlow(), c.slow);
        now += 100;
        wait.requested(false);
        EXPECT_EQ(wait.sentBy().has_value(), !c.slow) << wait.text().toStdString();
    }
}

// A student's window and the server's board side on one clock: the student
// presses "Refresh Message Board" beside a board past the budget's burst,
// and each board reaches her a while after it leaves: its first bytes after
// the link's latency, the whole of it after a time that changes from board
// to board. Every board the server sends leaves by the time the sign gave;
// no time goes past what a student whose boards came whole as they left
// would be told (a time from a slow arrival); once every request is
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
    // From leaving the server to its first bytes reaching her: she sees
    // them at the next step.
    static constexpr qint64 kLatencyMs = kStepMs;

    struct Board {
        qint64 left;
        qint64 subjects;
        qint64 replies;
    };
    struct Arrival {
        Board board;
        qint64 beginsAt;
        qint64 wholeAt;
        bool begun = false;
    };

    // Runs the server's timers at the clock's time, and hands the student
    // what has reached her of each board.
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
            const Board board{m_now, replies - at, end - replies};
            const qint64 whole = m_wholeMs[std::min(m_left.size(), m_wholeMs.size() - 1)];
            m_left.push_back(board);
            // In order, as over one connection.
            const qint64 after = m_travelling.empty() ? 0 : m_travelling.back().wholeAt;
            m_travelling.push_back({board, m_now + kLatencyMs, std::max(after, m_now + kLatencyMs + whole)});
            at = next;
        }
        arrive();
    }

    void arrive()
    {
        while (!m_travelling.empty()) {
            Arrival& a = m_travelling.front();
            if (!a.begun && a.beginsAt <= m_now) {
                m_wait.boardBegan();
                a.begun = true;
            }
            if (a.wholeAt > m_now)
                break;
            m_wait.subjectsCame(a.board.subjects);
            m_wait.repliesCame(a.board.replies);
            m_travelling.pop_front();
            ++m_whole;
            checkTheTime();
        }
    }

    void press()
    {
        arrive();
        // What has reached her tells her a board is arriving.
        m_wait.requested(!m_travelling.empty() && m_travelling.front().begun);
        m_service->fill(0);
        checkTheTime();
    }

    // A time the sign gives goes no further than the one a student would be
    // given now whose boards, the same ones, came whole as they left (the
    // link's latency aside): beyond it, it would come of a slow arrival.
    void checkTheTime()
    {
        const auto by = m_wait.sentBy();
        if (!by || by == m_checked)
            return;
        m_checked = by;
        qint64 now = 0;
        BoardWait asTheyLeft([&now] { return now; });
        asTheyLeft.opened();
        for (int i = 0; i < m_whole; ++i) {
            now = m_left[std::size_t(i)].left;
            asTheyLeft.subjectsCame(m_left[std::size_t(i)].subjects);
            asTheyLeft.repliesCame(m_left[std::size_t(i)].replies);
        }
        now = m_now;
        asTheyLeft.requested(false);
        ++m_timesShown;
        // A millisecond for the budget's rounding.
        EXPECT_LE(*by, asTheyLeft.sentBy().value_or(m_now + BoardWait::kSlackMs) + kLatencyMs + 1)
            << "a time of " << (*by - m_now) << " ms at " << m_now << " ms, after board " << m_whole;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<chat::classroom::BoardStore> m_store;
    classroomtest::FakeTransport m_transport;
    classroomtest::FakeRoster m_roster;
    std::unique_ptr<chat::classroom::BoardService> m_service;
    qint64 m_now = 0;
    // Each board's time from its first bytes to the whole of it, the last
    // for every board after.
    std::vector<qint64> m_wholeMs{0};
    BoardWait m_wait{[this] { return m_now; }};
    std::vector<Board> m_left;
    std::deque<Arrival> m_travelling;
    int m_whole = 0; // boards that came whole
    std::optional<qint64> m_checked;
    int m_timesShown = 0;
};

TEST_F(BoardWaitAgainstTheServer, EveryBoardLeavesByTheTimeTheSignGaveAndTheSignGoesWithTheLast)
{
    struct Case {
        const char* what;
        std::vector<qint64> wholeMs; // each board's, from its first bytes
        qint64 pressMs;              // between her presses
        bool inDebt;                 // the connection took over a spent board budget
        bool timesShown;             // the sign gives a time now and then
    };
    const Case cases[] = {
        {"a fresh student pressing every 2 s", {0}, 2 * kSecond, false, true},
        {"boards that take 3 s to arrive, pressed every second", {3 * kSecond}, 1 * kSecond, false, false},
        {"a student who reconnected in debt, pressing every 7 s", {400}, 7 * kSecond, true, true},
        // Each board slower than the one before, as when more of the class
        // share the link.
        {"boards ever slower, pressed every 2 s",
         {0, 300, 900, 2 * kSecond, 5 * kSecond, 9 * kSecond, 14 * kSecond, 20 * kSecond},
         2 * kSecond,
         false,
         true},
        {"boards ever slower, pressed every 5 s",
         {200, 700, 4 * kSecond, 12 * kSecond, 21 * kSecond},
         5 * kSecond,
         false,
         true},
        // Slow and fast boards in turn: a fast one gives times again, which
        // a slow one before it never lengthens.
        {"slow and fast boards in turn, pressed every 3 s",
         {6 * kSecond, 200, 9 * kSecond, 300, 15 * kSecond, 100, 21 * kSecond, 0},
         3 * kSecond,
         false,
         true},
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
        m_wholeMs = c.wholeMs;
        m_travelling.clear();
        m_left.clear();
        m_whole = 0;
        m_checked.reset();
        m_timesShown = 0;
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
        EXPECT_GE(m_left.size(), 2U);
        EXPECT_TRUE(m_travelling.empty());
        EXPECT_FALSE(m_wait.isWaiting()) << m_wait.text().toStdString();
        EXPECT_EQ(m_timesShown > 0, c.timesShown) << m_timesShown << " times shown";
        m_service->forget(0);
    }
}

} // namespace
