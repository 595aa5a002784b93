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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace chat::client;

namespace {

QElapsedTimer clock_;

struct Tally {
    std::vector<double> delaysMs;
    long pending = 0;
};

// A window that only reads the send time out of each received chat line.
class TimingView : public ClientView {
public:
    explicit TimingView(Tally& tally) : tally_(tally) {}

    void appendToPane(Pane pane, const QString& text) override
    {
        const qsizetype at = text.indexOf(QLatin1String(":t="));
        if (pane != Pane::Chat || at < 0)
            return;
        const qint64 sent = QStringView(text).mid(at + 3).trimmed().toLongLong();
        tally_.delaysMs.push_back(double(clock_.nsecsElapsed() - sent) / 1e6);
        --tally_.pending;
    }
    void clearUserList() override {}
    void addUser(const QString&) override {}
    void drawOtherLine(const QLineF&, const Pen&) override {}
    void clearOther() override {}
    void setConnectButton(const QString&, bool) override {}
    void setStateText(const QString&) override {}
    void setStatusMessage(const QString&) override {}
    void showNickname(const QString&) override {}
    void focusNickname() override {}
    void reportError(const QString&, const QString&) override {}

private:
    Tally& tally_;
};

struct Student {
    Student(quint16 port, Tally& tally, int index)
        : view(tally)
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

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

void BM_ThirtyClientEnginesDrawAndChat(benchmark::State& state)
{
    const int students = int(state.range(0));
    clock_.start();
    chat::server::ServerView serverView;
    chat::server::ChatServerOptions serverOptions;
    serverOptions.address = QHostAddress::LocalHost;
    serverOptions.port = 0;
    chat::server::ChatServer server(serverView, QStringLiteral("Teacher"), serverOptions);
    server.pressServerButton();

    Tally tally;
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

    tally.delaysMs.clear();
    tally.pending = 0;
    long rounds = 0;
    for (auto _ : state) {
        tally.pending += long(students) * (students - 1);
        for (auto& c : clients) {
            c->client->sendDraw(int(rounds % 3000), 10, 200, int(rounds % 2000));
            c->client->sendChat(QStringLiteral("t=%1").arg(clock_.nsecsElapsed()));
        }
        while (tally.pending > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ++rounds;
    }

    const double incoming = double(rounds) * students * 2;
    const double relayed = double(rounds) * students * (students - 1);
    state.counters["in_msgs_per_s"] = benchmark::Counter(incoming, benchmark::Counter::kIsRate);
    state.counters["relayed_per_s"] = benchmark::Counter(relayed, benchmark::Counter::kIsRate);
    state.counters["p50_delay_ms"] = percentile(tally.delaysMs, 0.50);
    state.counters["p99_delay_ms"] = percentile(tally.delaysMs, 0.99);
}

BENCHMARK(BM_ThirtyClientEnginesDrawAndChat)->Arg(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
