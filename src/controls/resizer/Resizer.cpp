/*
 * Scales the controls of its parent window in proportion to that window's client size. bindForm
 * puts an event filter on the window. Its polish clears the reference and takes the outer aspect
 * ratio. The first resize after that calls Rebuild to record each control's geometry and point
 * size in twips, and each later resize calls Refresh to rescale from those records. Inside a
 * container it binds no form, and Rebuild and Refresh then do nothing.
 */
#include "controls/resizer/Resizer.h"

#include "controls/resizer/ResizeTag.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace controls::resizer {

namespace {

// Fixed side of the tile; resizeEvent and Refresh restore it.
constexpr int kPicturePixels = 32;

// The controls of a form, as a form designer placed them: every widget on
// the form and inside its plain containers (frames, group boxes, bare
// widgets). Parts that a compound widget or a layout places are left to it.
void collectControls(QWidget* parent, QList<QWidget*>& out)
{
    // Descends only into widgets whose class is exactly QWidget, QFrame or QGroupBox, not
    // subclasses. The Resizer itself is collected too, which Refresh allows for.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        if (parent->layout() && parent->layout()->indexOf(w) >= 0)
            continue;
        out << w;
        const QByteArray kind = w->metaObject()->className();
        if (kind == "QWidget" || kind == "QFrame" || kind == "QGroupBox")
            collectControls(w, out);
    }
}

} // namespace

Resizer::Resizer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Resizer"));
    resize(kPicturePixels, kPicturePixels);
    // Nothing of it shows while the form runs.
    hide();
}

float Resizer::twips(int px) const
{
    return float(platform::Twips::fromPixels(px, platform::Twips::dpiOf(this)));
}

int Resizer::pixels(float tw) const
{
    return platform::Twips::toPixelsRounded(tw, platform::Twips::dpiOf(this));
}

// Binds only a top-level parent and moves the filter when that parent has changed, so one form is
// never filtered twice.
void Resizer::bindForm()
{
    QWidget* parent = parentWidget();
    if (!parent || !parent->isWindow() || parent == m_form)
        return;
    if (m_form)
        m_form->removeEventFilter(this);
    m_form = parent;
    m_form->installEventFilter(this);
}

bool Resizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        if (event->type() == QEvent::Polish)
            onFormLoad();
        else if (event->type() == QEvent::Resize)
            onFormResize();
    }
    return QWidget::eventFilter(watched, event);
}

// A reference width of 0 marks the layout as not captured, so the next resize calls Rebuild. A 600
// by 400 frame gives a ratio of 0.667.
void Resizer::onFormLoad()
{
    m_refScaleWidth = 0;
    const QRect outer = m_form->frameGeometry();
    if (outer.width() > 0)
        m_aspectRatio = float(outer.height()) / float(outer.width());
}

void Resizer::onFormResize()
{
    if (m_refScaleWidth == 0)
        Rebuild();
    else
        Refresh();
}

// Binds first, so a direct call works too. References are the client size, not the frame. A
// pixel-sized font has no point size and is recorded as 0, which Refresh never scales.
void Resizer::Rebuild()
{
    bindForm();
    if (!m_form)
        return;
    m_refScaleWidth = twips(m_form->width());
    m_refScaleHeight = twips(m_form->height());
    QList<QWidget*> controls;
    collectControls(m_form, controls);
    m_records.clear();
    m_records.reserve(controls.size());
    for (QWidget* control : controls) {
        ControlRecord record;
        record.control = control;
        record.left = twips(control->x());
        record.top = twips(control->y());
        record.width = twips(control->width());
        record.height = twips(control->height());
        const qreal points = control->font().pointSizeF();
        record.fontSize = points > 0 ? float(points) : 0.0f;
        m_records << record;
    }
}

void Resizer::Refresh()
{
    if (m_busy || !m_form)
        return;
    // The height step waits until the form's proportion has been taken.
    if (m_keepRatio && m_aspectRatio > 0) {
        // m_busy stops a nested Refresh if the form's resize event arrives while this one runs.
        m_busy = true;
        const QRect outer = m_form->frameGeometry();
        // With ratio 0.667, a frame width of 900 and 30 pixels of title and border, the client
        // height becomes 600 - 30 = 570.
        const int frameExtra = outer.height() - m_form->height();
        const int height = int(std::lround(float(outer.width()) * m_aspectRatio)) - frameExtra;
        if (height > 0 && !(m_form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            m_form->resize(m_form->width(), height);
        m_busy = false;
    }

    // A reference size of 0 gives no ratio; the steps that need it are skipped.
    const bool hasX = m_refScaleWidth != 0;
    const bool hasY = m_refScaleHeight != 0;
    const float xRatio = hasX ? twips(m_form->width()) / m_refScaleWidth : 0;
    const float yRatio = hasY ? twips(m_form->height()) / m_refScaleHeight : 0;
    const bool hasFont = hasX || hasY;
    // The smaller ratio keeps text fitting both ways: xRatio 1.5 and yRatio 1.2 turn 10 points
    // into 12.
    const float fontRatio = hasX && hasY ? (xRatio < yRatio ? xRatio : yRatio) : (hasX ? xRatio : yRatio);

    for (const ControlRecord& record : std::as_const(m_records)) {
        QWidget* control = record.control;
        if (!control)
            continue;
        const ResizeFlags flags = ParseResizeTag(control->property("Tag").toString());
        if (m_resizeFont && hasFont && record.fontSize > 0 && fontRatio * record.fontSize > 0) {
            QFont font = control->font();
            font.setPointSizeF(fontRatio * record.fontSize);
            control->setFont(font);
        }
        // Each coordinate is set separately, keeping the other at its current value, so a
        // dimension tagged N stays put.
        if (flags.left && hasX)
            control->move(pixels(xRatio * record.left), control->y());
        if (flags.top && hasY)
            control->move(control->x(), pixels(yRatio * record.top));
        if (flags.width && hasX)
            control->resize(pixels(xRatio * record.width), control->height());
        if (flags.height && hasY)
            control->resize(control->width(), pixels(yRatio * record.height));
        // Hidden, it gets no resize events of its own to hold its size.
        if (control == this)
            resize(kPicturePixels, kPicturePixels);
    }
}

// Absent keys read as false; the first value that fails to convert returns its status.
Status Resizer::readProperties(const PropertyBag& bag)
{
    const auto resizeFont = toBoolean(bag.read(QStringLiteral("ResizeFont"), false));
    if (!resizeFont)
        return resizeFont.status();
    m_resizeFont = resizeFont.value();
    const auto keepRatio = toBoolean(bag.read(QStringLiteral("KeepRatio"), false));
    if (!keepRatio)
        return keepRatio.status();
    m_keepRatio = keepRatio.value();
    bindForm();
    return Status::success();
}

// False is the default, so a false property is left out of the bag.
void Resizer::writeProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("ResizeFont"), m_resizeFont, false);
    bag.write(QStringLiteral("KeepRatio"), m_keepRatio, false);
}

// The nested resize finds the right size, so this does not loop.
void Resizer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Always the size of its picture.
    if (size() != QSize(kPicturePixels, kPicturePixels))
        resize(kPicturePixels, kPicturePixels);
}

void Resizer::paintEvent(QPaintEvent*)
{
    // A raised grey tile with a diamond holding four small squares.
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    p.setPen(Qt::white);
    p.drawLine(0, 0, 31, 0);
    p.drawLine(0, 0, 0, 31);
    p.setPen(Qt::darkGray);
    p.drawLine(31, 0, 31, 31);
    p.drawLine(0, 31, 31, 31);
    p.setPen(Qt::black);
    const QPoint diamond[] = {{16, 4}, {28, 16}, {16, 28}, {4, 16}};
    p.drawPolygon(diamond, 4);
    p.fillRect(14, 9, 4, 4, Qt::black);
    p.fillRect(21, 14, 4, 4, Qt::black);
    p.fillRect(14, 19, 4, 4, Qt::black);
    p.fillRect(7, 14, 4, 4, Qt::black);
}

} // namespace controls::resizer
