/*
 * Holds one stroke list, a timeline built from it and a position in milliseconds. Every change of
 * what is shown goes through showPosition, which stores the position, updates the progress label,
 * legend and buttons, and asks the canvas to repaint. The canvas paints by calling back into
 * paintCanvas, which draws the timeline's frame at the stored position. While playing, a 16 ms
 * timer calls tick, which reads the elapsed clock as the position and stops at the duration,
 * emitting finished.
 */
#include "strokes/ui/StrokePlayer.h"

#include "platform/ui/PlainLabel.h"
#include "strokes/ui/StrokeStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace strokes {

// Holds no drawing of its own: paintEvent hands its whole rect to the player, so on-screen frames
// and frameAt's images both go through paintStrokeFrame.
class StrokePlayer::Canvas : public QWidget {
public:
    explicit Canvas(StrokePlayer* player) : QWidget(player), m_player(player)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_player->paintCanvas(painter, QRectF(rect()));
    }

private:
    StrokePlayer* m_player;
};

namespace {

// A 12×12 transparent pixmap with a 10×10 rounded square of the colour, one pixel in from each
// edge, used as the legend's radical key.
QPixmap swatch(const QColor& colour)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, 10, 10), 3, 3);
    return picture;
}

} // namespace

// m_data is declared before m_timeline, so it is already constructed (empty) when the timeline is
// built from it here.
StrokePlayer::StrokePlayer(QWidget* parent) : QWidget(parent), m_timeline(std::make_unique<StrokeTimeline>(m_data))
{
    setObjectName(QStringLiteral("StrokePlayer"));
    m_canvas = new Canvas(this);
    m_timer = new QTimer(this);
    // About 60 ticks a second. The position comes from m_clock, not from counting ticks, so a late
    // tick does not slow the animation.
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, &StrokePlayer::tick);

    m_replayButton = new QPushButton(QStringLiteral("Replay"), this);
    m_replayButton->setObjectName(QStringLiteral("replayButton"));
    m_stopButton = new QPushButton(QStringLiteral("Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_progressLabel = new platform::PlainLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    connect(m_replayButton, &QPushButton::clicked, this, &StrokePlayer::replay);
    connect(m_stopButton, &QPushButton::clicked, this, &StrokePlayer::stop);

    m_legend = new QWidget(this);
    auto* legendSwatch = new platform::PlainLabel(m_legend);
    legendSwatch->setPixmap(swatch(StrokeStyle::radical()));
    auto* legendText = new platform::PlainLabel(QStringLiteral("Radical"), m_legend);
    auto* legendRow = new QHBoxLayout(m_legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->addWidget(legendSwatch);
    legendRow->addWidget(legendText);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_replayButton);
    bar->addWidget(m_stopButton);
    bar->addSpacing(8);
    bar->addWidget(m_progressLabel, 1);
    bar->addWidget(m_legend);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_canvas, 1);
    layout->addLayout(bar);
    showPosition(0);
}

StrokePlayer::~StrokePlayer() = default;

void StrokePlayer::setStrokeData(const StrokeData& strokes)
{
    m_timer->stop();
    m_message.clear();
    m_data = strokes;
    // The timeline holds its own copy of the data, so it is rebuilt after each change; the old one
    // would keep the old strokes and duration.
    m_timeline = std::make_unique<StrokeTimeline>(m_data);
    showPosition(0);
}

void StrokePlayer::showMessage(const QString& text)
{
    m_timer->stop();
    // Empty data disables both buttons, and the message being set clears the progress label.
    m_data = StrokeData();
    m_timeline = std::make_unique<StrokeTimeline>(m_data);
    m_message = text;
    showPosition(0);
}

void StrokePlayer::replay()
{
    // Shown at 0 before the empty check, so an empty player still repaints and updates its
    // controls.
    showPosition(0);
    if (m_data.isEmpty())
        return;
    m_clock.start();
    m_timer->start();
}

void StrokePlayer::stop()
{
    // While playing, m_position can lag the clock by up to a tick, so the clock's position is
    // fixed first; a player already stopped keeps its frame.
    if (m_timer->isActive())
        showPosition(position());
    m_timer->stop();
}

void StrokePlayer::seek(qint64 ms)
{
    m_timer->stop();
    // A seek past either end shows the first or last frame, e.g. seek(-50) shows 0.
    showPosition(std::clamp<qint64>(ms, 0, duration()));
}

bool StrokePlayer::isPlaying() const
{
    return m_timer->isActive();
}

qint64 StrokePlayer::position() const
{
    if (!m_timer->isActive())
        return m_position;
    // Capped at duration, so a tick after the end still gives the last frame and tick sees now >=
    // duration.
    return std::min(m_clock.elapsed(), duration());
}

QImage StrokePlayer::frameAt(qint64 ms, QSize size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintStrokeFrame(painter, QRectF(QPointF(0, 0), QSizeF(size)), m_data, m_timeline->frameAt(ms), m_message);
    return image;
}

void StrokePlayer::tick()
{
    const qint64 now = position();
    showPosition(now);
    // The end is detected after the final frame is shown, so that frame stays on screen once
    // finished is emitted.
    if (now >= duration()) {
        m_timer->stop();
        emit finished();
    }
}

void StrokePlayer::showPosition(qint64 ms)
{
    m_position = ms;
    const StrokeTimeline::Frame frame = m_timeline->frameAt(ms);
    const int count = m_timeline->strokeCount();
    // With 5 strokes, 2 finished and the third being drawn, the label reads "Stroke 3 of 5";
    // during the lead-in nothing is finished or drawing, and max(1, …) shows "Stroke 1 of 5".
    if (!m_message.isEmpty() || count == 0)
        m_progressLabel->clear();
    else if (frame.done)
        m_progressLabel->setText(count == 1 ? QStringLiteral("1 stroke") : QStringLiteral("%1 strokes").arg(count));
    else
        m_progressLabel->setText(QStringLiteral("Stroke %1 of %2")
                                     .arg(std::max(1, frame.finished + (frame.drawing >= 0 ? 1 : 0)))
                                     .arg(count));
    m_legend->setVisible(m_message.isEmpty());
    m_replayButton->setEnabled(!m_data.isEmpty());
    m_stopButton->setEnabled(!m_data.isEmpty());
    m_canvas->update();
}

void StrokePlayer::paintCanvas(QPainter& painter, const QRectF& area) const
{
    paintStrokeFrame(painter, area, m_data, m_timeline->frameAt(m_position), m_message);
}

} // namespace strokes
