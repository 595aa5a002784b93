// What a student that stops reading costs the teacher's machine. One student
// never reads again; either it floods the server with 1 MiB of list requests
// (arg 0), or a second student sends 12 MiB of chat that the server relays
// towards it (arg 1). Reports how far the process's resident memory grew
// (at the end and at its peak) and whether the server dropped the student.
#include "LoopbackOptions.h"
#include "ProcessMemory.h"

#include "chat/protocol/Builders.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

using namespace chat::protocol;
using namespace chat::server;

namespace {

// Sleeps in the event loop until an event has been handled, and looks
// again: everything waited for changes in an event's handler (a read, a
// write, the relay budget's timer), so nothing spins.
template <typename Done>
void runUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_StudentThatStopsReading(benchmark::State& state)
{
    const bool relayedChat = state.range(0) == 1;
    double grewKb = 0, peakGrewKb = 0, dropped = 0;
    for (auto _ : state) {
        ServerView view;
        ChatServer server(view, QStringLiteral("Teacher"), loopbackOptions());
        server.pressServerButton();

        QTcpSocket stuck, talker;
        QByteArray heard;
        QObject::connect(&talker, &QTcpSocket::readyRead, [&] { heard += talker.readAll(); });
        stuck.connectToHost(QHostAddress::LocalHost, server.serverPort());
        stuck.waitForConnected(3000);
        stuck.write(nickMessage(u"Stuck"));
        runUntil([&] { return server.dispatcher().isJoined(0); });
        talker.connectToHost(QHostAddress::LocalHost, server.serverPort());
        talker.waitForConnected(3000);
        talker.write(nickMessage(u"Talker"));
        runUntil([&] { return server.dispatcher().isJoined(1); });
        stuck.setReadBufferSize(4096); // takes in nothing more

        const double rssBefore = statusKb("VmRSS:");
        const double peakBefore = statusKb("VmHWM:");
        QByteArray sent;
        if (relayedChat) {
            const QByteArray line = chatMessage(u"Talker", QString(32 * 1024, u'z'));
            for (int i = 0; i < 12 * 32; ++i) {
                talker.write(line);
                runUntil([&] { return talker.bytesToWrite() == 0; });
            }
        } else {
            QByteArray flood;
            while (flood.size() < 1024 * 1024)
                flood += build(MessageId::Relist);
            stuck.write(flood);
            runUntil([&] { return stuck.bytesToWrite() == 0; });
        }
        // Everything before this line has been handled once the talker
        // hears it back from the stuck student, or the stuck one was dropped.
        stuck.write(chatMessage(u"Stuck", u"done"));
        runUntil([&] { return heard.contains("Stuck :done") || !server.dispatcher().isJoined(0); });
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        grewKb = statusKb("VmRSS:") - rssBefore;
        peakGrewKb = statusKb("VmHWM:") - peakBefore;
        dropped = server.dispatcher().isJoined(0) ? 0 : 1;
        heard.clear();
    }
    state.counters["rss_grew_kib"] = grewKb;
    state.counters["peak_grew_kib"] = peakGrewKb;
    state.counters["dropped"] = dropped;
}

BENCHMARK(BM_StudentThatStopsReading)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
