#pragma once

#include <QLineF>
#include <QPointF>
#include <QString>
#include <optional>

// What the drawing pad does with the mouse, without the widget: a press
// records one point and starts ink, a move with the button held draws ink
// and records nothing, a release ends the ink. Positions are pad pixels.
namespace authoring {

class PadRecorder {
public:
    struct Press {
        QString point; // "x,y" in stroke units, the new last item of the point list
        QLineF ink;    // of no length
    };
    struct Move {
        QString readout;           // the raw pixel position, "x,y"
        QPointF hair;              // where the cross-hair goes
        std::optional<QLineF> ink; // only while a button is down
    };

    Press press(QPointF position);
    Move move(QPointF position);
    void release() { m_down = false; }

    bool isDown() const { return m_down; }
    QPointF lastInk() const { return QPointF(m_oldX, m_oldY); }

private:
    bool m_down = false; // mDown
    float m_oldX = 0;    // OldX
    qint32 m_oldY = 0;   // OldY, rounded halves to even
};

} // namespace authoring
