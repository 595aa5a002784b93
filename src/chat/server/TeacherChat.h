#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace chat::server {

class ChatServer;

// The teacher's own side of the chat: the lines, renames and pen strokes the
// teacher sends from the server window, and the pane lines the window shows
// for them. Only joined students with an open connection are written to;
// a closed socket is passed over and never stops the others, and the local
// effects always happen.
//
// Recipient rule: to everyone, or, while one student is chosen, to the
// student who held that user-list entry when it was chosen (entry k + 1 is
// socket k); with the teacher's own entry or no entry chosen, nobody. The
// choice is the student, not the place: once that student has left, lines
// go to nobody, even when a newcomer takes the place. Chat lines of every
// kind and pen strokes follow the rule, so a line meant for one student
// never reaches the others; pen colour, typed width and "clear" go to
// everyone.
class TeacherChat {
public:
    explicit TeacherChat(ChatServer& server);

    void sendToAll() { m_chosen.reset(); }
    // One recipient: the entry the teacher chose in the list, or nobody.
    void sendToChosen() { takeAsRecipient(m_chosenEntry); }
    bool sendsToAll() const { return !m_chosen; }
    // The teacher chose a user-list entry herself (a click, or the keys in
    // the list; never the list taking the focus), -1 for none. Her choice
    // outlasts "Send to all" and the list being rebuilt; while one
    // recipient is to be chosen it is that recipient at once.
    void choose(int entry);
    int chosenEntry() const { return m_chosenEntry; }
    // The socket of the chosen student, -1 for nobody (also once it has
    // left, and while the rule sends to all).
    int chosenSocket() const;
    // A student was chosen and has left since.
    bool chosenHasLeft() const;
    // A student's place was chosen while nobody held it.
    bool chosenEmptyPlace() const;
    // One recipient is to be chosen, and no entry is.
    bool chosenNobody() const { return m_chosen && m_chosen->entry < 0; }
    // The recipient label's text while one recipient is to be chosen: the
    // name chosen, that its student has left, or that nobody is chosen.
    QString recipientLabel() const;

    // What one of the chat sends did, and the teacher's own pane line for
    // it (with its line end). A line for a chosen student who has left (its
    // join ended, whether or not it joined again since) goes to no one and
    // is not shown as sent: the pane line says it was not delivered and why.
    // So does a line while an empty place is chosen, or while nobody is
    // chosen at all (the teacher's own entry chosen, it is shown as sent).
    // So does a line longer than one chat line may be, which every student
    // would pass over (protocol::chatTextFits).
    struct Sent {
        bool delivered = false;
        QString paneLine;
    };
    // `shown` is the composed text the pane shows.
    Sent chatLine(const QString& nick, const QString& line);
    Sent chineseChat(const QString& nick, const QString& code, const QString& shown);
    Sent pinyinChat(const QString& nick, const QString& code, const QString& shown);
    Sent multiChat(const QString& nick, const QString& code, const QString& shown);

    // The nickname the next rename line names as the old one.
    const QString& previousNick() const { return m_previousNick; }
    void setPreviousNick(const QString& nick) { m_previousNick = nick; }

    struct Rename {
        bool done = false;
        QString nick;     // tidied
        QString paneLine; // the line for the teacher's plain pane
    };
    // The teacher takes a new name: refused, with the students' rules, when
    // it is unfit or could pass for a name in the list. Done: entry 0 holds
    // it and every student is told.
    Rename rename(const QString& typed);

    // Pen width of a width text: its leading number, rounded; none when
    // below 1. Above protocol::kMaxPenWidth the box is set back to that.
    static std::optional<int> penWidthOf(const QString& text);

    // Drawing: a press sends the width text and the press point twice, a
    // move its piece, both by the recipient rule; coordinates in twips.
    void strokeStart(const QString& widthText, int x, int y);
    void strokePiece(int x1, int y1, int x2, int y2);
    // The typed width, the picked colour (stored colour number) and the
    // cleared pad, to everyone.
    void penWidth(const QString& text);
    void penColor(qint32 color);
    void clearPad();

private:
    // entry: a user-list entry, -1 for none.
    void takeAsRecipient(int entry);
    void byRule(const QByteArray& message);
    // A chat line's message by the rule, unless it cannot be delivered.
    Sent deliver(const QByteArray& message, const QString& text, QString paneLine);

    struct Choice {
        int entry = -1;   // -1: none
        int socket = -1;  // -1: the teacher's own entry or none
        quint64 join = 0; // Dispatcher::joinOf when it was chosen
        QString nick;     // its name then
    };

    ChatServer& m_server;
    std::optional<Choice> m_chosen;
    int m_chosenEntry = -1;
    QString m_previousNick;
};

} // namespace chat::server
