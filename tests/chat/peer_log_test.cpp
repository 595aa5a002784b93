// The chat server's counted log without sockets: its timer writes a kind's
// count when it is due, and no line, whatever a student's name or the
// figures, is longer than its bound or more than one line.
#include "chat/server/ChatServer.h"
#include "chat/server/PeerLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using chat::server::ChatServerOptions;
using chat::server::PeerLog;
using Kind = PeerLog::Kind;

namespace {

// A log on a clock of the test's, and the lines it wrote with their kinds.
struct Fixture {
    platform::MinuteTally::Clock::time_point at{std::chrono::hours(1)};
    QStringList lines;
    std::vector<Kind> kinds;
    std::optional<PeerLog> log;

    explicit Fixture(const ChatServerOptions& options = {})
    {
        log.emplace(
            options,
            [this](int kind, const QString& line) {
                kinds.push_back(Kind(kind));
                lines.append(line);
            },
            [this] { return at; });
    }
};

bool processUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(PeerLog, ItsTimerWritesTheCountWhenItIsDueWithoutAnotherToCountIt)
{
    Fixture f;
    f.log->count(Kind::NoNickInTime, QStringLiteral("192.0.2.1"));
    ASSERT_EQ(f.lines.size(), 1);
    for (int i = 0; i < 5; ++i)
        f.log->count(Kind::NoNickInTime, QStringLiteral("192.0.2.2"));
    f.log->count(Kind::NoNickInTime, QStringLiteral("192.0.2.3"));
    // A moment short of the minute the timer waits; it is nearly due.
    f.at += std::chrono::seconds(59) + std::chrono::milliseconds(900);
    f.log->count(Kind::NoNickInTime, QStringLiteral("192.0.2.2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.lines.size(), 1);
    f.at += std::chrono::milliseconds(100);
    ASSERT_TRUE(processUntil([&] { return f.lines.size() == 2; }));
    EXPECT_TRUE(f.lines[1].contains(": 7 in the last 60 s, most from 192.0.2.2 (6)")) << f.lines[1].toStdString();
    EXPECT_EQ(f.log->total(Kind::NoNickInTime), 8u);
    // Nothing more is due, so the timer writes nothing more.
    f.at += std::chrono::minutes(5);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(f.lines.size(), 2);
}

TEST(PeerLog, ALineIsOneLineWithinItsBoundWhateverTheNamesAndFigures)
{
    ChatServerOptions largest;
    const int most = std::numeric_limits<int>::max();
    largest.bufferLimit = std::numeric_limits<qsizetype>::max();
    largest.outputLimit = std::numeric_limits<qsizetype>::max();
    largest.joinDeadlineMs = most;
    largest.maxStudents = most;
    largest.waitingConnections = most;
    largest.connectionBurst = most;
    largest.connectionsPerMinute = most;
    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff%interfacename15");
    // Names and reasons that would break a line or take most bytes: line
    // and paragraph separators, controls, lone surrogates, right-to-left
    // overrides, each escaped at 6 bytes; four-byte characters; blanks.
    const QString breaking = QString(QChar(0x2028)) + QChar(0x2029) + QChar('\n') + QChar('\r') + QChar(0xD800)
                             + QChar(0x202E) + QChar(0x7F);
    const QString longest = breaking.repeated(200);
    const QString wide = QString::fromUcs4(U"\U0001F600").repeated(200);
    const QString details[] = {PeerLog::refusal(longest, longest), PeerLog::refusal(wide, wide),
                               PeerLog::refusal(longest, QStringLiteral("it could pass for ") + longest),
                               PeerLog::reason(longest)};
    for (const QString& detail : details) {
        Fixture f(largest);
        for (int round = 0; round < 2; ++round) {
            // A spread of addresses, so that the count of the one named is
            // a range ("at least").
            for (int k = 0; k < PeerLog::kKinds; ++k)
                for (int i = 0; i < 20; ++i)
                    f.log->count(Kind(k), address + QString::number(i % 10), detail);
            f.at += std::chrono::minutes(1);
        }
        f.log.reset();
        // Each kind wrote its first at once, its count a minute on, and the
        // rest as the log ended.
        ASSERT_EQ(f.lines.size(), 3 * PeerLog::kKinds);
        for (const QString& line : f.lines) {
            EXPECT_LE(line.toUtf8().size(), PeerLog::kMostLineBytes) << line.toStdString();
            EXPECT_TRUE(line.isValidUtf16()) << line.toStdString();
            for (const QChar c : line)
                EXPECT_TRUE(c.category() != QChar::Separator_Line && c.category() != QChar::Separator_Paragraph
                            && c.category() != QChar::Other_Control)
                    << line.toStdString();
        }
    }
    // The text of a refusal still says whose name it was, cut.
    const QString cut = PeerLog::refusal(QStringLiteral("Mallory").repeated(10), QStringLiteral("too long"));
    EXPECT_TRUE(cut.startsWith(QStringLiteral("\"MalloryMalloryMalloryMalloryMalloryMallo...\": too long")))
        << cut.toStdString();
    EXPECT_EQ(PeerLog::refusal(QStringLiteral("Li\nLi"), QStringLiteral("it could pass for Li")),
              QStringLiteral("\"Li\\u000aLi\": it could pass for Li"));
    // A name that shows as another's is written as the characters it holds.
    EXPECT_EQ(PeerLog::refusal(QStringLiteral(u"Li\uFFFC"), QStringLiteral("holds ...")),
              QStringLiteral("\"Li\\ufffc\": holds ..."));
}
