#pragma once

#include <QLabel>

// The caption part of the hyperlink label. It passes its mouse input on in
// the host's terms: button bits 1 left, 2 right, 4 middle; modifier bits
// 1 Shift, 2 Ctrl, 4 Alt; the position in twips from its top-left corner.
// A disabled label gets no mouse input at all.
namespace controls::hyperlink {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_leftPressed = false;
};

} // namespace controls::hyperlink
