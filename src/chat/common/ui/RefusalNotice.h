#pragma once

#include <QObject>
#include <QString>

namespace platform {
class Window;
}

namespace chat::common {

// Tells the user in a message box of the window that a box refused what it
// was given (a compose part or a chat line is full). The box opens once the
// key, paste or choice at hand is handled, never in the middle of an input
// method's rewrite of its box, and one at a time: refusals that come while
// one is waiting to open add no second box.
class RefusalNotice : public QObject {
    Q_OBJECT
public:
    explicit RefusalNotice(platform::Window& window);

    void tell(const QString& text);

private:
    platform::Window& m_window;
    bool m_waiting = false;
};

} // namespace chat::common
