// A message board at its bound, 500 subjects with a reply each: the time the
// server takes to read its store and build the two board messages, the time
// a student's window takes from those messages to the list it shows, the
// time a post to the full board takes, and what a student asking for the
// board in a loop makes the server send (bytes in and out over three seconds
// on loopback).
#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardService.h"
#include "chat/classroom/BoardStore.h"
#include "chat/classroom/Classroom.h"
#include "chat/classroom/ClassroomFiles.h"
#include "chat/classroom/Roster.h"
#include "chat/classroom/TestView.h"
#include "chat/common/BoardRows.h"
#include "chat/common/ReceivedBoard.h"
#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Limits.h"
#include "chat/server/Allowance.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"
#include "chat/server/StudentTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace chat::classroom;
using namespace chat::common;
namespace code = chat::protocol::code;

namespace {

constexpr int kPosts = chat::protocol::kMaxBoardRows / 2;
constexpr qsizetype kWordLength = 10; // SOH and "msgarray1"

// A post as a class writes it: Chinese characters, pinyin with a tone, a word.
QString post(int i)
{
    return code::codeItem(u'\u4F60') + code::codeItem(u'\u597D') + code::letterItem(u' ') + code::letterItem(u'm')
           + code::letterItem(u'a') + code::toneItem(u'3') + code::wordItem(QStringLiteral("Post%1").arg(i), false);
}

std::unique_ptr<BoardStore> fullBoard(const QTemporaryDir& dir)
{
    auto store = BoardStore::open(dir.filePath(QStringLiteral("MsgBoard.mdb")));
    const QDate day(2024, 5, 17);
    for (int i = 0; i < kPosts; ++i) {
        if (const auto id = store->addSubject(post(i), post(i) + post(i), day))
            store->addReply(*id, QStringLiteral("\x02Re.:") + post(i), post(i), day);
    }
    return store;
}

// One student's socket that takes everything; only the bytes are counted.
class CountingTransport : public chat::server::StudentTransport {
public:
    int socketCount() const override { return 1; }
    bool isConnected(int) const override { return true; }
    bool send(int, const QByteArray& message) override
    {
        bytes += message.size();
        return true;
    }
    QString peerAddress(int) const override { return QStringLiteral("127.0.0.1"); }
    void close(int) override {}
    qint64 bytes = 0;
};

class OneStudent : public Roster {
public:
    QString nickOf(int) const override { return QStringLiteral("S0"); }
    quint64 joinOf(int) const override { return 1; }
    QString teacherNick() const override { return QStringLiteral("Teacher"); }
    chat::server::Allowance* allowanceOf(int) const override { return &allowance; }
    mutable chat::server::Allowance allowance;
};

// The server's answer to a board request after a post: the store read and
// both messages built anew.
void BM_ServerBuildsTheBoardMessages(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto store = fullBoard(dir);
    CountingTransport transport;
    OneStudent roster;
    BoardService service(*store, transport, roster);
    service.setClock([t = qint64(0)]() mutable { return t += 60 * 1000; }); // never paced here
    qint64 answers = 0;
    for (auto _ : state) {
        service.reload();
        service.fill(0);
        ++answers;
    }
    state.counters["board_bytes"] = double(transport.bytes) / double(answers);
}

void BM_StudentListsTheBoard(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto store = fullBoard(dir);
    const QString subjects = QString::fromUtf8(subjectsMessage(postsOf(store->subjects()))).mid(kWordLength);
    const QString replies = QString::fromUtf8(repliesMessage(postsOf(store->replies()))).mid(kWordLength);
    std::size_t lines = 0;
    for (auto _ : state) {
        ReceivedBoard board;
        board.takeSubjects(subjects);
        board.takeReplies(replies);
        lines = board.entries().size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["list_lines"] = double(lines);
}

void BM_APostToTheFullBoard(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto store = fullBoard(dir);
    const QDate day(2024, 5, 18);
    long stored = 0;
    int i = 0;
    for (auto _ : state) {
        stored += store->addSubject(post(i), post(i), day) ? 1 : 0;
        ++i;
    }
    state.counters["stored"] = double(stored);
}

void BM_AStudentAsksForTheBoardInALoop(benchmark::State& state)
{
    QTemporaryDir dir;
    fullBoard(dir);
    chat::server::ServerView view;
    TestView tests;
    chat::server::ChatServerOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    chat::server::ChatServer server(view, QStringLiteral("Teacher"), options);
    const auto classroom = Classroom::open(QDir(dir.path()), server, tests);
    server.pressServerButton();

    // A script: one request, then one more each time something arrives; it
    // reads all it is sent.
    const QByteArray request = chat::protocol::build(chat::protocol::MessageId::MsgBoardFyll);
    QTcpSocket student;
    qint64 in = 0;
    qint64 out = 0;
    auto ask = [&](int n) {
        student.write(request.repeated(n));
        in += n * request.size();
    };
    QObject::connect(&student, &QTcpSocket::readyRead, [&] {
        out += student.readAll().size();
        if (in > 0)
            ask(1);
    });
    student.connectToHost(QHostAddress::LocalHost, server.serverPort());
    student.waitForConnected(3000);
    student.write(chat::protocol::nickMessage(u"Script"));
    while (!server.dispatcher().isJoined(0))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    constexpr qint64 kWindowMs = 3000;
    for (auto _ : state) {
        ask(1);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWindowMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    state.counters["bytes_in"] = double(in);
    state.counters["bytes_out"] = double(out);
    state.counters["out_per_byte_in"] = double(out) / double(in);
    state.counters["out_MiB_per_s"] = double(out) / (1024.0 * 1024.0) / (kWindowMs / 1000.0);
}

BENCHMARK(BM_ServerBuildsTheBoardMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentListsTheBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_APostToTheFullBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AStudentAsksForTheBoardInALoop)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
