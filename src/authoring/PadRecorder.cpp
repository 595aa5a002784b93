/*
 * Turns pad mouse events into stroke points and ink segments, keeping the last ink end and the
 * button state between calls. A press records a point and arms the ink, each move while armed
 * draws from the last end, and release disarms it.
 */
#include "authoring/PadRecorder.h"

#include "authoring/PointText.h"

namespace authoring {

PadRecorder::Press PadRecorder::press(QPointF position)
{
    const float x = float(position.x());
    const float y = float(position.y());
    Press result;
    result.point = pointText(x, y);
    m_down = true;
    m_oldX = x;
    // y is kept rounded half to even while x keeps its fraction, so the next segment starts at the
    // rounded y: 10.5 becomes 10.
    m_oldY = qint32(roundHalfEven(y));
    result.ink = QLineF(QPointF(m_oldX, m_oldY), QPointF(x, y));
    return result;
}

PadRecorder::Move PadRecorder::move(QPointF position)
{
    const float x = float(position.x());
    const float y = float(position.y());
    Move result;
    // The read-out shows the raw pixels, unlike press, which converts them to stroke units.
    result.readout = singleText(x) + QLatin1Char(',') + singleText(y);
    result.hair = QPointF(x, y);
    if (m_down) {
        result.ink = QLineF(QPointF(m_oldX, m_oldY), QPointF(x, y));
        m_oldX = x;
        m_oldY = qint32(roundHalfEven(y));
    }
    return result;
}

} // namespace authoring
