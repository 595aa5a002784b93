#pragma once

#include "strokes/StrokeData.h"
#include "strokes/StrokeTimeline.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

// Plays the stroke order of one character: each stroke drawn along its
// points in order, a pause after a stroke marked "P", radical strokes in a
// colour of their own. Only a parsed stroke list gets here; pages and
// typed text are read and checked before.
namespace strokes {

class StrokePlayer : public QWidget {
    Q_OBJECT
public:
    explicit StrokePlayer(QWidget* parent = nullptr);
    ~StrokePlayer() override;

    // Shows the character's first frame; replay() starts it.
    void setStrokeData(const StrokeData& data);
    // No animation: the square says why.
    void showMessage(const QString& text);

    const StrokeData& strokeData() const { return m_data; }
    const QString& message() const { return m_message; }

    // From the first stroke again.
    void replay();
    // Holds the frame shown now.
    void stop();
    // Shows the frame at `ms` and holds it.
    void seek(qint64 ms);

    bool isPlaying() const;
    qint64 position() const;
    qint64 duration() const { return m_timeline->duration(); }
    const StrokeTimeline& timeline() const { return *m_timeline; }

    // The square as it looks `ms` after the start, at the given size.
    QImage frameAt(qint64 ms, QSize size) const;

signals:
    void finished();

private:
    class Canvas;
    friend class Canvas;
    void tick();
    void showPosition(qint64 ms);
    void paintCanvas(QPainter& painter, const QRectF& area) const;

    StrokeData m_data;
    QString m_message;
    std::unique_ptr<StrokeTimeline> m_timeline;
    QPushButton* m_replayButton; // "replayButton"
    QPushButton* m_stopButton;   // "stopButton"
    QLabel* m_progressLabel;     // "progressLabel"
    QTimer* m_timer;
    QElapsedTimer m_clock;
    qint64 m_position = 0;
    Canvas* m_canvas;
    QWidget* m_legend;
};

} // namespace strokes
