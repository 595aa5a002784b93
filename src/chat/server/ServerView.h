#pragma once

#include <QLineF>
#include <QString>
#include <QStringList>

namespace chat::server {

// The teacher's chat panes.
enum class Pane { Chat, Chinese, Pinyin, Multi };

// A pen of the students' drawing boxes: width in pixels, colour as an RGB
// value (red + 256 x green + 65536 x blue).
struct Pen {
    int width = 10;
    qint32 color = 0;

    bool operator==(const Pen&) const = default;
};

// What the chat server shows in its window. The window implements it; the
// engine never touches a widget. Students are named by socket index k (their
// user-list entry is k + 1); a window with fewer name labels or mini boxes
// than sockets ignores the calls it has no control for. Every method does
// nothing by default.
class ServerView {
public:
    virtual ~ServerView() = default;

    // Appends text (it carries its own line end) to a pane.
    virtual void appendToPane(Pane, const QString& /*text*/) {}
    // The whole user list: entry 0 the teacher, entry k + 1 socket k.
    virtual void showUserList(const QStringList& /*entries*/) {}
    // The name label of socket k.
    virtual void setStudentName(int /*socket*/, const QString& /*name*/) {}
    // A student left: its labels, test-panel texts ("0" points) and mini
    // box are emptied.
    virtual void resetStudent(int /*socket*/) {}
    // The teacher's nickname box takes back its last confirmed text.
    virtual void restoreTeacherNick() {}
    // The teacher's own pad and the box of the students' drawings.
    virtual void clearTeacherPads() {}
    // One pen segment of socket k: full size in the box of all students'
    // drawings, half size in the student's mini box; coordinates in twips.
    virtual void drawStudentLine(int /*socket*/, const QLineF& /*full*/, const Pen& /*fullPen*/, const QLineF& /*mini*/,
                                 const Pen& /*miniPen*/)
    {
    }
    // Socket k cleared its drawing: the box of all drawings and its mini box.
    virtual void clearStudentDrawing(int /*socket*/) {}
    // The status label and the server button's caption.
    virtual void setStatus(const QString& /*text*/) {}
    virtual void setServerCaption(const QString& /*caption*/) {}
};

} // namespace chat::server
