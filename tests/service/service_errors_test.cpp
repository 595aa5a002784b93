// The service's own errors in its log, without a database: each kind's first
// after a quiet minute at once, the rest counted into a line a minute later,
// what is left written at the end, and no line past its bound.
#include "ClosingLog.h"
#include "ServiceErrors.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <sstream>
#include <string>

using service::ServiceErrors;
using Kind = ServiceErrors::Kind;

namespace {

// Errors on a clock of the test's, and the lines they wrote.
struct Fixture {
    ServiceErrors::Clock::time_point at{std::chrono::hours(1)};
    QStringList lines;
    std::optional<ServiceErrors> errors;

    Fixture()
    {
        errors.emplace([this](const QString& line) { lines.append(line); }, [this] { return at; });
    }
};

// A case plays steps, separated by blanks:
//   +S    S seconds pass       f    a flush       e    the end
//   sN    N readings that could not start
//   bN    N readings that failed once begun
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
    {"the kinds are paced apart", "s1 b1 s2 b7 +60 f", "s1 b1 s2 b7"},
    {"what is counted is written at the end", "b1 b9 +10 e", "b1 b9"},
    {"quiet for minutes, the next is at once again", "s1 s2 +60 f +600 s1", "s1 s2 s1"},
};

std::string summary(const QString& line)
{
    const char letter = line.startsWith(QLatin1String("a reading could not start: "))         ? 's'
                        : line.startsWith(QLatin1String("a reading failed after it began: ")) ? 'b'
                                                                                              : '?';
    const QRegularExpressionMatch such =
        QRegularExpression(QStringLiteral("\\((\\d+) such lines in the last")).match(line);
    return letter + (such.hasMatch() ? such.captured(1).toStdString() : std::string("1"));
}

} // namespace

TEST(ServiceErrors, EachKindIsWrittenAtOnceThenAtMostOnceAMinuteWithItsCount)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            if (step[0] == '+')
                f.at += std::chrono::seconds(std::stoi(step.substr(1)));
            else if (step == "f")
                f.errors->flush();
            else if (step == "e")
                f.errors.reset();
            else
                for (int i = 0; i < std::stoi(step.substr(1)); ++i)
                    f.errors->note(step[0] == 's' ? Kind::ReadingNotStarted : Kind::ReadingFailed,
                                   QStringLiteral("The database could not be opened: file is not a database"));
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
    f.at += platform::MinuteTally::kMinute;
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
