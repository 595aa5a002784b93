#pragma once

#include <QObject>

class QLabel;

namespace platform {
class Window;
}

namespace widgets {

// The skin of the program's borderless windows: a shaded background, a
// yellow caption at the top left (lblCaption), a close image at the top right
// that unloads the window (imgClose), and dragging the window by its
// background with the left mouse button (DragForm).
class BorderlessSkin : public QObject {
    Q_OBJECT
public:
    BorderlessSkin(platform::Window* window, const QString& caption);

    // Puts the window in the middle of the screen, both ways (its load).
    void centreOnScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    platform::Window* m_window;
    QLabel* m_caption;
    QLabel* m_close;
};

} // namespace widgets
