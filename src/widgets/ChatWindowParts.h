#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QGroupBox;
class QHBoxLayout;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// Pieces both chat windows build their tabs from: named controls, the
// conversation panes and how lines are added to them, caption and button
// rows, the frame of the two source links, and the machine's own address.
namespace widgets {

template <typename T, typename... Args>
T* named(QWidget* parent, const QString& name, Args&&... args)
{
    auto* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

template <typename T, typename... Args>
T* named(QWidget* parent, const char* name, Args&&... args)
{
    return named<T>(parent, QString::fromLatin1(name), std::forward<Args>(args)...);
}

// A pane that collects the conversation; never typed into, and given no
// rich text. Each line in it is laid out left to right, and a part of it
// that wraps onto the next row is set in from where lines start.
QTextEdit* conversationPane(QWidget* parent, const char* name);
// The same as a plain text box, which costs far less per line at a pane's
// line bound.
QPlainTextEdit* plainConversationPane(QWidget* parent, const char* name);

// Adds text (lines ending in CR LF or CR alone) at the end and shows the
// newest line. A break inside a line other than its end (a line or
// paragraph separator, a frame's mark) is shown as platform::kBreakMark; a
// line that would cost the pane's layout more than its length is shown as
// platform::boundedForLayout gives it.
void appendToPane(QTextEdit* pane, const QString& text);
void appendToPane(QPlainTextEdit* pane, const QString& text);

// A box with its caption above it.
QWidget* captionedAbove(QWidget* parent, const QString& caption, QWidget* box);

// A row of an input line (or a stretch, for none) and its buttons.
QHBoxLayout* buttonRow(QWidget* input, std::initializer_list<QWidget*> buttons);

// The frame with the two hyperlinks to the sources of the dictionary and
// the characters, and the line asking the user to click them.
QGroupBox* sourcesFrame(QWidget* parent);

// The machine's first IPv4 address other than loopback (loopback when none).
QString localIpAddress();

} // namespace widgets
