#pragma once

#include <QLineF>
#include <QString>

namespace chat::client {

// The student's chat panes.
enum class Pane { Chat, Chinese, Pinyin, Multi };

// The pen of the box that shows the teacher's drawing: width in pixels,
// colour as a stored colour value (an RGB value, red in the low byte, or a
// system colour with the top bit set).
struct Pen {
    int width = 10;
    qint32 color = 0;

    bool operator==(const Pen&) const = default;
};

// What the chat client shows in its window. The window implements it; the
// engine never touches a widget.
class ClientView {
public:
    virtual ~ClientView() = default;

    // Appends text (it carries its own line end) to a pane.
    virtual void appendToPane(Pane pane, const QString& text) = 0;

    // The user list.
    virtual void clearUserList() = 0;
    virtual void addUser(const QString& name) = 0;

    // The box of the teacher's drawing: one line in twips, or wiped.
    virtual void drawOtherLine(const QLineF& line, const Pen& pen) = 0;
    virtual void clearOther() = 0;

    // The Connect/Close button.
    virtual void setConnectButton(const QString& caption, bool enabled) = 0;
    // The state label.
    virtual void setStateText(const QString& text) = 0;
    // The status bar's message panel (a message that was not sent, ...).
    virtual void setStatusMessage(const QString& text) = 0;
    // The board tab's sign that her board is on its way; empty: none.
    virtual void showBoardWait(const QString& text) = 0;

    // The nickname box takes this text back; the focus goes to it.
    virtual void showNickname(const QString& nick) = 0;
    virtual void focusNickname() = 0;

    // A message box with the critical-error icon.
    virtual void reportError(const QString& title, const QString& text) = 0;
};

} // namespace chat::client
