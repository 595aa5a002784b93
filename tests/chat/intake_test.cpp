// The rule of what a student's connection takes in, without sockets: what is
// handed over, what waits, what is dropped, in which order, when she is told
// that her lines wait, and what the waiting costs against the bound.
#include "chat/protocol/Builders.h"
#include "chat/protocol/Framer.h"
#include "chat/server/Intake.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using chat::protocol::Framer;
using chat::protocol::MessageId;
using chat::server::Intake;
using namespace chat::protocol;

namespace {

// Every line is 100 bytes and is sent to kCopies (the others and the
// teacher's pane): 1000 bytes of the relay budget, a second of it at
// kRelayRate. The budget starts full (one line).
constexpr int kCopies = 10;
constexpr qint64 kRelayRate = 1000;

// A case plays steps, separated by blanks, at a clock that starts at 0:
//   N    her nickname; the join waits   n   her nickname, joined at once
//   J    her join went through          +T  T ms pass; what is due is
//   E    her peer ends its stream           handed over as it comes due
// and messages, each named by a letter and a number: Ln a chat line, Rn a
// rename, In a log-in ("studentid"), Gn a registration ("newstudentid"),
// Dn a stroke, An a test answer, Pn a board post, Bn a board request, Qn a
// list request ("relist"), Cn "closed;".
// `handed` gives, in order: each message handed over (its name), dropped
// (name-), or dropped with the bound passed (name!); H reading held for the
// join, J that hold lifted, Tn her told wait in seconds (rounded up).
struct IntakeCase {
    const char* name;
    const char* steps;
    const char* handed;
    qsizetype unread = chat::protocol::kMaxUnreadBytes;
};

const IntakeCase kCases[] = {
    // Before the nickname, and held for the join.
    {"a nickname is handed over and reading waits for the join; it goes on once she is in", "N J L1", "N H J L1"},
    {"anything but a nickname first is dropped and nothing more is read", "D1 N", "D1- H N-"},
    {"a nickname joined at once is read on at once", "n L1 D1", "n L1 D1"},
    // Joined: what waits for the relay budget, and what goes on at once.
    {"past the relay budget her lines wait in order; drawing, answers, posts and board requests go on at once",
     "n L1 L2 L3 D1 L4 A1 P1 B1 +1000 +1000", "n L1 L2 T1 D1 A1 P1 B1 L3 L4"},
    {"list requests, renames and closed; wait in the order sent", "n L1 L2 Q1 R1 C1 +2000", "n L1 L2 Q1 R1 C1"},
    {"a log-in with no rename waiting goes on at once, ahead of waiting lines", "n L1 L2 L3 I1 G1 +1000",
     "n L1 L2 T1 I1 G1 L3"},
    {"a log-in and a registration after a waiting rename wait for it and go the moment it goes; a stroke and an "
     "answer do not wait",
     "n L1 L2 L3 R1 G1 I1 A1 D1 +1000 +1000", "n L1 L2 T1 A1 D1 L3 R1 G1 I1"},
    {"a log-in behind a rename goes ahead of the lines sent between them", "n L1 L2 R1 L3 I1 +1000 +1000",
     "n L1 L2 T2 R1 I1 L3"},
    {"a log-in between two waiting renames waits for the first only", "n L1 L2 R1 I1 L3 R2 G1 +1000 +2000",
     "n L1 L2 T2 R1 I1 L3 R2 G1"},
    // Told that her lines wait.
    {"a line that waits a moment is not told", "n L1 L2 +500 L3 +500", "n L1 L2 L3"},
    {"her later lines waiting longer are told again, at most every few seconds, with the newest line's time",
     "n L1 L2 L3 L4 L5 L6 L7 L8 L9 +5000 +3000", "n L1 L2 T1 L3 L4 L5 L6 L7 T2 L8 L9"},
    {"a line told of that goes out when told is not told again", "n L1 L2 L3 +6000", "n L1 L2 T1 L3"},
    {"a wait that ended and begins again is told at once", "n L1 L2 L3 +1000 +1000 L4 L5", "n L1 L2 T1 L3 L4 T1"},
    // Ending.
    {"once she has hung up what waited past the budget is dropped, a log-in behind a dropped rename too, and what "
     "comes within its budget goes",
     "n L1 L2 L3 R1 G1 E D1", "n L1 L2 T1 L3- R1- G1- D1"},
    {"once she has hung up what waited within the budget goes", "n L1 L2 L3 R1 +2500 E C1", "n L1 L2 T1 L3 R1 C1"},
    // What the waiting costs, counted by memory: each list request keeps
    // its 8 bytes and an index entry of 8, in stores that grow by half.
    {"waiting list requests pass a small bound by the memory they hold, not by their text",
     "n L1 L2 Q1 Q2 Q3 Q4 Q5 Q6 Q7", "n L1 L2 Q7!", 200},
};

// A message of each kind, its name in its text where it has room.
QByteArray messageOf(const std::string& name)
{
    const QString n = QString::fromStdString(name);
    switch (name[0]) {
    case 'L': {
        QByteArray line = chatMessage(u"Ann", n);
        line.chop(2); // its terminator
        return line + QByteArray(100 - line.size(), 'x');
    }
    case 'R': return build(MessageId::ChNick, n);
    case 'I': return build(MessageId::StudentId, n);
    case 'G': return build(MessageId::NewStudentId, n);
    case 'D': return build(MessageId::Width, n);
    case 'A': return build(MessageId::TestsvarTranslation, n);
    case 'P': return build(MessageId::MsgBoardHeading, n);
    case 'B': return build(MessageId::MsgBoardFyll);
    case 'Q': return build(MessageId::Relist);
    case 'C': return build(MessageId::Closed);
    case 'N':
    case 'n': return nickMessage(u"Ann");
    }
    ADD_FAILURE() << name;
    return {};
}

// The message as the framer hands it over: without its terminator.
chat::protocol::Message framed(QByteArray bytes)
{
    while (bytes.endsWith('\r') || bytes.endsWith('\n'))
        bytes.chop(1);
    return Framer::split(bytes);
}

class Harness {
public:
    explicit Harness(qsizetype unread)
        : m_intake({.relayBytesPerSecond = kRelayRate, .relayBurst = 1000, .unread = unread}, 0)
    {
        m_intake.setCopies(kCopies);
    }

    void step(const std::string& step)
    {
        switch (step[0]) {
        case 'J':
            if (m_intake.joined())
                note("J");
            return;
        case 'E':
            m_intake.peerEnded();
            m_ending = true;
            handDue();
            return;
        case '+': pass(std::stoll(step.substr(1))); return;
        default: take(step);
        }
    }

    std::string handed() const { return m_out.str(); }

private:
    void note(const std::string& what, const char* mark = "")
    {
        m_out << (m_out.tellp() > 0 ? " " : "") << what << mark;
    }
    void noteTold(qint64 waitMs) { m_out << " T" << (waitMs + 999) / 1000; }

    void take(const std::string& name)
    {
        // A case sends one board request, one "closed;" and no list request
        // it needs to tell apart: a text names its message.
        const chat::protocol::Message m = framed(messageOf(name));
        m_names[m.text] = name;
        const Intake::Answer a = m_intake.take(
            chat::protocol::findIncoming(chat::protocol::Direction::ToServer, m.word), m, m_ending, m_now);
        switch (a.fate) {
        case Intake::Fate::Deliver:
            if (m_intake.stage() == Intake::Stage::Ending)
                handDue();
            deliver(m);
            break;
        case Intake::Fate::Wait: m_waiting.push_back(name); break;
        case Intake::Fate::Drop: note(name, a.flooded ? "!" : "-"); break;
        }
        if (a.tellWaitMs > 0)
            noteTold(a.tellWaitMs);
        if (m_intake.stage() == Intake::Stage::HeldForJoin && !m_held) {
            m_held = true;
            note("H");
        }
    }

    // As the dispatcher does: a join, and what the server sends for it
    // charged to her relay budget.
    void deliver(const chat::protocol::Message& m)
    {
        const std::string name = m_names[m.text];
        note(name);
        std::erase(m_waiting, name);
        if (name == "n")
            m_intake.joined();
        if (name[0] == 'L' || name[0] == 'R' || name[0] == 'Q' || name[0] == 'C')
            m_intake.chargeRelay(m.text.size() * kCopies, m_now);
    }

    void handDue()
    {
        while (const auto text = m_intake.nextDue(m_now)) {
            const chat::protocol::Message m = Framer::split(*text);
            deliver(m);
        }
        // What waited and is not handed over once she has gone is dropped.
        if (m_ending && !m_intake.waits()) {
            for (const std::string& name : m_waiting)
                note(name, "-");
            m_waiting.clear();
        }
    }

    // Time passes; what comes due is handed over when it does, as the
    // connection's timer does.
    void pass(qint64 ms)
    {
        const qint64 until = m_now + ms;
        for (qint64 wake = m_intake.wakeInMs(m_now); wake >= 0 && m_now + wake <= until;
             wake = m_intake.wakeInMs(m_now)) {
            m_now += wake;
            handDue();
            if (const qint64 told = m_intake.retell(m_now); told > 0)
                noteTold(told);
        }
        m_now = until;
    }

    Intake m_intake;
    qint64 m_now = 0;
    bool m_ending = false;
    bool m_held = false;
    std::map<QByteArray, std::string> m_names;
    std::vector<std::string> m_waiting;
    std::ostringstream m_out;
};

TEST(Intake, WhatIsHandedOverWaitsOrIsDroppedInWhichOrderAndWhenSheIsTold)
{
    for (const IntakeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Harness h(c.unread);
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;)
            h.step(step);
        EXPECT_EQ(h.handed(), c.handed);
    }
}

} // namespace
