// A message board of 2,000 subjects and 2,000 replies: the time the server
// takes to read its store and build the two board messages, and the time a
// student's window takes from those messages to the list it shows.
#include "chat/classroom/BoardPosts.h"
#include "chat/classroom/BoardStore.h"
#include "chat/common/BoardRows.h"
#include "chat/common/ReceivedBoard.h"
#include "chat/protocol/CodeItems.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace chat::classroom;
using namespace chat::common;
namespace code = chat::protocol::code;

namespace {

constexpr int kPosts = 2000;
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
        const auto id = store->addSubject(post(i), post(i) + post(i), day);
        store->addReply(*id, QStringLiteral("\x02Re.:") + post(i), post(i), day);
    }
    return store;
}

void BM_ServerBuildsTheBoardMessages(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto store = fullBoard(dir);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray subjects = subjectsMessage(postsOf(store->subjects()));
        const QByteArray replies = repliesMessage(postsOf(store->replies()));
        bytes = subjects.size() + replies.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["board_bytes"] = double(bytes);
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

BENCHMARK(BM_ServerBuildsTheBoardMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentListsTheBoard)->Unit(benchmark::kMillisecond);

} // namespace
