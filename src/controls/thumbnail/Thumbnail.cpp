/*
 * Shows the picture files of one folder as a grid of buttons, paged by a vertical scroll bar. All
 * geometry is held in twips and turned into pixels at this widget's dpi; layoutParts recomputes
 * the scroll bar, progress bar and grid area only when the size changed, and each reader of that
 * layout calls it first. ShowThumb refreshes the file list, and loadAllThumbs clears the grid and
 * then, for each file, reads the picture, draws it onto a shared surface image and adds a button
 * whose icon is made from that surface. Between files it lets events run, so a press can cancel
 * the load. m_buttons and m_thumbRects are parallel lists whose element 0 is a hidden template, so
 * thumb indices start at 1 and equal list positions.
 */
#include "controls/thumbnail/Thumbnail.h"

#include "controls/thumbnail/ClickArea.h"
#include "controls/thumbnail/FitPicture.h"
#include "controls/thumbnail/ThumbButton.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>
#include <limits>

namespace controls::thumbnail {

// kStoredFilterDefault pairs with the PictureFilter key when reading and writing; kNewFilter is
// only what initProperties gives a new grid.
const QString Thumbnail::kStoredFilterDefault = QStringLiteral("*.bmp;*.jpg;*.gif;*.tif");
const QString Thumbnail::kNewFilter = QStringLiteral("*.bmp;*.ico;*.rle;*.wmf;*.emf;*.gif;*.jpg");

namespace {

// These are in twips: the scroll bar's width, the progress bar's height and the gap kept between
// parts and between thumbs.
constexpr int kScrollBarWidth = 255;
constexpr int kProgressBarHeight = 195;
constexpr int kGap = 50;
// Capping the count keeps every thumb index within the 16-bit range that checkInt16 allows.
constexpr int kMaxThumbs = 32767;
// At this thumb width or more, a thumb shows its file name under the picture and its surface
// leaves room for it.
constexpr int kLargeThumbWidth = 1400;

// Fails with Overflow outside the signed 16-bit range; -32768 and 32767 both pass.
Status checkInt16(int value)
{
    if (value < -32768 || value > 32767)
        return Status::failure(ErrorCode::Overflow, QStringLiteral("Overflow"));
    return Status::success();
}

// The face of a deleted thumb: a red cross on grey.
QImage makePlaceholder()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setPen(QPen(Qt::red, 6));
    p.drawLine(15, 15, 85, 85);
    p.drawLine(85, 15, 15, 85);
    return image;
}

// Fits within [0, n) for a whole-number count of slots; a missing or
// negative room holds none.
int slotsThatFit(int room, int size)
{
    // A slot is one size plus one gap: a room of 1000 with size 405 gives floor(1000 / 455) = 2.
    const int step = size + kGap;
    if (step <= 0 || room <= 0)
        return 0;
    return int(std::floor(double(room) / double(step)));
}

} // namespace

Thumbnail::Thumbnail(QWidget* parent)
    : QWidget(parent)
    , m_background(new ClickArea(this))
    , m_scroll(new QScrollBar(Qt::Vertical, this))
    , m_progress(new QProgressBar(this))
    , m_frame(new QGroupBox(QStringLiteral("Thumbs"), this))
    , m_placeholder(makePlaceholder())
{
    m_background->setObjectName(QStringLiteral("picboxBG"));
    m_background->lower();
    m_scroll->setObjectName(QStringLiteral("vsThumb"));
    m_scroll->hide();
    m_progress->setObjectName(QStringLiteral("pbThumb"));
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_frame->setObjectName(QStringLiteral("frameThumb"));
    m_frame->hide();

    // The template is never placed; it keeps indices equal to list positions and is where
    // placeThumb records the current thumb size.
    auto* templ = new ThumbButton(0, this);
    templ->setObjectName(QStringLiteral("cmdThumb"));
    templ->setIcon(QIcon(QPixmap::fromImage(m_placeholder)));
    templ->hide();
    m_buttons << templ;
    // Every add or removal touches both lists so they stay parallel.
    m_thumbRects << QRect(QPoint(0, 0), m_templateTwips);

    connect(m_background, &ClickArea::clicked, this, &Thumbnail::onBackgroundClicked);
    connect(m_scroll, &QScrollBar::valueChanged, this, &Thumbnail::onScrolled);

    // Goes through the setters, so the starting values are reported with propertyChanged.
    setMaxThumbIndexValue(0);
    (void)letCurrentThumbIndex(-1);
    {
        const QSignalBlocker block(m_scroll);
        m_scroll->setRange(1, 1);
        m_scroll->setValue(1);
        m_scroll->setSingleStep(1);
    }
    // The ambient font is the parent's, else the application's; initProperties and the persistence
    // methods follow the same rule.
    m_font = parent ? parent->font() : QApplication::font();
    // The default size is 3690 x 3240 twips.
    resize(pixels(3690), pixels(3240));
    layoutParts();
}

Thumbnail::~Thumbnail()
{
    // A grid destroyed while a load shows the wait cursor pops that cursor here.
    setBusyPointer(false);
}

// ---- units and layout ------------------------------------------------------

int Thumbnail::pixels(double tw) const
{
    return platform::Twips::toPixelsRounded(tw, platform::Twips::dpiOf(this));
}

double Thumbnail::twips(int px) const
{
    return platform::Twips::fromPixels(px, platform::Twips::dpiOf(this));
}

void Thumbnail::applyGeometry(QWidget* widget, const QRect& r) const
{
    // Sizes are clamped at zero because in a small control the derived rectangles can come out
    // negative.
    widget->setGeometry(pixels(r.left()), pixels(r.top()), std::max(0, pixels(r.width())),
                        std::max(0, pixels(r.height())));
}

void Thumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void Thumbnail::layoutParts() const
{
    // Because the result is cached on the pixel size, readers can call this freely; it only
    // recomputes after a resize.
    if (size() == m_laidOutSize)
        return;
    m_laidOutSize = size();
    // The pixel size is turned back into whole twips, so every rectangle below is in twips.
    const int w = int(std::lround(twips(width())));
    const int h = int(std::lround(twips(height())));
    applyGeometry(m_background, QRect(0, 0, w, h));
    // For 3690 x 3240 twips: the scroll bar sits at x 3385, the progress bar's top is 2995, and
    // the grid area is (50, 50, 3335, 2945).
    const int scrollLeft = w - kScrollBarWidth - kGap;
    m_scrollRect = QRect(scrollLeft, kGap, kScrollBarWidth, h - 2 * kGap);
    const int progressTop = h - kProgressBarHeight - kGap;
    m_progressRect = QRect(kGap, progressTop, scrollLeft - 2 * kGap, kProgressBarHeight);
    m_frameRect = QRect(kGap, kGap, scrollLeft - kGap, progressTop - kGap);
    applyGeometry(m_scroll, m_scrollRect);
    applyGeometry(m_progress, m_progressRect);
    applyGeometry(m_frame, m_frameRect);
}

int Thumbnail::GetColsFit() const
{
    layoutParts();
    // Uses the template size, which placeThumb(0, 0) takes from ThumbXSize and ThumbYSize; before
    // that it is 405 x 375, which gives 3335 / 455 = 7 columns by default.
    return slotsThatFit(m_frameRect.width(), m_templateTwips.width());
}

int Thumbnail::GetRowsFit() const
{
    layoutParts();
    // With the default 375-twip height, 2945 / 425 gives 6 rows.
    return slotsThatFit(m_frameRect.height(), m_templateTwips.height());
}

bool Thumbnail::placeThumb(int index, int slot)
{
    layoutParts();
    ThumbButton* button = m_buttons[index];
    QRect& rect = m_thumbRects[index];
    // Each placement takes the current thumb size, so a size change reaches thumbs when a page is
    // next shown; their pictures are not redrawn.
    rect.setSize(QSize(m_thumbX, m_thumbY));
    if (index == 0)
        m_templateTwips = rect.size();

    // Both describe the size last placed, and addThumb draws the next picture at it; large thumbs
    // keep 300 twips of height for the file name.
    m_largeThumbs = rect.width() >= kLargeThumbWidth;
    m_surfaceTwips = QSize(std::max(0, rect.width() - 100), std::max(0, rect.height() - (m_largeThumbs ? 300 : 100)));

    const int cols = slotsThatFit(m_frameRect.width(), rect.width());
    const int rows = slotsThatFit(m_frameRect.height(), rect.height());
    bool shown = false;
    // The template is never shown, and a thumb too large for even one slot is hidden.
    if (cols > 0 && rows > 0 && index > 0) {
        // Slots fill rows left to right: with 6 columns of 500-twip thumbs, slot 7 is column 1,
        // row 1, placed at (600, 600).
        const int column = slot % cols;
        const int row = slot / cols;
        // A slot past the last row is off this page; returning false ends showThumbPage's loop.
        if (row < rows) {
            rect.moveTo(m_frameRect.left() + column * (rect.width() + kGap),
                        m_frameRect.top() + row * (rect.height() + kGap));
            applyGeometry(button, rect);
            shown = true;
        }
    }
    button->setVisible(shown);
    button->update();
    return shown;
}

void Thumbnail::showThumbPage(int first)
{
    const int count = thumbCount();
    const int page = GetColsFit() * GetRowsFit();
    // -1 asks for the last page: 50 thumbs with a 42-thumb page start at 9, which keeps the newest
    // thumb visible.
    if (first == -1)
        first = count - page + 1;
    // Fewer thumbs than a page makes that start 0 or below, so the clamp brings it to 1; an empty
    // grid also starts at 1.
    first = std::clamp(first, 1, std::max(1, count));
    // All are hidden first so thumbs of the previous page do not linger in slots this page leaves
    // empty.
    for (ThumbButton* button : m_buttons)
        button->hide();
    {
        // Setting the value would only lay out this same page again.
        const QSignalBlocker block(m_scroll);
        m_scroll->setValue(first);
    }
    m_scroll->setPageStep(std::max(1, page));
    for (int b = first; b <= count; ++b) {
        if (!placeThumb(b, b - first))
            break;
    }
}

void Thumbnail::onScrolled(int value)
{
    // The scroll value is the index of the first thumb on the page.
    showThumbPage(value);
}

// ---- making thumbs ---------------------------------------------------------

void Thumbnail::setBusyPointer(bool busy)
{
    // Qt stacks override cursors and each restore pops one, so this keeps pushes and pops paired.
    if (busy == m_busyPointer)
        return;
    m_busyPointer = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void Thumbnail::clearSurface()
{
    // Each side is at least one pixel, so the image is never null, even for a zero surface.
    m_surface = QImage(std::max(1, pixels(m_surfaceTwips.width())), std::max(1, pixels(m_surfaceTwips.height())),
                       QImage::Format_ARGB32_Premultiplied);
    // The button colour fills the margins left around a centred picture.
    m_surface.fill(palette().color(QPalette::Button));
}

Status Thumbnail::addThumb(const QString& fileName, const QImage& picture)
{
    const int count = thumbCount();
    // Checked before the busy cursor is set, so this failure leaves nothing to undo.
    if (count >= kMaxThumbs)
        return Status::failure(ErrorCode::Overflow, QStringLiteral("Overflow"));
    setBusyPointer(true);

    // Every thumb starts from a clean surface, so an empty picture never
    // shows the face of the thumb before it.
    clearSurface();
    // An empty picture (from an empty file) or a zero surface leaves the thumb blank; the zero
    // test also keeps the scales below from dividing by zero.
    if (picture.height() > 0 && !m_surfaceTwips.isEmpty()) {
        // The fit is worked out in twips and then scaled per axis, because each side of the
        // surface was rounded to pixels on its own.
        const QRectF fit = fitPicture(picture.size(), QSizeF(m_surfaceTwips));
        const double scale = double(m_surface.width()) / m_surfaceTwips.width();
        const double scaleY = double(m_surface.height()) / m_surfaceTwips.height();
        QPainter painter(&m_surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(fit.x() * scale, fit.y() * scaleY, fit.width() * scale, fit.height() * scaleY),
                          picture);
    }

    // Since element 0 is the template, the new index equals both the thumb's list position and the
    // thumb count.
    const int index = count + 1;
    setMaxThumbIndexValue(index);
    auto* button = new ThumbButton(index, this);
    button->setObjectName(QStringLiteral("cmdThumb"));
    button->hide();
    // Raising the button above the background lets presses reach it.
    button->raise();
    connect(button, &ThumbButton::pressed, this, &Thumbnail::onThumbPressed);
    m_buttons << button;
    m_thumbRects << QRect(QPoint(0, 0), m_templateTwips);
    {
        // Extending the range with signals blocked avoids laying the page out here; showThumbPage
        // below lays it out once.
        const QSignalBlocker block(m_scroll);
        m_scroll->setMaximum(index);
    }
    // The icon is built from a pixmap converted from the surface, so the next clearSurface leaves
    // this face unchanged.
    button->setIcon(QIcon(QPixmap::fromImage(m_surface)));
    button->setIconSize(m_surface.size());
    // The tag is the full path that DeleteThumb removes and GetPicFileName returns.
    button->setTag(Path() + u'/' + fileName);
    button->setText(m_largeThumbs ? fileName : QString());
    showThumbPage(-1);
    setBusyPointer(false);
    return Status::success();
}

void Thumbnail::DeleteAllThumbs()
{
    // Bumping the counter lets a load waiting in processEvents see that the grid was cleared under
    // it.
    ++m_clearCount;
    while (m_buttons.size() > 1) {
        // A thumb may be the one whose press is being handled right now.
        ThumbButton* button = m_buttons.takeLast();
        m_thumbRects.removeLast();
        button->hide();
        // Disconnecting means a thumb on its way out can no longer report presses.
        button->disconnect(this);
        button->deleteLater();
    }
    setMaxThumbIndexValue(0);
    // Records the current thumb size as the template's and sets the surface size the next load
    // draws at.
    placeThumb(0, 0);
    m_progress->hide();
    m_scroll->hide();
    {
        const QSignalBlocker block(m_scroll);
        m_scroll->setRange(1, 1);
        m_scroll->setValue(1);
        m_scroll->setSingleStep(1);
    }
    // Clearing the flag keeps a stale cancel from cutting short the next load.
    m_cancelRequested = false;
    m_loading = false;
}

Status Thumbnail::loadAllThumbs()
{
    DeleteAllThumbs();
    // This is the counter after this clear; any other clear while events run changes it.
    const quint64 run = m_clearCount;
    m_loading = true;
    m_scroll->show();
    // The list is copied, so a Refresh run during processEvents cannot change the list being
    // walked.
    const QStringList entries = m_files.entries();
    const int n = int(entries.size());
    // A range of 0 to 0 would make QProgressBar show a busy indicator, so one file still gets 0 to
    // 1; 10 files give 0 to 9.
    m_progress->setRange(0, n >= 2 ? n - 1 : 1);
    m_progress->setValue(0);
    m_progress->show();
    // Painted now, because events only run after the first thumb is added.
    repaint();
    m_cancelRequested = false;

    // A picture that cannot be read ends the load; the grid keeps the thumbs
    // made so far and is usable again at once.
    auto fail = [this](Status status) {
        m_loading = false;
        m_progress->hide();
        setBusyPointer(false);
        return status;
    };

    const QPointer<Thumbnail> self(this);
    for (int i = 0; i < n; ++i) {
        // Set again on every pass because addThumb drops it at its end.
        setBusyPointer(true);
        const QString path = Path() + u'/' + entries[i];
        QImage picture;
        const QFileInfo info(path);
        if (!info.exists())
            return fail(Status::failure(ErrorCode::FileNotFound, QStringLiteral("File not found: %1").arg(path)));
        // An empty file is kept as a blank thumb instead of being read.
        if (info.size() > 0) {
            QImageReader reader(path);
            picture = reader.read();
            if (picture.isNull())
                return fail(
                    Status::failure(ErrorCode::InvalidPicture,
                                    QStringLiteral("Invalid picture: %1 (%2)").arg(path, reader.errorString())));
        }
        if (Status added = addThumb(entries[i], picture); !added)
            return fail(added);
        picture = QImage();
        m_progress->setValue(i);

        // Lets presses, clicks and repaints through between files; any of them may destroy the
        // grid, clear it or ask to cancel, hence the three checks that follow.
        QCoreApplication::processEvents();
        // The widget is gone, so nothing of it may be touched; its destructor has already dropped
        // the busy cursor.
        if (!self)
            return Status::success();
        if (m_clearCount != run)
            return Status::success(); // the host cleared or reloaded meanwhile
        // A cancelled load ends with an empty grid, so ShowThumb reports 0.
        if (m_cancelRequested) {
            DeleteAllThumbs();
            return Status::success();
        }
    }
    m_progress->hide();
    m_loading = false;
    setBusyPointer(false);
    return Status::success();
}

void Thumbnail::onThumbPressed(int index, Qt::MouseButton button)
{
    // While loading, a right press cancels; otherwise it raises ThumbClick. Any other button
    // selects the thumb.
    if (button == Qt::RightButton) {
        if (m_loading)
            m_cancelRequested = true;
        else
            emit ThumbClick(index);
        return;
    }
    (void)SelectThumb(index);
}

void Thumbnail::onBackgroundClicked()
{
    if (m_loading)
        m_cancelRequested = true;
}

// ---- properties ------------------------------------------------------------

void Thumbnail::letBackColor(qint32 value)
{
    m_backColor = value;
    emit propertyChanged(QStringLiteral("BackColor"));
}

void Thumbnail::letForeColor(qint32 value)
{
    m_foreColor = value;
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void Thumbnail::letEnabled(bool value)
{
    m_enabled = value;
    emit propertyChanged(QStringLiteral("Enabled"));
}

void Thumbnail::letFont(const QFont& value)
{
    m_font = value;
    emit propertyChanged(QStringLiteral("Font"));
}

Status Thumbnail::letBackStyle(int value)
{
    if (Status s = checkInt16(value); !s)
        return s;
    m_backStyle = value;
    emit propertyChanged(QStringLiteral("BackStyle"));
    return Status::success();
}

Status Thumbnail::letBorderStyle(int value)
{
    if (Status s = checkInt16(value); !s)
        return s;
    m_borderStyle = value;
    emit propertyChanged(QStringLiteral("BorderStyle"));
    return Status::success();
}

Status Thumbnail::letPath(const QString& value)
{
    // A folder that does not exist fails here and keeps the old one; the thumbs shown are not
    // reloaded.
    if (Status s = m_files.setFolder(value); !s)
        return s;
    emit propertyChanged(QStringLiteral("Path"));
    return Status::success();
}

void Thumbnail::letThumbXSize(qint32 value)
{
    layoutParts();
    // The size is bounded only from above, by the grid width less one gap: 3285 for the default
    // 3335-twip grid.
    const int bound = m_frameRect.width() - kGap;
    m_thumbX = value > bound ? bound : value;
    emit propertyChanged(QStringLiteral("ThumbXSize"));
}

void Thumbnail::letThumbYSize(qint32 value)
{
    layoutParts();
    // Bounded the same way, by the grid height less one gap.
    const int bound = m_frameRect.height() - kGap;
    m_thumbY = value > bound ? bound : value;
    emit propertyChanged(QStringLiteral("ThumbYSize"));
}

void Thumbnail::letPictureFilter(const QString& value)
{
    m_files.setPattern(value);
    emit propertyChanged(QStringLiteral("PictureFilter"));
}

void Thumbnail::setMaxThumbIndexValue(int value)
{
    // This internal write skips the range check; the values come from thumb counts, which
    // kMaxThumbs keeps within 16 bits.
    m_maxThumbIndex = value;
    emit propertyChanged(QStringLiteral("MaxThumbIndex"));
}

Status Thumbnail::letMaxThumbIndex(int value)
{
    if (Status s = checkInt16(value); !s)
        return s;
    // Held and stored as given; the grid itself always counts the thumbs it
    // really has, so a value out of step with them does no harm.
    setMaxThumbIndexValue(value);
    return Status::success();
}

Status Thumbnail::letCurrentThumbIndex(int value)
{
    if (Status s = checkInt16(value); !s)
        return s;
    m_currentThumbIndex = value;
    emit propertyChanged(QStringLiteral("CurrentThumbIndex"));
    return Status::success();
}

// ---- methods ---------------------------------------------------------------

Result<int> Thumbnail::ShowThumb()
{
    // The folder is read afresh, so files added or removed since the last read count.
    m_files.refresh();
    if (m_files.entries().isEmpty())
        return -1;
    if (Status s = loadAllThumbs(); !s)
        return s;
    // This is the count of thumbs made; it is 0 when a press cancelled the load.
    return m_maxThumbIndex;
}

namespace {

// The size that fits count thumbs along an edge: the edge less 100 twips, split count ways, less
// one gap.
Result<qint32> fitSize(int edge, int count)
{
    if (Status s = checkInt16(count); !s)
        return s;
    // Zero rows or columns fails before the division, and nothing changes.
    if (count == 0)
        return Status::failure(ErrorCode::DivisionByZero, QStringLiteral("Division by zero"));
    // Nearest whole number, halves to even.
    const double value = std::nearbyint((edge - 100.0) / count - kGap);
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return Status::failure(ErrorCode::Overflow, QStringLiteral("Overflow"));
    return qint32(value);
}

} // namespace

Result<bool> Thumbnail::FitToRows(int nRows)
{
    layoutParts();
    // FitToRows(4) on the default layout gives (2995 - 100) / 4 - 50 = 673.75, so ThumbYSize
    // becomes 674; unlike letThumbYSize, it is not bounded by the grid.
    const auto size = fitSize(m_progressRect.top(), nRows);
    if (!size)
        return size.status();
    m_thumbY = size.value();
    emit propertyChanged(QStringLiteral("ThumbYSize"));
    return true;
}

Result<bool> Thumbnail::FitToCols(int nCols)
{
    layoutParts();
    // FitToCols(6) gives (3385 - 100) / 6 - 50 = 497.5, which rounds to even as 498.
    const auto size = fitSize(m_scrollRect.left(), nCols);
    if (!size)
        return size.status();
    m_thumbX = size.value();
    emit propertyChanged(QStringLiteral("ThumbXSize"));
    return true;
}

void Thumbnail::Refresh()
{
    // Only the file list is reread; the thumbs shown stay as they are.
    m_files.refresh();
}

ThumbButton* Thumbnail::thumb(int index) const
{
    // Index 0, the template, is found too; its tag is empty.
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QRect Thumbnail::thumbGeometry(int index) const
{
    return index >= 0 && index < m_thumbRects.size() ? m_thumbRects[index] : QRect();
}

namespace {

Status missingElement(int index)
{
    return Status::failure(ErrorCode::ElementMissing,
                           QStringLiteral("Control array element '%1' doesn't exist").arg(index));
}

} // namespace

Result<QString> Thumbnail::GetPicFileName(int nIndex) const
{
    if (!thumb(nIndex))
        return missingElement(nIndex);
    return m_buttons[nIndex]->tag();
}

Status Thumbnail::SelectThumb(int nIndex)
{
    return letCurrentThumbIndex(nIndex);
}

Status Thumbnail::DeleteThumb(int nIndex)
{
    ThumbButton* button = thumb(nIndex);
    if (!button)
        return missingElement(nIndex);
    const QString file = button->tag();
    // An empty tag covers the template and a thumb already deleted, so a second delete fails with
    // FileNotFound.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return Status::failure(ErrorCode::FileNotFound, QStringLiteral("File not found: %1").arg(file));
    QFile target(file);
    // Fails with the file system's reason and leaves the thumb unchanged.
    if (!target.remove())
        return Status::failure(ErrorCode::PermissionDenied,
                               QStringLiteral("Permission denied: %1 (%2)").arg(file, target.errorString()));
    // The thumb stays in the grid with the placeholder face, so indices and the count do not
    // shift.
    button->setIcon(QIcon(QPixmap::fromImage(m_placeholder)));
    button->setTag(QString());
    Refresh();
    return Status::success();
}

Status Thumbnail::DeleteCurrentThumb()
{
    // The current index starts at -1, which fails as a missing element until a thumb is selected.
    return DeleteThumb(m_currentThumbIndex);
}

// ---- persistence -----------------------------------------------------------

void Thumbnail::initProperties()
{
    // Most fields are assigned directly, sending no propertyChanged; Path and PictureFilter go
    // through their setters.
    m_backColor = 0;
    m_foreColor = 0;
    m_enabled = false;
    m_font = parentWidget() ? parentWidget()->font() : QApplication::font();
    m_backStyle = 0;
    m_borderStyle = 0;
    m_thumbX = 500;
    m_thumbY = 500;
    // A drive root is where a new grid looked first; here that is the
    // file system's root.
    (void)letPath(QDir::rootPath());
    letPictureFilter(kNewFilter);
    m_maxThumbIndex = 0;
    m_currentThumbIndex = -1;
}

void Thumbnail::writeProperties(PropertyBag& bag) const
{
    // Each key is written with the same default that readProperties falls back to, the ambient
    // font included.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.write(QStringLiteral("BackColor"), m_backColor, 0);
    bag.write(QStringLiteral("ForeColor"), m_foreColor, 0);
    bag.write(QStringLiteral("Enabled"), m_enabled, false);
    bag.write(QStringLiteral("Font"), m_font, ambient);
    bag.write(QStringLiteral("BackStyle"), m_backStyle, 0);
    bag.write(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.write(QStringLiteral("Path"), Path(), QString());
    bag.write(QStringLiteral("ThumbXSize"), m_thumbX, 500);
    bag.write(QStringLiteral("ThumbYSize"), m_thumbY, 500);
    bag.write(QStringLiteral("PictureFilter"), PictureFilter(), kStoredFilterDefault);
    bag.write(QStringLiteral("MaxThumbIndex"), m_maxThumbIndex, 0);
    bag.write(QStringLiteral("CurrentThumbIndex"), m_currentThumbIndex, -1);
}

namespace {

// Reads one key into its target; a value that does not convert stops the
// reading there, with the keys before it applied.
template <typename T, typename Convert>
Status readKey(const PropertyBag& bag, const char* key, const QVariant& defaultValue, Convert convert, T& target)
{
    const auto value = convert(bag.read(QString::fromLatin1(key), defaultValue));
    if (!value)
        return value.status();
    target = value.value();
    return Status::success();
}

} // namespace

Status Thumbnail::readProperties(const PropertyBag& bag)
{
    // Values go straight to where they are held: nothing is bounded or
    // reported while reading.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    // Folder and pattern are read into locals and handed to the file list at their turn in the key
    // order.
    QString folder;
    QString pattern;
    Status s;
    (s = readKey(bag, "BackColor", 0, toInt32, m_backColor)) && (s = readKey(bag, "ForeColor", 0, toInt32, m_foreColor))
        && (s = readKey(bag, "Enabled", false, toBoolean, m_enabled))
        && (s = readKey(bag, "Font", ambient, toFont, m_font))
        && (s = readKey(bag, "BackStyle", 0, toInt16, m_backStyle))
        && (s = readKey(bag, "BorderStyle", 0, toInt16, m_borderStyle))
        && (s = readKey(bag, "Path", QString(), toText, folder));
    // The && chain stops at the first key that fails to convert; s holds that failure, and the
    // keys before it stay applied.
    if (!s)
        return s;
    // A folder that has gone since it was stored leaves the list empty; the
    // remaining keys are still read.
    m_files.setFolderAsStored(folder);
    (s = readKey(bag, "ThumbXSize", 500, toInt32, m_thumbX)) && (s = readKey(bag, "ThumbYSize", 500, toInt32, m_thumbY))
        && (s = readKey(bag, "PictureFilter", kStoredFilterDefault, toText, pattern));
    if (!s)
        return s;
    m_files.setPattern(pattern);
    (s = readKey(bag, "MaxThumbIndex", 0, toInt16, m_maxThumbIndex))
        && (s = readKey(bag, "CurrentThumbIndex", -1, toInt16, m_currentThumbIndex));
    // Nothing here refreshes the file list or loads thumbs.
    return s;
}

} // namespace controls::thumbnail
