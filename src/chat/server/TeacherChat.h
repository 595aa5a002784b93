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
// Recipient rule: to everyone, or, while one student is to be chosen, to
// the student who held the user-list entry when the teacher chose it
// (entry k + 1 is socket k); with the teacher's own entry or no entry
// chosen, nobody. The choice is the student, not the place, on every path:
// a click or the keys in the list while either option is on, "Send to all"
// and back, and the list rebuilt by joins, leaves and renames. Once that
// student has left, lines go to nobody, even when a newcomer takes the
// place or the name; a place chosen while it was empty stays empty for her
// lines. Chat lines of every kind and pen strokes follow the rule, so a
// line meant for one student never reaches the others; pen colour, typed
// width and "clear" go to everyone.
class TeacherChat {
public:
    explicit TeacherChat(ChatServer& server);
    ~TeacherChat();
    TeacherChat(const TeacherChat&) = delete;
    TeacherChat& operator=(const TeacherChat&) = delete;

    // "Send to all", and back to the one recipient the teacher chose: her
    // choice stays as she made it.
    void sendToAll() { m_toAll = true; }
    void sendToChosen() { m_toAll = false; }
    bool sendsToAll() const { return m_toAll; }
    // The teacher chose a user-list entry herself (a click, or the keys in
    // the list; never the list taking the focus), -1 for none, whichever
    // option is on: the student who holds it now, her own entry, or the
    // place while nobody holds it. It stays her choice until she chooses
    // again.
    void choose(int entry);
    // The entry the list marks as chosen: her own, the chosen student's
    // while that student is there, the chosen empty place while it is
    // still empty; -1 when none.
    int markedEntry() const;
    // The socket the next line goes to alone: the chosen student's while
    // there and one recipient is to be chosen; -1 otherwise.
    int chosenSocket() const;
    // A student was chosen and has left since.
    bool chosenHasLeft() const;
    // A student's place was chosen while nobody held it.
    bool chosenEmptyPlace() const;
    // No entry is chosen.
    bool chosenNobody() const { return !m_chosen; }

    // The recipient label's text while one recipient is to be chosen, in
    // three parts: where it cannot be shown whole, only `name` is cut, so
    // what the label says of the choice stays readable. "Sending to user: "
    // and a name only while lines reach her (or her own entry is chosen);
    // nobody chosen, an empty place and a student who has left begin
    // "Sending to no one: ", which no name can make the label say.
    struct Label {
        QString before;
        QString name; // the chosen entry as it reads now, or the name she last had
        QString after;
    };
    Label recipientLabel() const;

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
    void byRule(const QByteArray& message);
    // A chat line's message by the rule, unless it cannot be delivered.
    Sent deliver(const QByteArray& message, const QString& text, QString paneLine);
    // Why a line to the one recipient chosen reaches no one; empty when it
    // reaches her (or her own entry is chosen).
    QString undeliverable() const;

    // The student has left: she is named by the name she had last.
    void studentLeft(quint64 join, const QString& nick);
    // Whether the chosen student is there (her own entry always is).
    bool chosenIsThere() const;

    struct Choice {
        int entry = 0;
        int socket = -1;  // -1: the teacher's own entry
        quint64 join = 0; // Dispatcher::joinOf when it was chosen; 0: an empty place or her own
        QString nick;     // the student's name: when chosen, then when it left
    };

    ChatServer& m_server;
    bool m_toAll = true;
    std::optional<Choice> m_chosen; // none: nobody chosen
    QString m_previousNick;
};

} // namespace chat::server
