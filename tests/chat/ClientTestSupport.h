/*
 * Records every call the chat client engine makes on its window, its test handler and its board
 * handler. Most calls add a text entry to log and poke the Probe, so waitUntil wakes and
 * re-checks. Tests then look for an exact entry with saw or filter by prefix with logOf. They can
 * also read the kept panes, users, drawn lines, button caption and state texts.
 */
#pragma once

// A recording window for the chat client engine: every call it receives is
// kept, and each one wakes the waits of ChatTestSupport.h.
#include "ChatTestSupport.h"

#include "chat/client/BoardHandler.h"
#include "chat/client/ClientView.h"
#include "chat/client/TestHandler.h"

#include <QStringList>

#include <vector>

namespace chattest {

// One drawOtherLine call: the line and the pen it was drawn with.
struct OtherLine {
    QLineF line;
    chat::client::Pen pen;
};

class RecordingClientView : public chat::client::ClientView,
                            public chat::client::TestHandler,
                            public chat::client::BoardHandler {
public:
    void appendToPane(chat::client::Pane pane, const QString& text) override
    {
        panes[int(pane)] += text;
        note(QStringLiteral("pane%1 %2").arg(int(pane)).arg(text));
    }
    void clearUserList() override
    {
        users.clear();
        note(QStringLiteral("clearlist"));
    }
    void addUser(const QString& name) override
    {
        users << name;
        note(QStringLiteral("user ") + name);
    }
    void drawOtherLine(const QLineF& line, const chat::client::Pen& pen) override
    {
        lines.push_back({line, pen});
        note(QStringLiteral("line %1,%2-%3,%4 w%5 c%6")
                 .arg(line.x1())
                 .arg(line.y1())
                 .arg(line.x2())
                 .arg(line.y2())
                 .arg(pen.width)
                 .arg(pen.color));
    }
    void clearOther() override { note(QStringLiteral("clearother")); }
    void setConnectButton(const QString& c, bool e) override
    {
        caption = c;
        enabled = e;
        // An enabled caption Connect is logged as "button Connect"; a disabled one as "button
        // Connect disabled".
        note(QStringLiteral("button ") + c + (e ? "" : " disabled"));
    }
    // Not written to log; repeats are dropped, but each call still pokes so running waits
    // re-check.
    void setStateText(const QString& text) override
    {
        // The state timer repeats itself; only changes are kept.
        if (stateTexts.isEmpty() || stateTexts.last() != text)
            stateTexts << text;
        Probe::instance().poke();
    }
    void setStatusMessage(const QString& text) override { note(QStringLiteral("status ") + text); }
    void showBoardWait(const QString& text) override { note(QStringLiteral("sign ") + text); }
    void showNickname(const QString& nick) override { note(QStringLiteral("nickbox ") + nick); }
    void focusNickname() override { note(QStringLiteral("focusnick")); }
    void reportError(const QString& title, const QString& text) override
    {
        note(QStringLiteral("error ") + title + ": " + text);
    }
    void testMessage(chat::protocol::MessageId id, const QString& argument) override
    {
        note(QStringLiteral("test%1 %2").arg(int(id)).arg(argument));
    }
    void boardRows(chat::protocol::MessageId id, const QString& rows) override
    {
        note(QStringLiteral("board%1 %2").arg(int(id)).arg(rows));
    }

    QString pane(chat::client::Pane p) const { return panes[int(p)]; }
    // Compares whole entries, so "user Ann" does not match "user Anna".
    bool saw(const QString& entry) const { return log.contains(entry); }
    // The calls whose entry starts with prefix.
    QStringList logOf(const QString& prefix) const
    {
        QStringList out;
        for (const QString& e : log)
            if (e.startsWith(prefix))
                out << e;
        return out;
    }

    // Every logged call goes through here, so log keeps the order of calls across all kinds.
    void note(const QString& entry)
    {
        log << entry;
        Probe::instance().poke();
    }

    QStringList log;
    QString panes[4];
    QStringList users;
    std::vector<OtherLine> lines;
    QString caption;
    bool enabled = true;
    QStringList stateTexts;
};

} // namespace chattest
