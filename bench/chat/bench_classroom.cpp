// A class of 54 students on loopback, registered and logged in, answering
// one question together. Reports the time from the last answer sent to the
// last verdict received, and from the test's end to all results rows stored.
#include "chat/classroom/Classroom.h"
#include "chat/classroom/TestView.h"
#include "chat/protocol/Builders.h"
#include "chat/server/ChatServer.h"
#include "chat/server/ServerView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace chat::classroom;
using namespace chat::protocol;
using namespace chat::server;

namespace {

// One loopback client of the server; every byte the server sends is appended to inbox, and the
// benchmark tracks progress by searching inbox for message markers.
class Student {
public:
    Student(quint16 port, int index)
    {
        // The lambda captures this, so a Student must not move after construction; the benchmark
        // keeps each one behind a unique_ptr, so the vector can grow without moving it.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { inbox += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(3000);
        // The nickname comes from the index: index 7 sends "S7".
        socket.write(nickMessage(QStringLiteral("S%1").arg(index)));
    }
    QTcpSocket socket;
    QByteArray inbox;
};

// Counts the result rows the classroom reports as stored, so the benchmark can wait for a test's
// rows to land.
class Results : public TestView {
public:
    // Adds n rather than assigning it, so reports that arrive in several batches sum to the total.
    void resultsStored(int n) override { stored += n; }
    int stored = 0;
};

// Runs the event loop until done() holds; WaitForMoreEvents blocks between events, so waiting does
// not spin the CPU, and there is no timeout.
void spinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// True only when every inbox contains text; for an empty vector std::all_of gives true.
bool allHave(std::vector<std::unique_ptr<Student>>& students, const QByteArray& text)
{
    return std::all_of(students.begin(), students.end(), [&](auto& s) { return s->inbox.contains(text); });
}

void BM_ClassAnswersOneQuestion(benchmark::State& state)
{
    // The class size comes from the registration's Arg, which is 54 below.
    const int n = int(state.range(0));
    QTemporaryDir dir;
    ServerView view;
    Results results;
    ChatServerOptions options;
    options.address = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port; students read it back through serverPort().
    options.port = 0;
    ChatServer server(view, QStringLiteral("Teacher"), options);
    // The classroom's files live in the temporary folder, which is removed when dir leaves scope
    // at the end of the function.
    auto classroom = Classroom::open(QDir(dir.path()), server, results);
    server.pressServerButton();
    {
        // The inner block closes this second connection to the lists database once the five rows
        // are in.
        auto writer = platform::Database::open(classroom->lists().path(), nullptr);
        // The pinyin stored here, "nǐ hǎo", is the answer every student sends later.
        for (int i = 0; i < 5; ++i)
            writer->run(QStringLiteral("INSERT INTO List1 (Chinese, Pinyin, Translations) VALUES (?, ?, ?)"),
                        {QStringLiteral("20320:22909:"), QStringLiteral("nǐ hǎo"), QStringLiteral("hello; hi")});
    }
    classroom->engine().setListTable(QStringLiteral("List1"));
    classroom->engine().settings().type = QuestionType::Pinyin;
    // 60 * 60 * 1000 = 3,600,000, far longer than a run; the loop below moves the questions on
    // itself with next().
    classroom->engine().setStepInterval(60 * 60 * 1000);

    std::vector<std::unique_ptr<Student>> students;
    // One at a time, so no connection waits in the listen queue.
    for (int i = 0; i < n; ++i) {
        students.push_back(std::make_unique<Student>(server.serverPort(), i));
        spinUntil([&] { return server.studentCount() == i + 1; });
    }
    // Waits until the dispatcher reports each index from 0 to n-1 as joined.
    spinUntil([&] {
        for (int k = 0; k < n; ++k)
            if (!server.dispatcher().isJoined(k))
                return false;
        return true;
    });
    for (auto& s : students)
        s->socket.write(newStudentIdMessage(u"", u"Name", u"Country", u"N/A"));
    spinUntil([&] { return allHave(students, "\x01yourid;"); });
    for (auto& s : students) {
        // The id is everything after "yourid;" (7 bytes) to the end of the inbox:
        // "...\x01yourid;42" gives "42".
        const QByteArray id = s->inbox.mid(s->inbox.indexOf("yourid;") + 7);
        // Cleared so that the wait for "green;" only sees replies to the id.
        s->inbox.clear();
        s->socket.write(build(MessageId::StudentId, QString::fromUtf8(id)));
    }
    spinUntil([&] { return allHave(students, "\x01green;"); });

    QElapsedTimer clock;
    double verdictMs = 0;
    double storeMs = 0;
    for (auto _ : state) {
        // Markers from the previous test would otherwise satisfy this test's waits at once.
        for (auto& s : students)
            s->inbox.clear();
        classroom->engine().startTest();
        spinUntil([&] { return allHave(students, "\x01questionpinyin;"); });

        // Built once and written to every socket.
        const QByteArray answer = build(MessageId::TestsvarPinyin, u"nǐ hǎo");
        for (auto& s : students)
            s->socket.write(answer);
        // Flushing pushes all the answers out before the clock starts, so timing begins after the
        // last answer is sent.
        for (auto& s : students)
            s->socket.flush();
        clock.start();
        spinUntil([&] { return allHave(students, "\x01question;Teacher :That was"); });
        const double verdicts = double(clock.nsecsElapsed()) / 1e6;
        verdictMs += verdicts;
        // With UseManualTime, this value in seconds is the reported time, so the question set-up
        // and the storing below are left out.
        state.SetIterationTime(verdicts / 1000.0);

        // Taken before the test ends, so the wait below is for exactly n new rows, one per
        // student.
        const int before = results.stored;
        // With kQuestionsPerTest questions this runs kQuestionsPerTest - 1 times; the final next()
        // is timed separately.
        for (int q = 1; q < TestEngine::kQuestionsPerTest; ++q)
            classroom->engine().next();
        clock.start();
        classroom->engine().next(); // the fifth question closes: the test ends
        spinUntil([&] { return results.stored == before + n; });
        storeMs += double(clock.nsecsElapsed()) / 1e6;
    }
    // Both counters are averages per iteration in milliseconds.
    const double runs = double(state.iterations());
    state.counters["last_answer_to_all_verdicts_ms"] = verdictMs / runs;
    state.counters["test_end_to_rows_stored_ms"] = storeMs / runs;
}

BENCHMARK(BM_ClassAnswersOneQuestion)->Arg(54)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
