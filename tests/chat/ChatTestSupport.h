/*
 * Gives the chat server tests one shared wake-up signal and several ways to watch the server. The
 * recording hooks and client sockets poke the shared Probe, and waitUntil re-checks its condition
 * on each poke until a deadline, so tests wait without fixed sleeps. RecordingView stands in for
 * the server window and keeps what it is told per pane, per socket and as drawn lines. Client is a
 * raw TCP peer that collects every byte it receives. ServerLog captures log output through a
 * process-wide message handler for as long as one instance lives.
 */
#pragma once

// Loopback helpers for the chat server tests: a recording window, a student
// client, the server's log lines and a wait that returns as soon as a
// condition holds.
#include "chat/protocol/Framer.h"
#include "chat/server/ServerView.h"
#include "platform/OutsideText.h"
#include "support/Controls.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QSignalSpy>
#include <QTcpSocket>

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <vector>

namespace chattest {

// Every event a test may wait for is reported here.
class Probe : public QObject {
    Q_OBJECT
public:
    // A function-local static gives the whole process one Probe, so a wait wakes on pokes from any
    // view, socket or handler.
    static Probe& instance()
    {
        static Probe p;
        return p;
    }
    // Call this after changing any state a wait might check; each running waitUntil then evaluates
    // its condition again.
    void poke() { emit changed(); }
signals:
    void changed();
};

// A pane's text as its lines were written: without the break chances a pane
// lays a long stretch with no break out with (platform::boundedForLayout).
inline QString asWritten(QString shown)
{
    // The parameter is a copy, so the caller's string keeps its break chances; remove drops every
    // occurrence, not just the first.
    return shown.remove(platform::kBreakChance);
}

// Returns true as soon as done holds. Otherwise it runs the event loop until the next poke or the
// deadline, and on a timeout it checks done once more. A condition met exactly at the deadline
// therefore still counts.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QSignalSpy spy(&Probe::instance(), &Probe::changed);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The remaining time is recomputed each round. For example, after 4800 ms of a 5000 ms
        // wait the next spy.wait gets only 200 ms, so many pokes cannot stretch the total wait.
        const qint64 left = timeoutMs - clock.elapsed();
        // spy.wait runs the event loop, which is what delivers socket data and timers; without it
        // the condition could never change.
        if (left <= 0 || !spy.wait(int(left)))
            return done();
    }
    return true;
}

// Keeps the chat server's log lines (every level) while it lives, and the
// lines of any category that would reach the console (warnings and worse).
class ServerLog {
public:
    // Both static stores are cleared so lines from an earlier ServerLog do not carry over. The
    // filter rule turns on the server category's info level, replacing any rules set before. The
    // old handler is kept so it can be chained and restored.
    ServerLog()
    {
        lines().clear();
        console().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("velmora.chat.server.info=true"));
        previous() = qInstallMessageHandler(&ServerLog::handle);
    }
    // Puts back the earlier handler and clears all filter rules. The captured lines stay in the
    // static lists until the next ServerLog is constructed.
    ~ServerLog()
    {
        qInstallMessageHandler(previous());
        QLoggingCategory::setFilterRules(QString());
    }
    // A copy's destructor would restore the handler and clear the rules a second time.
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // The lines that hold every one of the parts.
    static QStringList matching(std::initializer_list<QString> parts)
    {
        QStringList found;
        for (const QString& line : lines()) {
            bool all = true;
            for (const QString& p : parts)
                all = all && line.contains(p);
            if (all)
                found << line;
        }
        return found;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static QStringList& console()
    {
        static QStringList l;
        return l;
    }

private:
    // The static handle function cannot reach an instance, so the chained handler lives in a
    // function-local static.
    static QtMessageHandler& previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    // The category must equal "velmora.chat.server" exactly, so lines from longer category names
    // are not kept. Warnings and worse from any category go to console. The earlier handler still
    // receives every message.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArrayView(context.category) == "velmora.chat.server")
            lines() << message;
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
            console() << message;
        if (previous())
            previous()(type, context, message);
    }
};

// One drawStudentLine call: the student's socket, the full-size line with its pen, and the
// miniature line with its pen.
struct Line {
    int socket;
    QLineF full;
    chat::server::Pen fullPen;
    QLineF mini;
    chat::server::Pen miniPen;
};

// Keeps each server view call in public fields. Pane, user list, name, reset, line and
// drawing-clear calls poke the Probe. The nick restore, pad clear, status and caption calls only
// record, so a wait on those fields ends only at another poke or the timeout.
class RecordingView : public chat::server::ServerView {
public:
    void appendToPane(chat::server::Pane pane, const QString& text) override
    {
        // Text is appended with no separator, so a pane holds every piece written to it joined
        // together.
        panes[int(pane)] += text;
        Probe::instance().poke();
    }
    void showUserList(const QStringList& entries) override
    {
        userList = entries;
        Probe::instance().poke();
    }
    void setStudentName(int socket, const QString& name) override
    {
        names[socket] = name;
        Probe::instance().poke();
    }
    void resetStudent(int socket) override
    {
        // operator[] creates an empty name for a socket never named. resets keeps the order of the
        // reset calls, duplicates included.
        names[socket].clear();
        resets.push_back(socket);
        Probe::instance().poke();
    }
    void restoreTeacherNick() override { ++teacherNickRestored; }
    void clearTeacherPads() override { ++padsCleared; }
    void drawStudentLine(int socket, const QLineF& full, const chat::server::Pen& fullPen, const QLineF& mini,
                         const chat::server::Pen& miniPen) override
    {
        lines.push_back({socket, full, fullPen, mini, miniPen});
        Probe::instance().poke();
    }
    void clearStudentDrawing(int socket) override
    {
        cleared.push_back(socket);
        Probe::instance().poke();
    }
    void setStatus(const QString& text) override { status = text; }
    void setServerCaption(const QString& caption) override { serverCaption = caption; }

    QString pane(chat::server::Pane p) const { return panes[int(p)]; }

    QString panes[4];
    QStringList userList;
    std::map<int, QString> names;
    std::vector<int> resets;
    int teacherNickRestored = 0;
    int padsCleared = 0;
    std::vector<Line> lines;
    std::vector<int> cleared;
    QString status;
    QString serverCaption;
};

// Connects in the constructor. Each readyRead appends all available bytes to received and pokes,
// and a disconnect pokes too so waits notice it.
class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(quint16 port)
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            received += socket.readAll();
            Probe::instance().poke();
        });
        connect(&socket, &QTcpSocket::disconnected, this, [] { Probe::instance().poke(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Blocks for up to 3 s. The result is not checked, so a failed connect shows up later as
        // waits that time out.
        socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        // flush hands the buffered bytes to the socket right away rather than on a later
        // event-loop turn.
        socket.flush();
    }
    bool waitForText(const QByteArray& text, int timeoutMs = 5000)
    {
        // received keeps growing, so text split across several reads is still found.
        return waitUntil([&] { return received.contains(text); }, timeoutMs);
    }
    // Everything received so far, then forgotten.
    QByteArray take()
    {
        QByteArray r = received;
        received.clear();
        return r;
    }

    QTcpSocket socket;
    QByteArray received;
};

} // namespace chattest
