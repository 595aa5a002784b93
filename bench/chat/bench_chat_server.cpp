// Thirty students, and a full class of 54, on loopback, each sending a pen
// segment and a chat line per round; every chat line is relayed to all the
// others. Reports the messages
// the server takes in and relays per second and the delay from a student's
// send to another student's receipt (median and 99th percentile). Also the
// cost of checking a new nickname against a full class of 54.
#include "LoopbackOptions.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/Framer.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"
#include "chat/server/UserList.h"

#include "RelayRounds.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

using namespace chat::protocol;
using namespace chat::server;

namespace {

using benchsupport::RelayTally;

class Student : public QObject {
public:
    Student(quint16 port, RelayTally& tally, int index) : m_tally(tally), m_nick(QStringLiteral("S%1").arg(index))
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        // Joins once connected: the server accepts in its own event loop, so
        // a whole class cannot connect one after another in a blocking wait.
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(nickMessage(m_nick)); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void sendRound(int round)
    {
        m_socket.write(drawMessage(MessageId::Draw, round % 3000, 10, 200, round % 2000));
        m_socket.write(chatMessage(m_nick, QStringLiteral("t=%1").arg(m_tally.clock.nsecsElapsed())));
    }

private:
    void read()
    {
        QList<Message> messages;
        m_framer.feed(m_socket.readAll(), messages);
        for (const Message& m : messages) {
            const qsizetype at = m.argument.indexOf(":t=");
            if (m.word
                    == "\x01"
                       "chat"
                && at >= 0)
                m_tally.received(m.argument.mid(at + 3).toLongLong());
        }
    }

    RelayTally& m_tally;
    QString m_nick;
    QTcpSocket m_socket;
    Framer m_framer;
};

void BM_StudentsDrawAndChat(benchmark::State& state)
{
    const int students = int(state.range(0));
    RelayTally tally;
    tally.clock.start();
    ServerView view;
    // The rounds come far faster than a class sends; the students' budgets
    // are opened so that a fast machine times the server, not the budgets.
    ChatServerOptions options = loopbackOptions();
    options.relayBurstBytes = std::numeric_limits<qint32>::max();
    options.drawBurstPieces = std::numeric_limits<qint32>::max();
    ChatServer server(view, QStringLiteral("Teacher"), options);
    server.pressServerButton();

    std::vector<std::unique_ptr<Student>> clients;
    for (int i = 0; i < students; ++i)
        clients.push_back(std::make_unique<Student>(server.serverPort(), tally, i));
    auto allJoined = [&] {
        for (int k = 0; k < students; ++k)
            if (!server.dispatcher().isJoined(k))
                return false;
        return true;
    };
    while (!allJoined())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(); // let the join traffic drain

    benchsupport::runRelayRounds(state, tally, students, 2, [&](long round) {
        for (auto& c : clients)
            c->sendRound(int(round));
    });
}

BENCHMARK(BM_StudentsDrawAndChat)->Arg(30)->Arg(54)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NicknameCheckInAFullClass(benchmark::State& state)
{
    UserList users(QStringLiteral("Teacher"));
    const QString stems[] = {QStringLiteral("Li Wang"), QStringLiteral("Zo\u00EB"), QStringLiteral("\u674E\u660E"),
                             QStringLiteral("M\u00FCller")};
    for (int k = 0; k < 54; ++k)
        users.setEntry(UserList::entryOfSocket(k), stems[k % 4] + QString::number(k));
    const QString candidates[] = {QStringLiteral("Olga"), QStringLiteral("Te\u0430cher"),
                                  QStringLiteral("\u738B\u5C0F\u660E")};
    long checks = 0;
    for (auto _ : state) {
        for (const QString& c : candidates)
            benchmark::DoNotOptimize(users.find(c));
        checks += 3;
    }
    state.counters["checks_per_s"] = benchmark::Counter(double(checks), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_NicknameCheckInAFullClass)->Unit(benchmark::kMicrosecond);

} // namespace
