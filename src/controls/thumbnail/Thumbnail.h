#pragma once

#include "controls/propertybag/PropertyBag.h"
#include "controls/propertybag/Status.h"
#include "controls/thumbnail/FileList.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class QGroupBox;
class QProgressBar;
class QScrollBar;

// The thumbnail grid: the pictures of one folder as a grid of picture
// buttons, paged by a vertical scroll bar, loaded with a progress bar that a
// click on the background (or a right press on a thumb) cancels.
//
// Positions and sizes are twips of the control's own surface. The host-facing
// surface keeps the names hosts store and script it by: Qt properties of those
// names, `letX` writes property X, methods and events under their own names.
// A call that fails returns a Status or a failed Result and leaves the control
// as it was; successful writes are reported through propertyChanged(name).
namespace controls::thumbnail {

class ClickArea;
class ThumbButton;

class Thumbnail : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 BackColor READ BackColor WRITE letBackColor)
    Q_PROPERTY(qint32 ForeColor READ ForeColor WRITE letForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE letEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE letFont)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE letBackStyle)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE letBorderStyle)
    Q_PROPERTY(QString Path READ Path WRITE letPath)
    Q_PROPERTY(qint32 ThumbXSize READ ThumbXSize WRITE letThumbXSize)
    Q_PROPERTY(qint32 ThumbYSize READ ThumbYSize WRITE letThumbYSize)
    Q_PROPERTY(QString PictureFilter READ PictureFilter WRITE letPictureFilter)
    Q_PROPERTY(int MaxThumbIndex READ MaxThumbIndex WRITE letMaxThumbIndex)
    Q_PROPERTY(int CurrentThumbIndex READ CurrentThumbIndex WRITE letCurrentThumbIndex)

public:
    static const QString kStoredFilterDefault; // what an absent "PictureFilter" reads as
    static const QString kNewFilter;           // what a newly placed grid starts with

    explicit Thumbnail(QWidget* parent = nullptr);
    ~Thumbnail() override;

    // ---- properties ----
    qint32 BackColor() const { return m_backColor; }
    void letBackColor(qint32 value);
    qint32 ForeColor() const { return m_foreColor; }
    void letForeColor(qint32 value);
    bool Enabled() const { return m_enabled; }
    void letEnabled(bool value);
    QFont Font() const { return m_font; }
    void letFont(const QFont& value);
    int BackStyle() const { return m_backStyle; }
    Status letBackStyle(int value);
    int BorderStyle() const { return m_borderStyle; }
    Status letBorderStyle(int value);
    QString Path() const { return m_files.folder(); }
    Status letPath(const QString& value);
    qint32 ThumbXSize() const { return m_thumbX; }
    void letThumbXSize(qint32 value);
    qint32 ThumbYSize() const { return m_thumbY; }
    void letThumbYSize(qint32 value);
    QString PictureFilter() const { return m_files.pattern(); }
    void letPictureFilter(const QString& value);
    int MaxThumbIndex() const { return m_maxThumbIndex; }
    Status letMaxThumbIndex(int value);
    int CurrentThumbIndex() const { return m_currentThumbIndex; }
    Status letCurrentThumbIndex(int value);

    // ---- methods ----
    void DeleteAllThumbs();
    // The number of thumbs loaded, -1 when the folder holds no matching file,
    // 0 after a cancelled load; fails at the first picture that cannot be read.
    Result<int> ShowThumb();
    Result<bool> FitToRows(int nRows);
    Result<bool> FitToCols(int nCols);
    void Refresh();
    Result<QString> GetPicFileName(int nIndex) const;
    Status SelectThumb(int nIndex);
    Status DeleteThumb(int nIndex);
    Status DeleteCurrentThumb();

    // ---- host persistence ----
    void initProperties();
    Status readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // ---- what a host or a test can see of the grid ----
    int thumbCount() const { return int(m_buttons.size()) - 1; }
    ThumbButton* thumb(int index) const;
    QRect thumbGeometry(int index) const; // twips
    QRect gridArea() const
    {
        layoutParts();
        return m_frameRect;
    }
    QRect scrollBarArea() const
    {
        layoutParts();
        return m_scrollRect;
    }
    QRect progressBarArea() const
    {
        layoutParts();
        return m_progressRect;
    }
    int GetColsFit() const;
    int GetRowsFit() const;
    bool isLoading() const { return m_loading; }
    bool largeThumbs() const { return m_largeThumbs; }

signals:
    void ThumbClick(int nIndex);
    // Part of the interface hosts expect; the grid never raises them.
    void Click();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);

    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the parts out for the current size; a hidden control gets no
    // resize events, so every reader of the layout asks for it first.
    void layoutParts() const;
    bool placeThumb(int index, int slot);
    void showThumbPage(int first);
    Status addThumb(const QString& fileName, const QImage& picture);
    Status loadAllThumbs();
    void onThumbPressed(int index, Qt::MouseButton button);
    void onBackgroundClicked();
    void onScrolled(int value);
    void setBusyPointer(bool busy);
    void setMaxThumbIndexValue(int value);
    void clearSurface();
    int pixels(double twips) const;
    double twips(int pixels) const;
    void applyGeometry(QWidget* widget, const QRect& twipsRect) const;

    FileList m_files;
    ClickArea* m_background;
    QScrollBar* m_scroll;
    QProgressBar* m_progress;
    QGroupBox* m_frame;
    QList<ThumbButton*> m_buttons; // element 0 is the hidden template
    QList<QRect> m_thumbRects;     // twips, parallel to m_buttons
    QImage m_placeholder;
    QImage m_surface; // the thumb surface, one pixel per 15 twips at 96 dpi
    QSize m_surfaceTwips;

    mutable QSize m_laidOutSize;
    mutable QRect m_scrollRect;
    mutable QRect m_progressRect;
    mutable QRect m_frameRect;
    QSize m_templateTwips{405, 375};

    qint32 m_backColor = 0;
    qint32 m_foreColor = 0;
    bool m_enabled = false;
    QFont m_font;
    int m_backStyle = 0;
    int m_borderStyle = 0;
    qint32 m_thumbX = 500;
    qint32 m_thumbY = 500;
    int m_maxThumbIndex = 0;
    int m_currentThumbIndex = -1;
    bool m_loading = false;
    bool m_cancelRequested = false;
    bool m_largeThumbs = false;
    bool m_busyPointer = false;
    quint64 m_clearCount = 0;
};

} // namespace controls::thumbnail
