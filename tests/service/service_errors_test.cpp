// The service's own errors in its log, without a database: each kind's first
// after a quiet minute at once, the rest counted into a line a minute later
// (by the log's own thread when nothing else comes), what is left written at
// the end, and no line past its bound.
#include "ClosingLog.h"
#include "ServiceErrors.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

using service::ServiceErrors;
using Kind = ServiceErrors::Kind;

namespace {

// Errors on a clock of the test's, and the lines they wrote. The clock and
// the lines are reached from the log's own thread too, once it flushes.
struct Fixture {
    using Clock = ServiceErrors::Clock;

    std::atomic<Clock::time_point> at{Clock::time_point(std::chrono::hours(1))};
    std::mutex mutex;
    std::condition_variable looked;
    quint64 looks = 0; // times the clock was read
    QStringList lines;
    std::optional<ServiceErrors> errors;

    Fixture()
    {
        errors.emplace(
            [this](const QString& line) {
                const std::lock_guard lock(mutex);
                lines.append(line);
            },
            [this] {
                {
                    const std::lock_guard lock(mutex);
                    ++looks;
                }
                looked.notify_all();
                return at.load();
            });
    }
    void pass(std::chrono::seconds seconds) { at = at.load() + seconds; }
    qsizetype written()
    {
        const std::lock_guard lock(mutex);
        return lines.size();
    }
    // Waits until the log's thread has flushed whole at least once since
    // now: its flushes read the clock once each, one after another.
    bool flushedSince()
    {
        std::unique_lock lock(mutex);
        const quint64 from = looks;
        return looked.wait_for(lock, std::chrono::seconds(20), [&] { return looks >= from + 2; });
    }
};

// A case plays steps, separated by blanks:
//   +S    S seconds pass       f    a flush       e    the end
//   sN    N readings that could not start
//   bN    N readings that failed once begun
//   cN    N changes the database failed under
//   pN    N readings that passed stored rows over
//   qS    S quiet seconds, one at a time, with the log's own thread flushing
//   |     a mark among the lines, to tell when they were written
// and gives the lines written, each as its letter and count.
struct Case {
    const char* name;
    const char* steps;
    const char* lines;
};

const Case kCases[] = {
    {"the first is written at once", "s1", "s1"},
    {"the rest of its minute are counted, and written with a flush a minute after the first", "s1 s5 +59 f +1 f",
     "s1 s5"},
    {"one a minute after the last line is written at once, with those counted before it", "s1 s3 +60 s1", "s1 s4"},
    {"a flush with nothing due writes nothing", "s1 +30 f f", "s1"},
    {"the kinds are paced apart", "s1 b1 c1 p1 s2 b7 c3 p4 +60 f", "s1 b1 c1 p1 s2 b7 c3 p4"},
    {"what is counted is written at the end", "b1 b9 +10 e", "b1 b9"},
    {"quiet for minutes, the next is at once again", "s1 s2 +60 f +600 s1", "s1 s2 s1"},
    {"errors, then two quiet minutes: the count is written in the first", "s1 s5 q60 | q60 |", "s1 s5 | |"},
    {"a count noted late in a minute is written as it ends", "s1 +45 b1 s2 q15 | q60 |", "s1 b1 s2 | |"},
};

// The errors a line stands for.
int countIn(const QString& line)
{
    const QRegularExpressionMatch such =
        QRegularExpression(QStringLiteral("\\((\\d+) such lines in the last")).match(line);
    return such.hasMatch() ? such.captured(1).toInt() : 1;
}

std::string summary(const QString& line)
{
    if (line == QLatin1String("|"))
        return "|";
    const char letter = line.startsWith(QLatin1String("a reading could not start: "))         ? 's'
                        : line.startsWith(QLatin1String("a reading failed after it began: ")) ? 'b'
                        : line.startsWith(QLatin1String("a change could not be made: "))      ? 'c'
                        : line.startsWith(QLatin1String("stored rows were not served: "))     ? 'p'
                                                                                              : '?';
    return letter + std::to_string(countIn(line));
}

} // namespace

TEST(ServiceErrors, EachKindIsWrittenAtOnceThenAtMostOnceAMinuteWithItsCount)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            if (step[0] == '+') {
                f.pass(std::chrono::seconds(std::stoi(step.substr(1))));
            } else if (step[0] == 'q') {
                f.errors->startFlushing(std::chrono::milliseconds(1));
                for (int i = 0; i < std::stoi(step.substr(1)); ++i) {
                    f.pass(std::chrono::seconds(1));
                    ASSERT_TRUE(f.flushedSince()) << "the log's own thread does not flush";
                }
            } else if (step == "|") {
                const std::lock_guard lock(f.mutex);
                f.lines.append(QStringLiteral("|"));
            } else if (step == "f") {
                f.errors->flush();
            } else if (step == "e") {
                f.errors.reset();
            } else {
                const Kind kind = step[0] == 's'   ? Kind::ReadingNotStarted
                                  : step[0] == 'b' ? Kind::ReadingFailed
                                  : step[0] == 'c' ? Kind::ChangeFailed
                                                   : Kind::RowsPassedOver;
                for (int i = 0; i < std::stoi(step.substr(1)); ++i)
                    f.errors->note(kind, QStringLiteral("The database could not be opened: file is not a database"));
            }
        }
        f.errors.reset();
        std::string written;
        for (const QString& line : f.lines) {
            if (!written.empty())
                written += ' ';
            written += summary(line);
        }
        EXPECT_EQ(written, c.lines) << f.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ServiceErrors, ACountNamesTheLastErrorAndNoLineIsPastItsBound)
{
    Fixture f;
    f.errors->note(Kind::ReadingFailed, QStringLiteral("The database could not read the rows: disk I/O error"));
    f.errors->note(Kind::ReadingFailed, QStringLiteral("one\nand two ") + QString(2000, QLatin1Char('x')));
    f.errors->note(Kind::ReadingFailed, QStringLiteral("The database could not read the rows: malformed"));
    f.pass(platform::MinuteTally::kMinute);
    f.errors->flush();
    ASSERT_EQ(f.lines.size(), 2);
    EXPECT_EQ(f.lines[1], QStringLiteral("a reading failed after it began: The database could not read the rows: "
                                         "malformed (2 such lines in the last 60 s)"));
    f.errors->note(Kind::ReadingNotStarted, QString(2000, QLatin1Char('y')));
    f.errors->note(Kind::ReadingNotStarted, QString(2000, QLatin1Char('y')));
    f.errors.reset();
    ASSERT_EQ(f.lines.size(), 4);
    for (const QString& line : f.lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
        EXPECT_LE(line.toUtf8().size(), service::ClosingLog::kMostLineBytes) << line.toStdString();
    }
}

// A flush of a count that is due and a note at the same moment, on two
// threads, round after round, the note begun a little later each round so
// that it meets each part of the flush: whichever of the two took the log
// first, what was noted is written by the first flush a minute after.
TEST(ServiceErrors, ACountNotedWhileAFlushRunsIsWrittenWhenDue)
{
    constexpr int kLater = 512; // steps of a spin, each a few nanoseconds
    // Each of the spin's lengths eight times (7 steps a round, prime to
    // 512): a second on quiet cores, some 40 s on two cores shared with
    // other work, where each round waits for the cores a slice at a time.
    constexpr int kRounds = 8 * kLater;
    Fixture f;
    const QString text = QStringLiteral("The database could not be opened: file is not a database");
    const auto note = [&] { f.errors->note(Kind::ReadingNotStarted, text); };
    note();
    int notes = 1;
    std::atomic<int> begun{0};
    std::atomic<int> noted{0};
    std::thread noter([&] {
        for (int round = 1; round <= kRounds; ++round) {
            while (begun.load() < round)
                std::this_thread::yield();
            std::atomic<int> spin{0};
            for (int step = 0; step < (round * 7) % kLater; ++step)
                spin.fetch_add(1, std::memory_order_relaxed);
            note();
            noted = round;
        }
    });
    int lost = 0;
    int written = 0;
    qsizetype read = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // A count noted half a minute after the last line, so due half a
        // minute later, when it is flushed as another is noted.
        f.pass(std::chrono::seconds(30));
        note();
        f.pass(std::chrono::seconds(30));
        begun = round;
        f.errors->flush();
        while (noted.load() < round)
            std::this_thread::yield();
        notes += 2;
        f.pass(std::chrono::seconds(60));
        f.errors->flush();
        {
            const std::lock_guard lock(f.mutex);
            for (; read < f.lines.size(); ++read)
                written += countIn(f.lines[read]);
        }
        if (written != notes)
            ++lost; // and written with the next count, once another note plans it
    }
    noter.join();
    EXPECT_EQ(lost, 0) << "of " << kRounds << " rounds";
}
