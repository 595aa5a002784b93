// The log of the closings and refusals clients cause, without sockets: each
// kind is written at most once a minute, with its count and the address that
// caused most of them, however many addresses take part; the library's own
// lines are counted, or written at their first in a minute.
#include "ClosingLog.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <sstream>
#include <string>
#include <thread>

using service::ClosingLog;
using Kind = ClosingLog::Kind;

namespace {

// A log on a clock of the test's, and the lines it wrote.
struct Fixture {
    // The log reads the time from this field through the lambda passed in the constructor, so
    // adding to it moves the log's clock at once, without waiting.
    ClosingLog::Clock::time_point at{std::chrono::hours(1)};
    QStringList lines;
    // Kept in an optional so a test can reset it: destroying the log writes whatever it counted
    // and has not yet written.
    std::optional<ClosingLog> log;

    Fixture()
    {
        // Both lambdas capture `this`, so a copy of a Fixture would still append to, and read the
        // clock of, the one it was copied from.
        log.emplace(
            service::HttpLimits{}, [this](const QString& line) { lines.append(line); }, [this] { return at; });
    }
};

// The last number is the one summary() reads back from a line, so case strings name addresses by
// it alone.
QString address(int n)
{
    return QStringLiteral("192.0.2.%1").arg(n);
}

// A line as "kind:count@address": the kind by the first letter of its step
// (l for the library's lines about clients, L for its others), the address
// by its last number.
std::string summary(const QString& line)
{
    // Prefixes are tried in order and the first match wins; the cut, refused and newcomer lines
    // all begin "connections closed at once" and so all read as 'r'.
    static const std::pair<const char*, char> kKinds[] = {
        {"connections closed before their request was whole", 'g'},
        {"connections closed whose request body", 'b'},
        {"connections closed whose request header", 'h'},
        {"clients that hung up", 'c'},
        {"connections closed whose client took", 'n'},
        {"connections closed at once", 'r'},
        {"lines of libmicrohttpd about its clients", 'l'},
        {"libmicrohttpd: ", 'L'},
    };
    // A line matching no prefix keeps '?' and then usually falls to the "unread:" return below.
    char kind = '?';
    for (const auto& [start, k] : kKinds)
        if (line.startsWith(QLatin1String(start))) {
            kind = k;
            break;
        }
    std::ostringstream out;
    out << kind << ':';
    // The library's other lines name no address: a counted one carries "(N such lines", and one
    // written at its first carries no count and reads as 1, e.g. "... (99 such lines in the last
    // 60 s)" gives "L:99".
    if (kind == 'L') {
        const QRegularExpressionMatch such = QRegularExpression(QStringLiteral("\\((\\d+) such lines")).match(line);
        out << (such.hasMatch() ? such.captured(1).toStdString() : "1");
        return out.str();
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(": (\\d+)(?:, from| in the last \\d+ s, most from) (\\S+?)[;( ]"))
            .match(line);
    if (!m.hasMatch())
        return "unread: " + line.toStdString();
    out << m.captured(1).toStdString() << '@' << m.captured(2).section(QLatin1Char('.'), -1).toStdString();
    return out.str();
}

// The inverse of summary()'s letters for the kinds a case can count; any other letter, 'l'
// included, maps to LibraryAboutClient.
Kind kindOf(char c)
{
    switch (c) {
    case 'g': return Kind::GaveWay;
    case 'b': return Kind::BodyPastPace;
    case 'h': return Kind::HeaderPastTime;
    case 'c': return Kind::ClientGone;
    case 'n': return Kind::AnswerNotTaken;
    case 'r': return Kind::RefusedAtBound;
    default: return Kind::LibraryAboutClient;
    }
}

// A case plays steps, separated by blanks:
//   +S      S seconds pass             f      the log flushes
//   kA      a closing of kind k (g b h c n r, as in summary()) caused by
//           address A (192.0.2.A)
//   kA*N    N of them
//   k~N/A   N of them, every third from A, each other from an address of
//           its own
// and gives the lines written, as summary() reads them.
struct ClosingCase {
    const char* name;
    const char* steps;
    const char* lines;
};

// Traced for the flood case: r1 is written at once; 999 more are counted; at +60 the next r1 is a
// minute after that line, so it writes 1001 including itself; the other 499 and the last 500 give
// 999 at the final flush.
const ClosingCase kCases[] = {
    {"the first of a kind is written at once", "g1", "g:1@1"},
    {"those after it in its minute are counted, and written a minute after the first", "g1 g1*99 +59 f +1 f",
     "g:1@1 g:99@1"},
    {"one that comes a minute after the last line is written at once with those before it", "g1 g2*5 +60 g3",
     "g:1@1 g:6@2"},
    {"a minute to the second is a minute", "g1 +59 g2 +1 f", "g:1@1 g:1@2"},
    {"a kind quiet for minutes writes its next one at once", "c1 c1*10 +60 f +300 c4", "c:1@1 c:10@1 c:1@4"},
    {"a flood over many minutes writes a line a minute", "r1 r1*500 +30 r1*500 +30 r1*500 +30 r1*500 +30 f",
     "r:1@1 r:1001@1 r:999@1"},
    {"kinds are independent", "g1 b2 h3 c4 n5 r6 g1*10 b2*3 +60 f", "g:1@1 b:1@2 h:1@3 c:1@4 n:1@5 r:1@6 g:10@1 b:3@2"},
    {"the address that caused most is named among many that churn", "h9 h~3000/7 +60 f", "h:1@9 h:3000@7"},
    {"a minute's line names the address that caused most in that minute", "g1 g1*50 g2*10 +60 f g2*20 g3*5 +60 f",
     "g:1@1 g:60@1 g:25@2"},
};

TEST(ClosingLog, EachKindIsWrittenAtMostOnceAMinuteWithItsCountAndTopAddress)
{
    // Each case gets a fresh Fixture, so neither counts nor the clock carry from one case to the
    // next.
    for (const ClosingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::istringstream steps(c.steps);
        // Runs across the whole case, so each churning 10.x.y.1 address differs; in "h~3000/7"
        // 1000 come from .7 and 2000 from addresses of their own, so .7 is named as the most.
        int others = 0;
        for (std::string step; steps >> step;) {
            // Steps are told apart in this order: a '+' advance, the flush "f", a '~' in second
            // place, and otherwise "kA" with an optional "*N".
            if (step[0] == '+') {
                f.at += std::chrono::seconds(std::stoi(step.substr(1)));
            } else if (step == "f") {
                f.log->flush();
            } else if (step[1] == '~') {
                const int n = std::stoi(step.substr(2));
                const int a = std::stoi(step.substr(step.find('/') + 1));
                for (int i = 0; i < n; ++i, ++others)
                    f.log->count(kindOf(step[0]),
                                 i % 3 == 0 ? address(a)
                                            : QStringLiteral("10.%1.%2.1").arg(others / 256).arg(others % 256));
            } else {
                // For "g1" there is no star, so substr(1, npos - 1) takes the rest and times is 1;
                // for "g1*99" star is 2, the address is "1" and times is 99.
                const size_t star = step.find('*');
                const int times = star == std::string::npos ? 1 : std::stoi(step.substr(star + 1));
                for (int i = 0; i < times; ++i)
                    f.log->count(kindOf(step[0]), address(std::stoi(step.substr(1, star - 1))));
            }
        }
        std::string written;
        for (const QString& line : f.lines) {
            EXPECT_LE(line.size(), ClosingLog::kMostLineBytes) << line.toStdString();
            if (!written.empty())
                written += ' ';
            written += summary(line);
        }
        EXPECT_EQ(written, c.lines);
    }
}

TEST(ClosingLog, WhatIsCountedAndNotWrittenIsWrittenAtTheEnd)
{
    Fixture f;
    f.log->count(Kind::GaveWay, address(1));
    for (int i = 0; i < 40; ++i)
        f.log->count(Kind::AnswerNotTaken, address(2));
    // One GaveWay and one AnswerNotTaken were written at once; the other 39 AnswerNotTaken are
    // written only here, as the log is destroyed.
    f.log.reset();
    EXPECT_EQ(f.lines.join(QLatin1Char('|')).count(QLatin1String("most from 192.0.2.2 (39)")), 1)
        << f.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(ClosingLog, CountsFromTwoThreadsAreAllCounted)
{
    Fixture f;
    const auto flood = [&f](int a) {
        for (int i = 0; i < 20000; ++i)
            f.log->count(Kind::ClientGone, address(a));
    };
    // Both threads count the same kind at once; with the clock standing still only the very first
    // count may be written, so every other one must show up in total().
    std::thread one(flood, 1);
    std::thread two(flood, 2);
    one.join();
    two.join();
    EXPECT_EQ(f.log->total(Kind::ClientGone), 40000u);
    EXPECT_EQ(f.lines.size(), 1);
}

TEST(ClosingLog, TheLibrarysLinesAboutClientsAreCountedForTheConnectionItClosesNext)
{
    // Each library format, with whether aboutClient() should class it as being about a client.
    const struct {
        const char* format;
        bool aboutClient;
    } kFormats[] = {
        {"Connection was closed by remote side with incomplete request.\n", true},
        {"Socket has been disconnected when reading request.\n", true},
        {"Connection socket is closed when reading request due to the error: %s\n", true},
        {"Failed to send data in request for %s.\n", true},
        {"Error processing request (HTTP response code is %u ('%s')). Closing connection.\n", true},
        {"Failed to parse `Content-Length' header. Closing connection.\n", true},
        {"Error accepting connection: %s\n", false},
        {"Hit process or system resource limit at %u connections, temporarily suspending accept(). Consider "
         "setting a lower MHD_OPTION_CONNECTION_LIMIT.\n",
         false},
        {"Call to epoll_wait failed: %s\n", false},
    };
    for (const auto& [format, about] : kFormats)
        EXPECT_EQ(ClosingLog::aboutClient(format), about) << format;

    Fixture f;
    const char* incomplete = kFormats[0].format;
    f.log->libraryLine(incomplete, QString::fromLatin1(incomplete));
    // A line about a client waits for the connection closed next to give it an address, so nothing
    // is written yet.
    EXPECT_TRUE(f.lines.isEmpty());
    // The closing from .5 takes the waiting line and writes it at once as the first of its kind;
    // the one from .6 finds nothing waiting and counts nothing.
    f.log->connectionClosed(service::PeerAddress{address(5), address(5) + QStringLiteral(":4000")});
    f.log->connectionClosed(service::PeerAddress{address(6), address(6) + QStringLiteral(":4000")});
    for (int i = 0; i < 30; ++i) {
        f.log->libraryLine(incomplete, QString::fromLatin1(incomplete));
        f.log->connectionClosed(service::PeerAddress{address(7), address(7) + QStringLiteral(":4000")});
    }
    // One no closing names is counted all the same.
    f.log->libraryLine(incomplete, QString::fromLatin1(incomplete));
    // One named by .5, thirty by .7 and the last one named by no closing: 1 + 30 + 1.
    EXPECT_EQ(f.log->total(Kind::LibraryAboutClient), 32u);
    f.at += ClosingLog::kMinute;
    f.log->flush();
    ASSERT_EQ(f.lines.size(), 2) << f.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(summary(f.lines[0]), "l:1@5");
    EXPECT_EQ(summary(f.lines[1]), "l:31@7");
    // The counted line ends with the last text seen, its trailing newline dropped.
    EXPECT_TRUE(f.lines[1].endsWith(QLatin1String("; the last: Connection was closed by remote side with "
                                                  "incomplete request.")))
        << f.lines[1].toStdString();
}

TEST(ClosingLog, TheLibrarysOtherLinesAreWrittenAtTheirFirstInAMinuteAndCountedAfter)
{
    Fixture f;
    const char* accept = "Error accepting connection: %s\n";
    const char* epoll = "Call to epoll_wait failed: %s\n";
    for (int i = 0; i < 100; ++i)
        f.log->libraryLine(accept, QStringLiteral("Error accepting connection: Too many open files\n"));
    f.log->libraryLine(epoll, QStringLiteral("Call to epoll_wait failed: Bad file descriptor\n"));
    // None blank, none over two lines.
    f.log->libraryLine("\n", QStringLiteral("\n"));
    // A blank text is written as "(a line without text)" and a two-line text is joined into one
    // with a space, as the expected list shows.
    f.log->libraryLine("%s", QStringLiteral("one\nand two"));
    f.at += ClosingLog::kMinute;
    f.log->flush();
    const QStringList expected = {
        QStringLiteral("libmicrohttpd: Error accepting connection: Too many open files"),
        QStringLiteral("libmicrohttpd: Call to epoll_wait failed: Bad file descriptor"),
        QStringLiteral("libmicrohttpd: (a line without text)"),
        QStringLiteral("libmicrohttpd: one and two"),
        QStringLiteral("libmicrohttpd: Error accepting connection: Too many open files (99 such lines in the last "
                       "60 s)"),
    };
    // The 99 accept lines after the first share one format, so they come back as a single counted
    // line after the minute.
    EXPECT_EQ(f.lines, expected) << f.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(ClosingLog, AFloodOfTheLibrarysTextsKeepsAFewOfThem)
{
    Fixture f;
    std::vector<std::string> formats;
    for (int i = 0; i < 100; ++i)
        formats.push_back("Text number " + std::to_string(i) + "\n");
    for (const std::string& format : formats)
        f.log->libraryLine(format.c_str(), QString::fromStdString(format));
    // Only kLibraryTexts distinct texts are written at once; the rest are counted together under
    // one line that names the last text.
    EXPECT_EQ(f.lines.size(), ClosingLog::kLibraryTexts);
    f.at += ClosingLog::kMinute;
    f.log->flush();
    ASSERT_EQ(f.lines.size(), ClosingLog::kLibraryTexts + 1);
    EXPECT_EQ(f.lines.last(), QStringLiteral("libmicrohttpd: Text number 99 (92 such lines in the last 60 s)"));
}

TEST(ClosingLog, TheLongestLineIsWithinItsBound)
{
    Fixture f;
    // An IPv6 share of the longest printed form, so each kind's line carries the longest address
    // text this test uses.
    const QString v6 = QStringLiteral("2001:db8:ffff:ffff:ffff:ffff:ffff:ffff/64");
    // Every kind below kKinds is counted twice from the same share, giving each kind a line at
    // once and a counted line at the end.
    for (int k = 0; k < ClosingLog::kKinds; ++k)
        for (int i = 0; i < 2; ++i)
            f.log->count(Kind(k), v6);
    // The 2000-character texts must be shortened to fit; the bound is checked on the UTF-8 size of
    // each line.
    f.log->libraryLine("%s", QString(2000, QLatin1Char('x')));
    f.log->libraryLine("Failed to send %s", QString(2000, QLatin1Char('y')));
    f.log->connectionClosed(service::PeerAddress{v6, v6});
    f.log.reset();
    ASSERT_EQ(f.lines.size(), 2 * ClosingLog::kKinds + 1);
    for (const QString& line : f.lines)
        EXPECT_LE(line.toUtf8().size(), ClosingLog::kMostLineBytes) << line.toStdString();
}

} // namespace
