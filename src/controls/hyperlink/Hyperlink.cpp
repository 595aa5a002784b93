/*
 * Shows a caption in a child label, holds a target address and passes it to a LinkOpener when the
 * label is clicked, and keeps the control and label sizes in step. Each letX writer stores its
 * value and pushes it to the label through the apply and fit helpers, then reports it through
 * propertyChanged. The range-checked writers return a Status and change nothing on failure. Setup
 * comes from initProperties or readProperties, and writeProperties stores each key against the
 * same default readProperties uses. While hovered, the text takes the hover colour; a 50 ms timer
 * polls the pointer and restores the saved colour once it has left.
 */
#include "controls/hyperlink/Hyperlink.h"

#include "controls/hyperlink/LinkLabel.h"
#include "controls/hyperlink/LinkOpener.h"
#include "platform/OleColor.h"
#include "platform/OutsideText.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QResizeEvent>

namespace controls::hyperlink {

const QString Hyperlink::kDefaultAddress = QStringLiteral("https://duckduckgo.com/");

namespace {

constexpr quint32 kDefaultHoverColor = 0x000000FFu;      // red
constexpr quint32 kStoredForeColorDefault = 0x00404040u; // dark grey
constexpr quint32 kButtonFace = platform::OleColor::kButtonFace;
const QString kDefaultCaption = QStringLiteral("Tessavo");

// Converts a length in twips to whole pixels at this widget's DPI, rounded.
int pixels(const QWidget* w, double twips)
{
    return platform::Twips::toPixelsRounded(twips, platform::Twips::dpiOf(w));
}

// Anything outside the signed 16-bit range fails as Overflow.
Status checkInt16(int value)
{
    if (value < -32768 || value > 32767)
        return Status::failure(ErrorCode::Overflow, QStringLiteral("Overflow"));
    return Status::success();
}

// The 16-bit check runs first, so 70000 reports Overflow while 3 against a range of 0 to 2 reports
// InvalidPropertyValue.
Status checkRange(int value, int low, int high)
{
    if (Status s = checkInt16(value); !s)
        return s;
    if (value < low || value > high)
        return Status::failure(ErrorCode::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    return Status::success();
}

QString trimSpaces(const QString& text)
{
    // Only U+0020 is trimmed; tabs and line breaks at the ends stay.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    // For example, "  a b " becomes "a b", and a text of only spaces becomes empty.
    return text.mid(begin, end - begin);
}

} // namespace

// Sets the label's defaults and applies colours, frame and alignment before wiring the label's
// signals to the control's events. Target, hover colour and AutoToolTip keep their member defaults
// until initProperties or readProperties runs.
Hyperlink::Hyperlink(QWidget* parent)
    : QWidget(parent)
    , m_label(new LinkLabel(this))
    , m_hoverTimer(new QTimer(this))
    , m_opener(std::make_shared<DesktopLinkOpener>())
{
    setFocusPolicy(Qt::NoFocus);
    m_hoverTimer->setObjectName(QStringLiteral("myTimer"));
    // A 50 ms precise interval sets how soon after the pointer leaves the hover colour is undone.
    m_hoverTimer->setInterval(50);
    m_hoverTimer->setTimerType(Qt::PreciseTimer);
    connect(m_hoverTimer, &QTimer::timeout, this, &Hyperlink::onHoverTick);

    m_label->setObjectName(QStringLiteral("lblHyperlink"));
    m_label->setAutoFillBackground(true);
    m_label->setWordWrap(false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setText(kDefaultCaption);
    // The design geometry is 1740 by 300 twips. With AutoSize on by default, fitLabel at once
    // replaces it with the label's size hint.
    m_label->setGeometry(0, 0, pixels(this, 1740), pixels(this, 300));
    applyLabelColors();
    applyLabelFrame();
    applyLabelAlignment();
    fitLabel();

    connect(m_label, &LinkLabel::clicked, this, &Hyperlink::onLabelClicked);
    connect(m_label, &LinkLabel::mouseDown, this, &Hyperlink::MouseDown);
    connect(m_label, &LinkLabel::mouseMove, this, &Hyperlink::onLabelMouseMove);
    connect(m_label, &LinkLabel::mouseUp, this, &Hyperlink::MouseUp);

    resize(pixels(this, 1755), pixels(this, 915));
}

Hyperlink::~Hyperlink() = default;

// With a null opener, clicks open nothing but still emit Click.
void Hyperlink::setLinkOpener(std::shared_ptr<LinkOpener> opener)
{
    m_opener = std::move(opener);
}

// ---- properties ------------------------------------------------------------

bool Hyperlink::Enabled() const
{
    return m_label->isEnabled();
}

// A disabled label shows the application's disabled text colour, which applyLabelColors sets for
// the Disabled group.
void Hyperlink::letEnabled(bool value)
{
    m_label->setEnabled(value);
    emit propertyChanged(QStringLiteral("Enabled"));
}

QFont Hyperlink::Font() const
{
    return m_label->font();
}

// The label is refitted before the control is resized, so syncSize sees the size for the new font.
void Hyperlink::letFont(const QFont& value)
{
    m_label->setFont(value);
    fitLabel();
    emit propertyChanged(QStringLiteral("Font"));
    syncSize();
}

void Hyperlink::letHyperLink(const QString& value)
{
    // Only spaces are trimmed. An empty result makes a click open nothing, though Click is still
    // emitted.
    m_target = trimSpaces(value);
    emit propertyChanged(QStringLiteral("HyperLink"));
}

QString Hyperlink::Caption() const
{
    return m_label->text();
}

void Hyperlink::letCaption(const QString& value)
{
    // setLabelCaption already emits Change and syncs the size; propertyChanged follows, and then a
    // second sync.
    setLabelCaption(value);
    emit propertyChanged(QStringLiteral("Caption"));
    syncSize();
}

Status Hyperlink::letAlignment(int value)
{
    if (Status s = checkRange(value, 0, 2); !s)
        return s;
    // 0 is left, 1 right and 2 centred, as the table in applyLabelAlignment orders them.
    m_alignment = value;
    applyLabelAlignment();
    fitLabel();
    emit propertyChanged(QStringLiteral("Alignment"));
    syncSize();
    return Status::success();
}

void Hyperlink::letAutoSize(bool value)
{
    // Turning AutoSize on sizes the label to its hint and the control follows it. Turning it off
    // makes the label take the control's size.
    m_autoSize = value;
    fitLabel();
    emit propertyChanged(QStringLiteral("AutoSize"));
    syncSize();
}

void Hyperlink::letHoverColor(quint32 value)
{
    // The hover colour is copied only when a hover begins, so a hover already under way keeps the
    // old colour.
    m_hoverColor = value;
    emit propertyChanged(QStringLiteral("HoverColor"));
}

Status Hyperlink::letAppearance(int value)
{
    if (Status s = checkRange(value, 0, 1); !s)
        return s;
    m_appearance = value;
    applyLabelFrame();
    fitLabel();
    emit propertyChanged(QStringLiteral("Appearance"));
    syncSize();
    return Status::success();
}

Status Hyperlink::letBorderStyle(int value)
{
    if (Status s = checkRange(value, 0, 1); !s)
        return s;
    m_borderStyle = value;
    applyLabelFrame();
    fitLabel();
    emit propertyChanged(QStringLiteral("BorderStyle"));
    syncSize();
    return Status::success();
}

void Hyperlink::letForeColor(quint32 value)
{
    // During a hover, m_foreColor holds the hover colour. A value written now is shown at once,
    // and when the hover ends the colour saved at hover start is put back.
    m_foreColor = value;
    applyLabelColors();
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void Hyperlink::letBackColor(quint32 value)
{
    m_backColor = value;
    applyLabelColors();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void Hyperlink::letAutoToolTip(bool value)
{
    m_autoToolTip = value;
    emit propertyChanged(QStringLiteral("AutoToolTip"));
}

// ---- persistence -----------------------------------------------------------

QFont Hyperlink::ambientFont() const
{
    // The parent's font, or the application font when there is no parent. It is the Font default
    // for both reading and writing.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void Hyperlink::initProperties()
{
    // Only these three members are set. Every other property keeps its member initialiser.
    m_target = kDefaultAddress;
    m_hoverColor = kDefaultHoverColor;
    m_autoToolTip = true;
}

void Hyperlink::writeProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Enabled"), Enabled(), true);
    bag.write(QStringLiteral("Font"), Font(), ambientFont());
    bag.write(QStringLiteral("Caption"), Caption(), kDefaultCaption);
    bag.write(QStringLiteral("Alignment"), m_alignment, 0);
    bag.write(QStringLiteral("AutoSize"), m_autoSize, true);
    // Colours are written as qint32 and cast back to quint32 on reading, so values with the top
    // bit set survive as the same 32-bit pattern.
    bag.write(QStringLiteral("HoverColor"), qint32(m_hoverColor), qint32(kDefaultHoverColor));
    bag.write(QStringLiteral("HyperLink"), m_target, kDefaultAddress);
    bag.write(QStringLiteral("Appearance"), m_appearance, int(vb3D));
    bag.write(QStringLiteral("BorderStyle"), m_borderStyle, int(vbNone));
    bag.write(QStringLiteral("ForeColor"), qint32(m_foreColor), qint32(kStoredForeColorDefault));
    bag.write(QStringLiteral("BackColor"), qint32(m_backColor), qint32(kButtonFace));
    bag.write(QStringLiteral("AutoToolTip"), m_autoToolTip, true);
}

// Keys are read in a fixed order, and the first that fails returns its Status. Keys read before it
// are already applied, and those after it keep their previous values.
Status Hyperlink::readProperties(const PropertyBag& bag)
{
    // Values go straight to the label and the stored values: no writer runs,
    // so nothing is reported; only the caption's own change path re-fits.
    const QFont ambient = ambientFont();
    const auto font = toFont(bag.read(QStringLiteral("Font"), ambient));
    if (!font)
        return font.status();
    m_label->setFont(font.value());
    fitLabel();

    const auto enabled = toBoolean(bag.read(QStringLiteral("Enabled"), true));
    if (!enabled)
        return enabled.status();
    m_label->setEnabled(enabled.value());

    // setLabelCaption emits Change during loading as well.
    const auto caption = toText(bag.read(QStringLiteral("Caption"), kDefaultCaption));
    if (!caption)
        return caption.status();
    setLabelCaption(caption.value());

    // Converted to 16 bits first, then range-checked, so the table index in applyLabelAlignment
    // stays within 0 to 2.
    const auto alignment = toInt16(bag.read(QStringLiteral("Alignment"), 0));
    if (!alignment)
        return alignment.status();
    if (Status s = checkRange(alignment.value(), 0, 2); !s)
        return s;
    m_alignment = alignment.value();
    applyLabelAlignment();
    fitLabel();

    const auto autoSize = toBoolean(bag.read(QStringLiteral("AutoSize"), true));
    if (!autoSize)
        return autoSize.status();
    m_autoSize = autoSize.value();
    fitLabel();

    // The target is stored as read, without the space trimming that letHyperLink applies.
    const auto target = toText(bag.read(QStringLiteral("HyperLink"), kDefaultAddress));
    if (!target)
        return target.status();
    m_target = target.value();

    const auto hover = toInt32(bag.read(QStringLiteral("HoverColor"), qint32(kDefaultHoverColor)));
    if (!hover)
        return hover.status();
    m_hoverColor = quint32(hover.value());

    const auto appearance = toInt16(bag.read(QStringLiteral("Appearance"), int(vb3D)));
    if (!appearance)
        return appearance.status();
    if (Status s = checkRange(appearance.value(), 0, 1); !s)
        return s;
    m_appearance = appearance.value();
    applyLabelFrame();
    fitLabel();

    const auto border = toInt16(bag.read(QStringLiteral("BorderStyle"), int(vbNone)));
    if (!border)
        return border.status();
    if (Status s = checkRange(border.value(), 0, 1); !s)
        return s;
    m_borderStyle = border.value();
    applyLabelFrame();
    fitLabel();

    const auto fore = toInt32(bag.read(QStringLiteral("ForeColor"), qint32(kStoredForeColorDefault)));
    if (!fore)
        return fore.status();
    m_foreColor = quint32(fore.value());
    // Shown at once: a later key that fails must not leave it held but unseen.
    applyLabelColors();

    const auto back = toInt32(bag.read(QStringLiteral("BackColor"), qint32(kButtonFace)));
    if (!back)
        return back.status();
    m_backColor = quint32(back.value());
    applyLabelColors();

    const auto autoToolTip = toBoolean(bag.read(QStringLiteral("AutoToolTip"), true));
    if (!autoToolTip)
        return autoToolTip.status();
    m_autoToolTip = autoToolTip.value();
    return Status::success();
}

// ---- the label's own behaviour -----------------------------------------------

void Hyperlink::setLabelCaption(const QString& text)
{
    m_label->setText(text);
    fitLabel();
    // The label's change: the host sees the new size when Change arrives.
    syncSize();
    emit Change();
}

void Hyperlink::fitLabel()
{
    // Only with AutoSize on. Equal sizes are skipped so no needless geometry update is posted.
    if (m_autoSize && m_label->size() != m_label->sizeHint()) {
        m_label->resize(m_label->sizeHint());
        updateGeometry(); // a layout that holds the control gives it the new size
    }
}

void Hyperlink::applyLabelColors()
{
    // setColor without a group sets WindowText for every group, so the Disabled group is then
    // reset to the application's disabled text colour. The back colour shows because the label
    // fills its background, as set in the constructor.
    QPalette palette = m_label->palette();
    const QPalette base = QApplication::palette();
    const QColor fore = platform::OleColor(m_foreColor).toQColor(base);
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, base.color(QPalette::Disabled, QPalette::WindowText));
    palette.setColor(QPalette::Window, platform::OleColor(m_backColor).toQColor(base));
    m_label->setPalette(palette);
}

void Hyperlink::applyLabelFrame()
{
    // BorderStyle none wins over Appearance. With BorderStyle 1, 3D gives a 2-pixel sunken panel
    // and flat gives a 1-pixel plain box.
    if (m_borderStyle == vbNone) {
        m_label->setFrameStyle(QFrame::NoFrame);
    } else if (m_appearance == vb3D) {
        m_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_label->setLineWidth(2);
    } else {
        m_label->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_label->setLineWidth(1);
    }
}

void Hyperlink::applyLabelAlignment()
{
    static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // m_alignment indexes the table directly; both writers keep it within 0 to 2, and 2 gives
    // centred text.
    m_label->setAlignment(horizontal[m_alignment] | Qt::AlignTop);
}

void Hyperlink::syncSize()
{
    // Resizing either widget can bring a resizeEvent back into syncSize, and the m_syncing flag
    // stops that re-entry.
    if (m_syncing)
        return;
    m_syncing = true;
    if (m_autoSize)
        resize(m_label->size());
    else
        m_label->resize(size());
    m_syncing = false;
}

QSize Hyperlink::sizeHint() const
{
    return m_label->size();
}

void Hyperlink::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncSize();
}

// ---- click and hover -------------------------------------------------------

void Hyperlink::onLabelClicked()
{
    // The wait cursor is set only around the open call, and Click is emitted whether or not
    // anything was opened.
    if (!m_target.isEmpty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Only web and mail addresses are opened; any other target is passed
        // over as a target the desktop could not open would be.
        if (const auto address = openableAddress(m_target); address && m_opener)
            m_opener->open(*address);
        QGuiApplication::restoreOverrideCursor();
    }
    emit Click();
}

void Hyperlink::onLabelMouseMove(int button, int shift, float x, float y)
{
    // A hover begins on the first move only: it saves the fore colour, shows the hover colour,
    // sets the tooltip and starts the timer. Later moves only forward MouseMove.
    if (!m_hovering) {
        m_hovering = true;
        m_savedForeColor = m_foreColor;
        m_foreColor = m_hoverColor;
        applyLabelColors();
        // Without AutoToolTip the label shows the tooltip the host gave the
        // control itself, as the host wrote it; the target is shown as typed.
        m_label->setToolTip(m_autoToolTip ? platform::plainTip(m_target) : toolTip());
        m_hoverTimer->start();
    }
    emit MouseMove(button, shift, x, y);
}

bool Hyperlink::isMouseOver() const
{
    // Counts only the control itself or its label as the widget under the pointer.
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    return under == this || under == m_label;
}

void Hyperlink::restoreColor()
{
    m_hovering = false;
    m_foreColor = m_savedForeColor;
    applyLabelColors();
}

void Hyperlink::onHoverTick()
{
    // While the pointer is still over the control, the hover colour stays and the timer keeps
    // running.
    if (isMouseOver())
        return;
    restoreColor();
    m_hoverTimer->stop();
}

} // namespace controls::hyperlink
