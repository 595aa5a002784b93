// Thirty students' client engines and the teacher's server engine on
// loopback. Each round every student sends a pen segment and a chat line
// through its engine; every chat line is relayed to the 29 others, whose
// parsers put it into their chat panes. Reports the messages the server
// takes in and the lines relayed per second, and the delay from a student's
// send to another student's pane (median and 99th percentile).
#include "chat/client/ChatClient.h"
#include "chat/client/ClientView.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"

#include "QuietClientView.h"
#include "RelayRounds.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace chat::client;

namespace {

using benchsupport::RelayTally;

// A window that only reads the send time out of each received chat line.
class TimingView : public QuietClientView {
public:
    explicit TimingView(RelayTally& tally) : m_tally(tally) {}

    void appendToPane(Pane pane, const QString& text) override
    {
        const qsizetype at = text.indexOf(QLatin1String(":t="));
        if (pane != Pane::Chat || at < 0)
            return;
        m_tally.received(QStringView(text).mid(at + 3).trimmed().toLongLong());
    }

private:
    RelayTally& m_tally;
};

struct Student {
    Student(quint16 port, RelayTally& tally, int index) : view(tally)
    {
        ClientOptions options;
        options.serverPort = port;
        options.peer.listenPort = 0;
        client = std::make_unique<ChatClient>(view, options);
        client->setNickname(QStringLiteral("S%1").arg(index));
        client->setRemoteHost(QStringLiteral("127.0.0.1"));
        client->pressConnectButton();
    }
    TimingView view;
    std::unique_ptr<ChatClient> client;
};

void BM_ThirtyClientEnginesDrawAndChat(benchmark::State& state)
{
    const int students = int(state.range(0));
    RelayTally tally;
    tally.clock.start();
    chat::server::ServerView serverView;
    chat::server::ChatServerOptions serverOptions;
    serverOptions.address = QHostAddress::LocalHost;
    serverOptions.port = 0;
    chat::server::ChatServer server(serverView, QStringLiteral("Teacher"), serverOptions);
    server.pressServerButton();

    std::vector<std::unique_ptr<Student>> clients;
    for (int i = 0; i < students; ++i)
        clients.push_back(std::make_unique<Student>(server.serverPort(), tally, i));
    auto allJoined = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->client->hasJoined(); });
    };
    while (!allJoined())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(); // let the join traffic drain

    benchsupport::runRelayRounds(state, tally, students, 2, [&](long round) {
        for (auto& c : clients) {
            c->client->sendDraw(int(round % 3000), 10, 200, int(round % 2000));
            c->client->sendChat(QStringLiteral("t=%1").arg(tally.clock.nsecsElapsed()));
        }
    });
}

BENCHMARK(BM_ThirtyClientEnginesDrawAndChat)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
