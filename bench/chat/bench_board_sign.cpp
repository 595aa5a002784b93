// A class on one shared link: the teacher's server engine beside a board of
// some 2 MB, and the students' client engines, which reach it through one
// relay that passes at most 20 Mbit/s from the server to all of them
// together, as a class's link shaped so does (or straight, on loopback,
// where the second argument is 0). The class joins at once (each
// join asks for the board); 26 s after the last join board came, they all
// press "Refresh Message Board" together. Reports, for the signs that gave a
// time, how many did and how far the board then came past that time and
// its own transfer (its bytes at the link's rate, none when straight;
// below 0 it came before), and how long the boards took to come.
//
//   build/bench/bench_chat_board_sign --benchmark_filter='classmates:25/shaped:1'
#include "chat/ClassroomTestSupport.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/TestView.h"
#include "chat/client/BoardHandler.h"
#include "chat/client/ChatClient.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"

#include "../webservice/ThrottlingProxy.h"
#include "LoopbackOptions.h"
#include "QuietClientView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace chat::client;

namespace {

constexpr qint64 kLinkBytesPerSecond = 20LL * 1000 * 1000 / 8;

qint64 clockMs()
{
    return QDeadlineTimer::current().deadline();
}

// A student's window that notes when each whole board came.
class BoardView : public QuietClientView, public BoardHandler {
public:
    void boardRows(chat::protocol::MessageId id, const QString& rows) override
    {
        // Its bytes as they travelled, near enough: the rows are code items
        // in ASCII.
        if (id == chat::protocol::MessageId::MsgArray2) {
            boardsAt.push_back(clockMs());
            boardBytes += rows.size();
        } else {
            boardBytes = rows.size();
        }
    }

    std::vector<qint64> boardsAt;
    qint64 boardBytes = 0;
};

struct Student {
    Student(quint16 port, int index)
    {
        ClientOptions options;
        options.serverPort = port;
        options.peer.listenPort = 0;
        client = std::make_unique<ChatClient>(view, options);
        client->parser().setBoardHandler(&view);
        client->setNickname(QStringLiteral("S%1").arg(index));
        client->setRemoteHost(QStringLiteral("127.0.0.1"));
    }
    BoardView view;
    std::unique_ptr<ChatClient> client;
};

bool runUntil(const std::function<bool()>& done, qint64 ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void runFor(qint64 ms)
{
    runUntil([] { return false; }, ms);
}

void BM_AClassRefreshesTogetherOnASharedLink(benchmark::State& state)
{
    const int students = int(state.range(0)) + 1; // the classmates and her
    const bool shaped = state.range(1) != 0;
    QTemporaryDir dir;
    {
        auto store = chat::classroom::BoardStore::open(dir.filePath(QStringLiteral("MsgBoard.mdb")));
        classroomtest::fillBoardPastTheBurst(dir.filePath(QStringLiteral("MsgBoard.mdb")));
    }
    chat::server::ServerView serverView;
    chat::classroom::TestView tests;
    chat::server::ChatServer server(serverView, QStringLiteral("Teacher"), loopbackOptions());
    const auto classroom = chat::classroom::Classroom::open(QDir(dir.path()), server, tests);
    server.pressServerButton();
    ThrottlingProxy link(server.serverPort(), kLinkBytesPerSecond, ThrottlingProxy::Link::Shared);
    const quint16 port = shaped ? link.port() : server.serverPort();

    int timed = 0;
    int signs = 0;
    double worstPastMs = -1e9;
    qint64 slowestMs = 0;
    qint64 fastestMs = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Student>> cls;
        for (int i = 0; i < students; ++i)
            cls.push_back(std::make_unique<Student>(port, i));
        for (auto& s : cls)
            s->client->pressConnectButton();
        if (!runUntil(
                [&] {
                    return std::all_of(cls.begin(), cls.end(), [](const auto& s) { return !s->view.boardsAt.empty(); });
                },
                120 * 1000)) {
            state.SkipWithError("the join boards did not all come");
            return;
        }
        runFor(26 * 1000);

        struct Press {
            qint64 at;
            std::optional<qint64> sentBy;
        };
        std::vector<Press> presses;
        for (auto& s : cls) {
            const qint64 at = clockMs();
            s->client->requestBoard();
            presses.push_back({at, s->client->boardWait().sentBy()});
        }
        if (!runUntil(
                [&] {
                    return std::all_of(cls.begin(), cls.end(),
                                       [](const auto& s) { return s->view.boardsAt.size() >= 2; });
                },
                120 * 1000)) {
            state.SkipWithError("the boards asked for did not all come");
            return;
        }
        fastestMs = 1 << 30;
        for (std::size_t i = 0; i < cls.size(); ++i) {
            const BoardView& v = cls[i]->view;
            const qint64 came = v.boardsAt[1];
            const qint64 waited = came - presses[i].at;
            slowestMs = std::max(slowestMs, waited);
            fastestMs = std::min(fastestMs, waited);
            ++signs;
            if (!presses[i].sentBy)
                continue;
            ++timed;
            const double ownMs = shaped ? double(v.boardBytes) * 1000.0 / double(kLinkBytesPerSecond) : 0.0;
            worstPastMs = std::max(worstPastMs, double(came - *presses[i].sentBy) - ownMs);
        }
    }
    state.counters["signs"] = signs;
    state.counters["signs_with_a_time"] = timed;
    state.counters["worst_past_time_and_own_transfer_s"] = timed ? worstPastMs / 1000.0 : 0.0;
    state.counters["fastest_board_s"] = double(fastestMs) / 1000.0;
    state.counters["slowest_board_s"] = double(slowestMs) / 1000.0;
}

BENCHMARK(BM_AClassRefreshesTogetherOnASharedLink)
    ->ArgNames({"classmates", "shaped"})
    ->Args({25, 1})
    ->Args({10, 1})
    ->Args({25, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
