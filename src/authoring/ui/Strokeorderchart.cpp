/*
 * A frameless tool window shows a stroke order chart painted at run time, a close picture and a
 * hyperlink over a painted metallic skin. The chart is drawn once into a 382 by 430 pixmap and
 * scaled into Image1, and panelTitles lists the same titles. A left-button drag on the window
 * moves it through DragForm. A left press on the close picture unloads the window through the
 * registry, or closes it when there is no registry. onLoad centres the window on its screen, and
 * resizeEvent keeps the close picture at the top right.
 */
#include "authoring/ui/Strokeorderchart.h"

#include "authoring/ui/StrokeorderchartControls.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/DragForm.h"
#include "widgets/PlacedHyperlink.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <iterator>

namespace authoring {

namespace {

// The steps are separated by single spaces, and chartPicture splits them on that space.
struct Panel {
    const char* title;
    const char* steps; // the example built up, each step a character or part
};

// Each rule with a character built up part by part, as it is written.
constexpr Panel kPanels[] = {
    {"Top to Bottom", "\u4E00 \u4E8C \u4E09"},       {"Left to Right", "\u4EBB \u4EC1"},
    {"Top Left to Bottom Right", "\u5915 \u591A"},   {"Outside to Inside", "\u5182 \u540C"},
    {"Horizontal before Vertical", "\u4E00 \u5341"}, {"Left Slants before Right Slants", "\u4E3F \u4EBA"},
    {"Center before Two Sides", "\u4E85 \u5C0F"},
};

// The chart: 382 by 430 pixels, one band per rule.
QPixmap chartPicture()
{
    QPixmap picture(382, 430);
    picture.fill(QColor(250, 248, 240));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int count = int(std::size(kPanels));
    // Each band is 430 / 7, about 61.4 pixels, kept as a double so the bands fill the height
    // without rounding drift.
    const double band = double(picture.height()) / count;
    QFont title = painter.font();
    title.setPixelSize(13);
    title.setBold(true);
    QFont chinese(QStringLiteral("WenQuanYi Micro Hei"));
    chinese.setPixelSize(30);
    for (int i = 0; i < count; ++i) {
        const QRectF area(0, i * band, picture.width(), band);
        painter.setPen(QPen(QColor(120, 120, 100), 1));
        // Bands with odd index get the darker shade, so the bands alternate.
        painter.setBrush(i % 2 ? QColor(240, 238, 226) : QColor(250, 248, 240));
        // The half-pixel inset puts the 1-pixel antialiased border on pixel centres, inside the
        // band.
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setFont(title);
        painter.setPen(QColor(140, 20, 20));
        painter.drawText(area.adjusted(8, 3, -8, 0), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromLatin1(kPanels[i].title));
        const QStringList steps = QString::fromUtf8(kPanels[i].steps).split(QLatin1Char(' '));
        // Steps are 40 pixels wide with a 26-pixel arrow between them. With two steps, the first
        // is drawn at 12 and the second at 78, and x ends at 118.
        double x = 12;
        for (qsizetype s = 0; s < steps.size(); ++s) {
            if (s > 0) {
                painter.setFont(title);
                painter.setPen(QColor(90, 90, 90));
                painter.drawText(QRectF(x, area.top() + 20, 24, band - 22), Qt::AlignCenter, QStringLiteral("\u2192"));
                x += 26;
            }
            painter.setFont(chinese);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x, area.top() + 18, 38, band - 20), Qt::AlignCenter, steps[s]);
            x += 40;
        }
    }
    return picture;
}

QPixmap closePicture(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 30, 30));
    painter.setPen(QPen(QColor(90, 0, 0), 1));
    // A red rounded square; the white cross below is inset 30 percent from each side and 25
    // percent from the top and bottom.
    painter.drawRoundedRect(QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(QPen(Qt::white, 1.6));
    const QRectF cross =
        QRectF(picture.rect())
            .adjusted(size.width() * 0.3, size.height() * 0.25, -size.width() * 0.3, -size.height() * 0.25);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    return picture;
}

} // namespace

const QStringList& Strokeorderchart::panelTitles()
{
    // Built once, on the first call, from the same panels the chart draws.
    static const QStringList titles = [] {
        QStringList out;
        for (const Panel& p : kPanels)
            out << QString::fromLatin1(p.title);
        return out;
    }();
    return titles;
}

Strokeorderchart::Strokeorderchart(platform::AppContext& context)
    : windows::StrokeOrderChartWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Strokeorderchart"));
    setWindowTitle(QStringLiteral("Strokeorder chart"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The window is fixed at 10530 by 7515 twips, converted for this widget's screen.
    setFixedSize(platform::twipsToPixels(this, 10530), platform::twipsToPixels(this, 7515));

    m_ui->Image1 = new platform::PlainLabel(this);
    m_ui->Image1->setObjectName(QStringLiteral("Image1"));
    platform::place(m_ui->Image1, 2760, 600, 5730, 6450);
    // The chart is stretched to the label's size with its aspect ratio ignored, so it may be
    // distorted.
    m_ui->Image1->setPixmap(
        chartPicture().scaled(m_ui->Image1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The filter lets the pictures take presses and moves, which eventFilter then keeps from the
    // window.
    m_ui->Image1->installEventFilter(this);

    m_ui->imgClose = new platform::PlainLabel(this);
    m_ui->imgClose->setObjectName(QStringLiteral("imgClose"));
    // This is only a starting place; resizeEvent moves the close picture to the top right.
    platform::place(m_ui->imgClose, 6000, 0, 240, 180);
    m_ui->imgClose->setPixmap(closePicture(m_ui->imgClose->size()));
    m_ui->imgClose->setToolTip(QStringLiteral("Close"));
    m_ui->imgClose->installEventFilter(this);

    // The hyperlink is placed at its top-left point, 480 by 6765 twips.
    platform::placeAt(widgets::placeHyperlink(this, QStringLiteral("HyperLink1"), widgets::strokeOrderRulesLink()), 480,
                      6765);
}

Strokeorderchart::~Strokeorderchart() = default;

void Strokeorderchart::onLoad()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void Strokeorderchart::resizeEvent(QResizeEvent* event)
{
    windows::StrokeOrderChartWindow::resizeEvent(event);
    // The close picture's right edge is kept 70 twips in from the right and its top 70 twips down.
    m_ui->imgClose->move(width() - m_ui->imgClose->width() - platform::twipsToPixels(this, 70),
                         platform::twipsToPixels(this, 70));
}

void Strokeorderchart::mouseMoveEvent(QMouseEvent* event)
{
    // Exactly the left button: with another button held too, nothing moves.
    if (event->buttons() == Qt::LeftButton)
        widgets::DragForm(this, event->globalPosition());
}

bool Strokeorderchart::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left press closes the window; other buttons fall through to the next check, which
    // swallows the press.
    if (watched == m_ui->imgClose && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (platform::WindowRegistry* registry = context().windows)
            registry->unload(this);
        else
            close();
        return true;
    }
    // The pictures take their own mouse events: moves over them drag nothing.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)
        return watched == m_ui->Image1 || watched == m_ui->imgClose;
    return windows::StrokeOrderChartWindow::eventFilter(watched, event);
}

void Strokeorderchart::paintEvent(QPaintEvent*)
{
    // The skin: a dark metallic frame around a plain grey-green panel.
    QPainter painter(this);
    QLinearGradient metal(0, 0, width(), height());
    metal.setColorAt(0, QColor(70, 74, 78));
    metal.setColorAt(0.5, QColor(120, 126, 130));
    metal.setColorAt(1, QColor(45, 48, 52));
    painter.fillRect(rect(), metal);
    // A 300-twip metal border surrounds the inner panel, which has a 2-pixel dark outline.
    const int frame = platform::twipsToPixels(this, 300);
    painter.fillRect(rect().adjusted(frame, frame, -frame, -frame), QColor(168, 184, 164));
    painter.setPen(QPen(QColor(30, 32, 34), 2));
    painter.drawRect(rect().adjusted(frame, frame, -frame, -frame));
}

} // namespace authoring
