#pragma once

#include "controls/propertybag/PropertyBag.h"
#include "controls/propertybag/Status.h"

#include <QFont>
#include <QTimer>
#include <QWidget>
#include <memory>

// The hyperlink label: a caption that opens a web or mail address when
// clicked and takes another colour while the pointer is over it.
//
// Its host-facing surface keeps the names hosts store and script it by: the
// Qt properties carry those names, `letX` writes property X, and the signals
// are its events. A write that can fail returns a Status and then changes
// nothing. Every successful write is reported through propertyChanged(name).
namespace controls::hyperlink {

class LinkLabel;
class LinkOpener;

enum Appearance { vbFlat = 0, vb3D = 1 };
enum BorderStyle { vbNone = 0, vbFixedSingle = 1 };

class Hyperlink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE letEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE letFont)
    Q_PROPERTY(QString HyperLink READ HyperLink WRITE letHyperLink)
    Q_PROPERTY(QString Caption READ Caption WRITE letCaption)
    Q_PROPERTY(int Alignment READ Alignment WRITE letAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE letAutoSize)
    Q_PROPERTY(quint32 HoverColor READ HoverColor WRITE letHoverColor)
    Q_PROPERTY(int Appearance READ Appearance WRITE letAppearance)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE letBorderStyle)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE letForeColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE letBackColor)
    Q_PROPERTY(bool AutoToolTip READ AutoToolTip WRITE letAutoToolTip)

public:
    // The address a newly placed label opens, and the stored default.
    static const QString kDefaultAddress;

    explicit Hyperlink(QWidget* parent = nullptr);
    ~Hyperlink() override;

    bool Enabled() const;
    void letEnabled(bool value);
    // Fonts are values here: a changed font is given back through letFont.
    QFont Font() const;
    void letFont(const QFont& value);
    QString HyperLink() const { return m_target; }
    void letHyperLink(const QString& value);
    QString Caption() const;
    void letCaption(const QString& value);
    int Alignment() const { return m_alignment; }
    Status letAlignment(int value);
    bool AutoSize() const { return m_autoSize; }
    void letAutoSize(bool value);
    quint32 HoverColor() const { return m_hoverColor; }
    void letHoverColor(quint32 value);
    int Appearance() const { return m_appearance; }
    Status letAppearance(int value);
    int BorderStyle() const { return m_borderStyle; }
    Status letBorderStyle(int value);
    quint32 ForeColor() const { return m_foreColor; }
    void letForeColor(quint32 value);
    quint32 BackColor() const { return m_backColor; }
    void letBackColor(quint32 value);
    bool AutoToolTip() const { return m_autoToolTip; }
    void letAutoToolTip(bool value);

    // Exactly one of the first two runs before the label is used.
    void initProperties();
    Status readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // Where the target goes when clicked; the desktop by default.
    void setLinkOpener(std::shared_ptr<LinkOpener> opener);

    // A layout gives the control the label's size, as the size rule keeps it.
    QSize sizeHint() const override;

    bool isHovering() const { return m_hovering; }
    LinkLabel* label() const { return m_label; }

signals:
    void Click();
    void MouseDown(int Button, int Shift, float x, float y);
    void MouseMove(int Button, int Shift, float x, float y);
    void MouseUp(int Button, int Shift, float x, float y);
    void Change();
    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onLabelClicked();
    void onLabelMouseMove(int button, int shift, float x, float y);
    void onHoverTick();
    bool isMouseOver() const;
    void restoreColor();
    void syncSize();
    void setLabelCaption(const QString& text);
    void applyLabelColors();
    void applyLabelFrame();
    void applyLabelAlignment();
    void fitLabel();
    QFont ambientFont() const;

    LinkLabel* m_label;
    QTimer* m_hoverTimer;
    std::shared_ptr<LinkOpener> m_opener;

    QString m_target;
    quint32 m_hoverColor = 0;
    bool m_autoToolTip = false;
    bool m_hovering = false;
    quint32 m_savedForeColor = 0;

    // The label's own settings.
    int m_alignment = 0;
    bool m_autoSize = true;
    int m_appearance = vb3D;
    int m_borderStyle = vbNone;
    quint32 m_foreColor = 0x00FF0000u;
    quint32 m_backColor = 0x8000000Fu;
    bool m_syncing = false;
};

} // namespace controls::hyperlink
